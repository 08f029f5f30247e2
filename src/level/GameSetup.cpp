/*
 * Holds the switches a level reads, each changed through a setter that stores it (the four terrain
 * ones inside terrain) and logs it, along with the two mini-map pictures and their GL texture.
 * reset restores every default and recreates the texture. restoreMiniMap snapshots the working
 * picture as the clean one, refreshWorkingMiniMap rebuilds the working one from it with one blur,
 * and refreshMiniMapTexture uploads the working picture. The texture calls need a current context,
 * and refreshMiniMapTexture does nothing until reset has made a texture.
 */
#include "level/GameSetup.h"

#include "utils/Logger.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

static const Logger log("gameSetup");

namespace {

// The private members start at these same values; reset writes them through the setters so each
// one appears in the log.
constexpr bool defaultLifeMeters = true;
constexpr bool defaultMiniMap = true;
constexpr bool defaultDynamicShadows = false;
constexpr bool defaultUseDayCycle = false;
constexpr bool defaultFOV = true;
constexpr bool defaultLOD = true;
constexpr bool defaultTerrainNormal = false;
constexpr bool defaultTerrainDynamicLOD = false;
constexpr bool defaultCascadeAreas = false;
constexpr bool defaultCamStickToTerrain = false;
constexpr bool defaultRenderQuops = true;
constexpr bool defaultRenderTrees = true;

// Width times height is computed in size_t so large pictures do not overflow int; an empty image
// counts 0 pixels.
std::size_t pixelCount(const Image& image) {
    if (image.empty()) return 0;
    return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

} // namespace

// Without a current context the GL handle is only forgotten, not deleted.
cGameSetup::~cGameSetup() {
    if (miniMapTexture != 0 && gl::hasCurrentContext()) glDeleteTextures(1, &miniMapTexture);
    miniMapTexture = 0;
}

void cGameSetup::setLifeMeters(bool on) {
    m_lifeMeters = on;
    log.debug("Life meters = %d\n", on ? 1 : 0);
}

void cGameSetup::setMiniMap(bool on) {
    m_miniMap = on;
    log.debug("Mini map = %d\n", on ? 1 : 0);
}

void cGameSetup::setDynamicShadows(bool on) {
    m_dynamicShadows = on;
    log.debug("Dynamic shadows = %d\n", on ? 1 : 0);
}

void cGameSetup::setUseDayCycle(bool on) {
    m_useDayCycle = on;
    log.debug("useDayCycle: %d\n", on ? 1 : 0);
}

void cGameSetup::setFOV(bool on) {
    m_fov = on;
    log.debug("FOV = %d\n", on ? 1 : 0);
}

void cGameSetup::setLOD(bool on) {
    m_lod = on;
    log.debug("LOD = %d\n", on ? 1 : 0);
}

void cGameSetup::setTerrainNormal(bool on) {
    terrain.normals = on;
    log.debug("terrainNormal: %d\n", on ? 1 : 0);
}

void cGameSetup::setTerrainDynamicLOD(bool on) {
    terrain.dynamicLOD = on;
    log.debug("terrainDynamicLOD: %d\n", on ? 1 : 0);
}

void cGameSetup::setCascadeAreas(bool on) {
    terrain.cascadeAreas = on;
    log.debug("cascadeAreas: %d\n", on ? 1 : 0);
}

void cGameSetup::setCamStickToTerrain(bool on) {
    m_camStickToTerrain = on;
    log.debug("camStickToTerrain: %d\n", on ? 1 : 0);
}

void cGameSetup::setRenderQuops(bool on) {
    m_renderQuops = on;
    log.debug("renderQuops: %d\n", on ? 1 : 0);
}

void cGameSetup::setRenderTrees(bool on) {
    terrain.renderTrees = on;
    log.debug("renderTrees: %d\n", on ? 1 : 0);
}

void cGameSetup::reset() {
    log.debug("cGameSetup:\n");
    setLifeMeters(defaultLifeMeters);
    setMiniMap(defaultMiniMap);
    setDynamicShadows(defaultDynamicShadows);
    setUseDayCycle(defaultUseDayCycle);
    setFOV(defaultFOV);
    setLOD(defaultLOD);
    setTerrainNormal(defaultTerrainNormal);
    setTerrainDynamicLOD(defaultTerrainDynamicLOD);
    setCascadeAreas(defaultCascadeAreas);
    setCamStickToTerrain(defaultCamStickToTerrain);
    setRenderQuops(defaultRenderQuops);
    setRenderTrees(defaultRenderTrees);

    // A level is reset at every start; its old texture goes with the new one made.
    if (miniMapTexture != 0) glDeleteTextures(1, &miniMapTexture);
    // Created fresh on each reset and left bound to GL_TEXTURE_2D; it holds no image until
    // refreshMiniMapTexture uploads one.
    glGenTextures(1, &miniMapTexture);
    glBindTexture(GL_TEXTURE_2D, miniMapTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Nearest filtering keeps each mini-map pixel a sharp block when scaled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

void cGameSetup::refreshMiniMapTexture() {
    if (miniMapTexture == 0) return;  // no texture before the first reset
    const std::vector<std::uint32_t> square = workingMiniMap.resampleSquare(miniMapTextureSize);
    if (square.empty()) return;
    glBindTexture(GL_TEXTURE_2D, miniMapTexture);
    // Modulate multiplies the texture by the current colour when it is drawn.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Each uint32 of the resampled square holds one pixel's four RGBA bytes, 64 × 64 of them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, miniMapTextureSize, miniMapTextureSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, square.data());
}

void cGameSetup::refreshWorkingMiniMap() {
    // Never read past the clean picture when the two sizes disagree.
    const std::size_t count = std::min(pixelCount(workingMiniMap), pixelCount(cleanMiniMap));
    if (count > 0)
        std::copy_n(cleanMiniMap.pixels.begin(), count, workingMiniMap.pixels.begin());
    // Blurring a fresh copy each time keeps repeated calls from blurring the picture further and
    // further.
    workingMiniMap.blur();
}

void cGameSetup::restoreMiniMap() {
    cleanMiniMap.resize(workingMiniMap.width, workingMiniMap.height, false);
    // Still takes the smaller count, in case the resize left the sizes unequal.
    const std::size_t count = std::min(pixelCount(workingMiniMap), pixelCount(cleanMiniMap));
    if (count > 0)
        std::copy_n(workingMiniMap.pixels.begin(), count, cleanMiniMap.pixels.begin());
}
