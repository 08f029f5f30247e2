/*
 * Runs the level's life cycle. init first clears any earlier state with dispose, resets the
 * camera, light and settings, and points the settings' links at the level's own members. It then
 * loads both map pictures, builds the map, places the soldiers from the object map and centres the
 * camera. dispose releases the soldier lists, the projectiles and the map and returns the state to
 * NOT_INITIALIZED. Every state change goes through setState, so the log records each transition by
 * name.
 */
#include "level/Level.h"

#include "assets/Image.h"
#include "level/Enemies.h"
#include "level/Squad.h"
#include "openGL/RenderSetup.h"
#include "utils/Logger.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const Logger levelLog("level");

// Indexed by the State values, so this order must follow the enum.
constexpr const char* stateNames[cLevel::stateCount] = {"STARTING",        "RUNNING",   "PAUSED",
                                                        "PLAYER_DEAD",     "PLAYER_DEAD_RET",
                                                        "LEVEL_END",       "LEVEL_END_RET",
                                                        "NOT_INITIALIZED"};

// Object-map pixels, compared as the four bytes the bitmap reader stores.
constexpr std::uint8_t squadStartPixel[4] = {255, 255, 0, 255};
constexpr std::uint8_t enemyPixel[4] = {255, 0, 0, 255};
// The leader plus three soldiers added behind it.
constexpr int squadSize = 4;
constexpr float startLightColour = 0.9f;

bool samePixel(const std::uint8_t* p, const std::uint8_t (&colour)[4]) {
    return p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2] && p[3] == colour[3];
}

} // namespace

// Values outside 0 to stateCount - 1 give UNKNOWN instead of reading past the table.
const char* cLevel::stateName(int state) {
    return state >= 0 && state < stateCount ? stateNames[state] : "UNKNOWN";
}

cLevel::cLevel(int levelNumber, const std::string& heightMapPath, const std::string& objectMapPath)
    : MapLevel(levelNumber, heightMapPath, objectMapPath) {}

cLevel::~cLevel() {
    // The lists and the pictures go with the members; the map frees its own
    // buffers. Nothing is logged here: the controller may outlive the log.
}

int cLevel::cellOf(float v, int size) {
    // Compare as floats first: converting NaN or a huge value is undefined.
    if (!(v > -1.0f && v < static_cast<float>(size))) return -1;
    // Examples on a 256-cell axis: 255.9 is cell 255, while 256.0 and -1.0 both give -1.
    return static_cast<int>(v);  // truncates toward zero: -0.5 is cell 0
}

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
    viewWidth = width;
    viewHeight = height;
}

void cLevel::setCarried(int grenades, int rockets) {
    carriedGrenades = grenades;
    carriedRockets = rockets;
    if (squad) {
        squad->grenades = grenades;
        squad->rockets = rockets;
    }
}

// A failed load or map build returns false and leaves the state at NOT_INITIALIZED, as dispose set
// it.
bool cLevel::init(RenderSetup& renderSetup) {
    levelClock = 0;
    dayLength = dayLengthAtInit;
    godMode = true;
    dispose();

    camera.reset();
    for (int i = 0; i < 3; ++i) lightColour[i] = startLightColour;
    lightColour[3] = 1.0f;
    treeDensity = startTreeDensity;
    // Needs the GL context current, since it recreates the mini-map texture.
    settings.reset();
    projection = &renderSetup;
    settings.viewportWidth = &viewWidth;
    settings.viewportHeight = &viewHeight;
    settings.projection = renderSetup.projection;
    settings.treeDensity = &treeDensity;
    settings.terrain.view = &view;
    settings.terrain.sun = &sun;

    Image heightMap, objectMap;
    if (!heightMap.load(heightMapPath().c_str()) || !objectMap.load(objectMapPath().c_str())) return false;

    map.setSettings(&settings.terrain);
    map.setMeshes(meshes);
    if (!map.create(heightMap, objectMap)) return false;

    sun.setMapSize(map.width, map.height);
    sun.resetPosition();
    // Taken after the map is built, so later refreshWorkingMiniMap calls start from this clean
    // picture.
    settings.restoreMiniMap();

    placeSoldiers(objectMap);
    projectiles.setSound(sounds);

    // The middle of the map, also on a map that is not square.
    camera.centreX = 0.5f * static_cast<float>(map.width);
    camera.centreY = 0.5f * static_cast<float>(map.height);
    camera.glideX = camera.centreX;
    camera.glideY = camera.centreY;
    camera.distance = startCameraDistance;
    camera.build(renderSetup.projection);
    camera.fillTerrainView(view);

    weaponIcons.init();
    // Dev mode skips the STARTING state.
    setState(devModeFlag ? RUNNING : STARTING);
    return true;
}

void cLevel::placeSoldiers(const Image& objectMap) {
    int start = 0;  // no start pixel: cell (0, 0)
    const int pixelCount = objectMap.width * objectMap.height;
    for (int i = 0; i < pixelCount; ++i) {
        // Row-major scan: on a 256-wide map, i = 513 is pixel (1, 2).
        const int px = i % objectMap.width, py = i / objectMap.width;
        const std::uint8_t* p = objectMap.at(px, py);
        if (samePixel(p, enemyPixel)) {
            cEnemyQuop* const enemy = addEnemy(enemies, static_cast<float>(px), static_cast<float>(py));
            // Only the first enemy found becomes the head and needs its links set here; addEnemy
            // copies them from the head into every later one. Later enemies go right after the
            // head, so enemies found in the order A, B, C form the list A, C, B.
            if (enemy == enemies.get()) {
                enemy->setAssets(textures, sounds, meshes);
                enemy->setSettings(&settings);
            }
            enemy->z = map.getHeight(enemy->x, enemy->y);
        } else if (samePixel(p, squadStartPixel)) {
            start = i;  // the last one found wins
        }
    }

    // Sized to the map, not to the object map.
    occupancyGrid.resize(map.width, map.height);

    // The width guard avoids a division by zero for an empty object map.
    const float sx = static_cast<float>(objectMap.width > 0 ? start % objectMap.width : 0);
    const float sy = static_cast<float>(objectMap.width > 0 ? start / objectMap.width : 0);
    squad = std::make_unique<cPlayerQuop>(true);
    squad->setAssets(textures, sounds, meshes);
    squad->setSettings(&settings);
    squad->placeAt(sx, sy);
    squad->startX = sx;
    squad->startY = sy;
    squad->z = map.getHeight(sx, sy);
    // Each added soldier takes the leader's height.
    for (int i = 1; i < squadSize; ++i) addSquadSoldier(*squad)->z = squad->z;
}

// Also called by init before anything is loaded, when the lists simply reset to empty.
void cLevel::dispose() {
    squad.reset();
    fallen.reset();
    enemies.reset();
    weaponIcons.clear();
    projectiles.clear();
    map.dispose();
    levelLog.debug("dispose()\n");
    setState(NOT_INITIALIZED);
}

