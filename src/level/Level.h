#pragma once
// One level of the game. The level loader creates one per numbered pair of
// map files; the game controller initialises the level it plays, feeds it
// time and input, and draws it.
//
// What a level holds today: its two map bitmaps, its terrain (with water and
// trees), its settings block and its sun, seen through a preview camera that
// circles the map. Soldiers, the level camera and the HUD join it later.

#include "level/GameSetup.h"
#include "map/Map.h"
#include "map/MapLevel.h"
#include "map/TerrainView.h"
#include "openGL/Light.h"

#include <cstdint>
#include <functional>
#include <string>

class BitmapFont;
class cTexture;
class cSound;
class cMeshCont;
class KeyState;
class RenderSetup;

class cLevel : public MapLevel {
public:
    enum State : std::int32_t {
        STARTING = 0,
        RUNNING = 1,
        PAUSED = 2,
        PLAYER_DEAD = 3,
        PLAYER_DEAD_RET = 4,
        LEVEL_END = 5,
        LEVEL_END_RET = 6,
        NOT_INITIALIZED = 7,
    };
    static const char* stateName(int state);

    // The paths are "maps/<file name>", as the level loader hands them.
    cLevel(int levelNumber, const std::string& heightMapPath, const std::string& objectMapPath);
    ~cLevel() override;
    cLevel(const cLevel&) = delete;
    cLevel& operator=(const cLevel&) = delete;

    void devMode(bool on);
    void setKeyState(const KeyState* table) { keyState = table; }
    void setAssets(cTexture* textures, cSound* sounds, cMeshCont* meshes);
    void setViewportSize(int width, int height);

    bool init(RenderSetup& projection);
    void dispose();
    // 0 keep going, 1 won and confirmed, 2 back to the menu, 3 not initialised.
    int update(int elapsedMs);
    void render();
    void drawOverlay(int width, int height);

    void keyDown(int code);
    void keyUp(int code);
    void mouseMove(int buttons, int x, int y, int dx, int dy);
    void mouseButton(int buttons, int x, int y);
    void mouseWheel(int direction);
    void setPaused(bool paused);

    bool isPlayerDead() const { return levelState == PLAYER_DEAD; }
    State state() const { return static_cast<State>(levelState); }

    int score = 0;
    // The squad takes no damage while set; on after every init.
    bool godMode = true;
    // Handed over by the game controller after init: its fonts 1 to 4 (the
    // banners), and where the level's console lines and status text go.
    BitmapFont* fonts = nullptr;
    std::function<void(const char*)> printLine;
    std::function<void(const char*)> showStatus;
    int carriedGrenades = 99;
    int carriedRockets = 99;
    int levelClock = 0;
    int treeDensity = 10;
    int polygonMode = GL_FILL;

    cMap map;
    cGameSetup settings;
    Sun sun;
    TerrainView view;

private:
    void setState(int next);
    void placePreviewCamera();

    bool devModeFlag = false;
    int levelState = NOT_INITIALIZED;
    int viewportWidth = 800;
    int viewportHeight = 600;
    const KeyState* keyState = nullptr;
    cTexture* textures = nullptr;
    cSound* sounds = nullptr;
    cMeshCont* meshes = nullptr;
    RenderSetup* projection = nullptr;
    float previewYaw = 0.0f;  // degrees
};
