#pragma once
// One level of the game: one battle on one map, the player's squad against
// the enemies placed on it, until one side is wiped out. The level loader
// creates one per numbered pair of map files; the game controller prepares
// and initialises the level it plays, feeds it time and input, draws it, and
// acts on what `update` returns. Main thread only.
//
// The level's behaviour is split by concern: life cycle and the state machine
// here (Level.cpp), the per-frame update, day cycle and restart
// (LevelUpdate.cpp), keys, mouse and orders (LevelInput.cpp), and the
// drawing with its stencil shadows (LevelDraw.cpp).

#include "level/Camera.h"
#include "level/EnemyQuop.h"
#include "level/GameSetup.h"
#include "level/OccupancyGrid.h"
#include "level/PlayerQuop.h"
#include "level/Projectiles.h"
#include "level/WeaponIcons.h"
#include "map/Map.h"
#include "map/MapLevel.h"
#include "map/TerrainView.h"
#include "openGL/BitmapFont.h"
#include "openGL/Light.h"
#include "utils/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class cTexture;
class cSound;
class cMeshCont;
class KeyState;
class RenderSetup;
class Image;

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
    static constexpr int stateCount = 8;
    static const char* stateName(int state);

    // What update returns.
    enum UpdateResult : int { KEEP_GOING = 0, LEVEL_WON = 1, BACK_TO_MENU = 2, NOT_READY = 3 };
    enum DayPhase : std::int32_t { DAY = 0, NIGHT = 1, DUSK = 2 };

    static constexpr int carriedAtConstruction = 99;
    static constexpr int startTreeDensity = 10;
    static constexpr int dayLengthAtInit = 3600;  // one real second is one hour of the day
    static constexpr float startCameraDistance = 150.0f;
    static constexpr float leaderAreaHalfSide = 8.0f;

    // The paths are "maps/<file name>", as the level loader hands them.
    cLevel(int levelNumber, const std::string& heightMapPath, const std::string& objectMapPath);
    ~cLevel() override;
    cLevel(const cLevel&) = delete;
    cLevel& operator=(const cLevel&) = delete;

    void devMode(bool on);
    bool isDevMode() const { return devModeFlag; }
    void setKeyState(const KeyState* table) { keyState = table; }
    void setAssets(cTexture* textures, cSound* sounds, cMeshCont* meshes);
    void setViewportSize(int width, int height);
    // Where the level's status line goes (the re-pick line); null: nowhere.
    void setStatusOutput(std::function<void(const char*)> output) { statusOutput = std::move(output); }
    // The ammunition handed in by the controller, also given to the leader.
    void setCarried(int grenades, int rockets);

    // Level.cpp: life cycle.
    bool init(RenderSetup& projection);
    void dispose();

    // LevelUpdate.cpp: 0 keep going, 1 won and confirmed, 2 back to the
    // menu, 3 not initialised.
    int update(int elapsedMs);
    void restart();
    void setPaused(bool paused);

    // LevelDraw.cpp.
    void render();
    // The HUD over the scene, in window pixels (LevelOverlay.cpp): weapon
    // panel, soldier rows, mini map and the banners of the level states.
    void drawOverlay(int width, int height);
    void drawWeaponPanel(int y, int grenades, int rockets, bool rocketsSelected);
    void drawSoldierRow(int y, const char* name, float life, bool highlighted);
    // The HUD's rules apart from drawing: counts shown clamped to 0..99; the
    // banners marked blinking shown 1000 of every 1500 ms; a row's bar green
    // up to greenEnd, blending to grey by greyStart (dead: no green at all).
    static int shownCount(int count);
    static bool blinkShown(int levelClock);
    struct LifeBar {
        bool dead;
        int greenEnd;
        int greyStart;
    };
    static LifeBar lifeBar(float life);

    // LevelInput.cpp.
    void keyDown(int code);
    void keyUp(int code);
    void mouseMove(int buttons, int x, int y, int dx, int dy);
    void mouseButton(int buttons, int x, int y);
    void mouseWheel(int direction);
    // Finds the ground point under the mouse, marks its cell on the map and
    // writes the status line.
    void repick();

    State state() const { return static_cast<State>(levelState); }
    bool isPlayerDead() const { return levelState == PLAYER_DEAD; }
    cPlayerQuop* leader() const { return squad.get(); }
    int viewportWidth() const { return viewWidth; }
    int viewportHeight() const { return viewHeight; }

    // The cell holding map coordinate v on an axis of `size` cells: the
    // integer part when that lies on the map, else -1 (also for NaN and
    // coordinates too large for an int).
    static int cellOf(float v, int size);

    std::int32_t score = 0;
    // The controller's fonts 1 to 4 (the banners), handed over after init;
    // and where the level's console lines go.
    BitmapFont* fonts = nullptr;
    std::function<void(const char*)> printLine;
    // The HUD's own fonts (soldier names, ammunition counts), made on first use.
    BitmapFont hudNameFont;
    BitmapFont hudCountFont;
    float lightColour[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    Sun sun;
    cGameSetup settings;
    // The ground rectangle seen by the camera (minimum, maximum) and the four
    // ground points under the window corners it was made from.
    Point2D<float> visibleArea[2];
    Point2D<float> visibleCorners[4];
    Point2D<float> leaderArea[2];
    cMap map;
    bool godMode = true;
    cCamera camera;
    TerrainView view;  // what the terrain sees of the camera
    int mouseX = 0, mouseY = 0;
    float mouseWorld[2] = {0.0f, 0.0f};
    std::unique_ptr<cPlayerQuop> squad;
    std::unique_ptr<cPlayerQuop> fallen;
    std::int32_t carriedGrenades = carriedAtConstruction;
    std::int32_t carriedRockets = carriedAtConstruction;
    std::int32_t polygonMode = GL_FILL;
    std::unique_ptr<cEnemyQuop> enemies;
    cProjectiles projectiles;
    cOccupancyGrid occupancyGrid;
    bool weaponMode = true;  // true rockets, false grenades
    cWeaponIcons weaponIcons;
    std::int32_t levelClock = 0;
    std::int32_t dayLength = dayLengthAtInit;
    std::int32_t dayPhase = DAY;
    std::int32_t treeDensity = startTreeDensity;

private:
    void setState(int next);
    void placeSoldiers(const Image& objectMap);
    void handleArrow(int code);
    void leftClick(int x, int y);
    void throwAtClick(int x, int y);
    bool pickGround(int x, int y, float& outX, float& outY) const;
    void dayCycle();
    void moveCasualties();
    void celebrate();
    void drawScene();
    void drawShadowPass();
    void drawSoldiers(bool cull);
    void markMiniMap(const cQuop& soldier, const std::uint8_t colour[4]);
    void findVisibleArea();
    bool held(int code) const;

    bool devModeFlag = false;
    std::int32_t levelState = NOT_INITIALIZED;
    int viewWidth = 800;
    int viewHeight = 600;
    const KeyState* keyState = nullptr;
    cTexture* textures = nullptr;
    cSound* sounds = nullptr;
    cMeshCont* meshes = nullptr;
    RenderSetup* projection = nullptr;
    std::function<void(const char*)> statusOutput;
};
