#pragma once
// The settings block every level carries: display and simulation switches
// read by the level, the terrain and the HUD, the level's mini-map pictures
// with their texture, the picking matrices and links to what the level owns
// (viewport size, camera, projection, sun, tree density). Every switch
// changes through its setter, which logs the new value, so the log always
// shows the current configuration. Main thread only; `reset` and the texture
// operations need the game's context current.

#include "assets/Image.h"
#include "map/TerrainSettings.h"
#include "openGL/GL.h"

class cGameSetup {
public:
    static constexpr int miniMapTextureSize = 64;

    cGameSetup() { terrain.miniMap = &workingMiniMap; }
    // Releases the mini-map texture (while a context is current).
    ~cGameSetup();
    cGameSetup(const cGameSetup&) = delete;
    cGameSetup& operator=(const cGameSetup&) = delete;

    void setLifeMeters(bool on);
    void setMiniMap(bool on);
    void setDynamicShadows(bool on);
    void setUseDayCycle(bool on);
    void setFOV(bool on);
    void setLOD(bool on);
    void setTerrainNormal(bool on);
    void setTerrainDynamicLOD(bool on);
    void setCascadeAreas(bool on);
    void setCamStickToTerrain(bool on);
    void setRenderQuops(bool on);
    void setRenderTrees(bool on);

    bool lifeMeters() const { return m_lifeMeters; }
    bool miniMap() const { return m_miniMap; }
    bool dynamicShadows() const { return m_dynamicShadows; }
    bool useDayCycle() const { return m_useDayCycle; }
    bool fov() const { return m_fov; }
    bool lod() const { return m_lod; }
    bool terrainNormal() const { return terrain.normals; }
    bool terrainDynamicLOD() const { return terrain.dynamicLOD; }
    bool cascadeAreas() const { return terrain.cascadeAreas; }
    bool camStickToTerrain() const { return m_camStickToTerrain; }
    bool renderQuops() const { return m_renderQuops; }
    bool renderTrees() const { return terrain.renderTrees; }

    // Logs the header and every switch at its default, in block order, then
    // makes the mini-map texture (the previous one, if any, is deleted).
    void reset();
    // Uploads the working mini-map, resampled to 64 x 64, into the texture.
    void refreshMiniMapTexture();
    // Working mini-map = clean mini-map, blurred once.
    void refreshWorkingMiniMap();
    // Clean mini-map = working mini-map (size and pixels).
    void restoreMiniMap();

    Image cleanMiniMap;
    Image workingMiniMap;
    // What the terrain reads: the four terrain switches above live here, with
    // the view (the level's camera) and sun links and the working mini-map.
    TerrainSettings terrain;
    GLuint miniMapTexture = 0;

    // Picking matrices of the last frame, as OpenGL returns them.
    double modelView[16] = {};
    double projectionMatrix[16] = {};
    int viewport[4] = {};

    // Links the level fills; null until then.
    const int* viewportWidth = nullptr;
    const int* viewportHeight = nullptr;
    const float* projection = nullptr;  // 16 floats, column-major
    const int* treeDensity = nullptr;

private:
    bool m_lifeMeters = true;
    bool m_miniMap = true;
    bool m_dynamicShadows = false;
    bool m_useDayCycle = false;
    bool m_fov = true;
    bool m_lod = true;
    bool m_camStickToTerrain = false;
    bool m_renderQuops = true;
};
