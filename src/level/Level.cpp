#include "level/Level.h"

#include "assets/Image.h"
#include "assets/Texture.h"
#include "openGL/GL.h"
#include "openGL/RenderSetup.h"
#include "utils/KeyCodes.h"
#include "utils/Logger.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const Logger levelLog("level");

constexpr const char* stateNames[] = {"STARTING", "RUNNING", "PAUSED", "PLAYER_DEAD", "PLAYER_DEAD_RET",
                                      "LEVEL_END", "LEVEL_END_RET", "NOT_INITIALIZED"};

// The preview camera circles the map slowly, looking down at its centre.
constexpr float previewTurnDegreesPerSecond = 4.0f;
constexpr float previewPitchDegrees = 48.0f;
constexpr float previewDistanceFactor = 0.95f;
constexpr float lightColour = 0.9f;

} // namespace

const char* cLevel::stateName(int state) {
    return state >= 0 && state <= NOT_INITIALIZED ? stateNames[state] : "UNKNOWN";
}

cLevel::cLevel(int levelNumber, const std::string& heightMapPath, const std::string& objectMapPath)
    : MapLevel(levelNumber, heightMapPath, objectMapPath) {}

cLevel::~cLevel() = default;

void cLevel::setState(int next) {
    levelLog.debug("level::state: %s -> %s\n", stateName(levelState), stateName(next));
    levelState = next;
}

void cLevel::devMode(bool on) {
    devModeFlag = on;
    levelLog.debug("level::devMode: %d\n", on ? 1 : 0);
}

void cLevel::setAssets(cTexture* textureSet, cSound* soundSet, cMeshCont* meshContainer) {
    textures = textureSet;
    sounds = soundSet;
    meshes = meshContainer;
}

void cLevel::setViewportSize(int width, int height) {
    viewportWidth = width;
    viewportHeight = height;
}

bool cLevel::init(RenderSetup& renderSetup) {
    levelClock = 0;
    dispose();
    projection = &renderSetup;
    treeDensity = 10;
    settings.reset();
    settings.terrain.view = &view;
    settings.terrain.sun = &sun;

    Image heightMap, objectMap;
    if (!heightMap.load(heightMapPath().c_str()) || !objectMap.load(objectMapPath().c_str())) return false;

    map.setSettings(&settings.terrain);
    map.setMeshes(meshes);
    if (!map.create(heightMap, objectMap)) return false;

    sun.setMapSize(map.width, map.height);
    sun.resetPosition();
    settings.restoreMiniMap();

    previewYaw = 0.0f;
    placePreviewCamera();
    setState(devModeFlag ? RUNNING : STARTING);
    return true;
}

void cLevel::dispose() {
    map.dispose();
    levelLog.debug("dispose()\n");
    setState(NOT_INITIALIZED);
}

int cLevel::update(int elapsedMs) {
    if (levelState == NOT_INITIALIZED) return 3;
    levelClock += elapsedMs;
    previewYaw += previewTurnDegreesPerSecond * static_cast<float>(elapsedMs) / 1000.0f;
    switch (levelState) {
    case PLAYER_DEAD_RET: return 2;
    case LEVEL_END_RET: return 1;
    default: return 0;
    }
}

void cLevel::placePreviewCamera() {
    const float cx = 0.5f * static_cast<float>(map.width);
    const float cy = 0.5f * static_cast<float>(map.height);
    const float distance = previewDistanceFactor * static_cast<float>(std::max(map.width, map.height)) + 20.0f;
    const float yaw = glm::radians(previewYaw), pitch = glm::radians(previewPitchDegrees);
    const glm::vec3 focus(cx, cy, 0.0f);
    const glm::vec3 eye = focus + distance * glm::vec3(std::sin(yaw) * std::cos(pitch),
                                                       -std::cos(yaw) * std::cos(pitch), std::sin(pitch));
    const glm::mat4 viewMatrix = glm::lookAt(eye, focus, glm::vec3(0, 0, 1));
    glm::mat4 proj(1.0f);
    if (projection) std::memcpy(glm::value_ptr(proj), projection->projection, sizeof projection->projection);
    view.set(glm::value_ptr(proj), glm::value_ptr(viewMatrix), focus.x, focus.y);

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(glm::value_ptr(proj));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(glm::value_ptr(viewMatrix));
}

void cLevel::render() {
    if (levelState == NOT_INITIALIZED) return;
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    placePreviewCamera();

    const GLfloat diffuse[4] = {lightColour, lightColour, lightColour, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, sun.position);

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    if (textures) glBindTexture(GL_TEXTURE_2D, textures->grass);
    glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    map.render(nullptr, false);

    const Point2D<float> whole[2] = {Point2D<float>(0.0f, 0.0f),
                                     Point2D<float>(static_cast<float>(map.width), static_cast<float>(map.height))};
    map.drawTrees(whole, sun.position, treeDensity, false);
    glDisable(GL_LIGHTING);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    map.drawWater();
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void cLevel::drawOverlay(int, int) {}

void cLevel::setPaused(bool paused) {
    if (paused && levelState == RUNNING) setState(PAUSED);
    if (!paused && levelState == PAUSED) setState(RUNNING);
}

void cLevel::keyDown(int code) {
    if (levelState == NOT_INITIALIZED) return;
    if (levelState == STARTING) {
        setState(RUNNING);
        return;
    }
    switch (code) {
    case 'P':
        setPaused(levelState == RUNNING);
        break;
    case '+':
        ++treeDensity;
        levelLog.debug(" Show every %d tree.\n", treeDensity);
        break;
    case '-':
        if (treeDensity > 1) --treeDensity;
        levelLog.debug(" Show every %d tree.\n", treeDensity);
        break;
    case '0':
        map.cycleScale();
        break;
    case 'H':
        polygonMode = polygonMode == GL_FILL ? GL_LINE : GL_FILL;
        break;
    case 'A':
        map.drawTerrain = !map.drawTerrain;
        break;
    case 'S':
        map.showTriangleList = !map.showTriangleList;
        break;
    case 'X':
        devMode(!devModeFlag);
        break;
    case 'C':
        settings.setTerrainDynamicLOD(!settings.terrainDynamicLOD());
        break;
    case 'J':
        settings.setTerrainNormal(!settings.terrainNormal());
        break;
    case 'Z':
        settings.setCascadeAreas(!settings.cascadeAreas());
        break;
    default:
        break;
    }
}

void cLevel::keyUp(int) {}
void cLevel::mouseMove(int, int, int, int, int) {}
void cLevel::mouseButton(int, int, int) {}
void cLevel::mouseWheel(int) {}
