#pragma once
// The game controller: owns the textures, meshes, sounds, the level list and
// the level being played, the frame-rate meter and the scene set-up for the
// whole run; switches between the menu state and a level; routes input; draws
// the overlays that lie on top of every state. Main thread only.

#include "assets/MeshCont.h"
#include "assets/Sound.h"
#include "assets/Texture.h"
#include "game/Console.h"
#include "game/ConsoleCommandListener.h"
#include "game/FrameRateMeter.h"
#include "game/GameController.h"
#include "game/Menu.h"
#include "game/MenuListener.h"
#include "game/StatusBar.h"
#include "map/LevelLoader.h"
#include "openGL/BitmapFont.h"
#include "openGL/RenderSetup.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class cLevel;
class KeyState;

class cGame : public iGameController, public iConsoleCommandListener, public iMenu {
public:
    enum State : std::uint8_t { STATE_NONE = 0, STATE_MENU = 1, STATE_LEVEL = 2 };
    enum MenuMessage { MENU_CLOSED = 0, MENU_QUIT = 1, MENU_NEW_GAME = 2 };

    cGame();
    ~cGame() override;
    cGame(const cGame&) = delete;
    cGame& operator=(const cGame&) = delete;

    // Set by the system module before init.
    void setKeyState(KeyState* table) { keyState = table; }
    void setStartLevel(int id) { startLevel = id; }
    void setSoundEnabled(bool on) { sound.setEnabled(on); }

    void devMode(bool on) override;
    bool init() override;
    void update(int elapsedMs) override;
    void render() override;
    void resize(int width, int height) override;
    void keyDown(int code) override;
    void keyUp(int code) override;
    void mouseMove(int x, int y, int dx, int dy) override;
    void mouseButton(int buttons, int x, int y) override;
    void mouseWheel(int direction) override;
    bool textInputActive() const override;
    bool wantsEscape() const override;
    bool quitRequested() const override { return quitAsked; }
    int exitCode() const override { return quitCode; }

    bool levelChange(int n);
    void msgMenu(int code) override;
    // Runs the line just entered on the console (the command table).
    void consoleCommand() override;
    // The level with this number from the level list, or null.
    cLevel* levelById(int id) const;

    static constexpr int fontCount = 5;

    int score = 0;
    // Font 0 draws the score; a level draws its banners with fonts 1 to 4.
    BitmapFont fonts[fontCount];
    cTexture textures;
    cMeshCont meshes;
    cSound sound;
    bool devModeFlag = false;
    std::uint8_t mouseButtons = 0;
    int mouseX = 0;
    int mouseY = 0;
    std::uint8_t gameState = STATE_NONE;
    std::unique_ptr<cConsole> console;
    FrameRateMeter frameRateMeter;
    RenderSetup renderSetup;
    int width = 800;
    int height = 600;
    cMenu menu;
    cLevelLoader levelLoader;
    cLevel* level = nullptr;
    KeyState* keyState = nullptr;
    StatusBar statusBar;
    bool initialised = false;
    // The level the game starts with (the command line's --level).
    int startLevel = 1;

private:
    // Ends the game after the current pass of the frame loop.
    void requestQuit(int code);
    // No level has been asked for yet (the start level applies to it only).
    bool firstRequest = true;
    bool quitAsked = false;
    int quitCode = 0;
    int currentLevelId() const;
    void backToMenu();

    // The console, the fonts, the overlays and the keys they take.
    bool createConsole();
    void destroyConsole();
    void loadFonts();
    void placeStatusBar();
    bool consoleKeys(int code);
    void drawOverlays();
    void handOverToLevel(cLevel& next);
    void printControls();
    static void logToConsole(const char* line, std::size_t length, void* game);
    // While set, log lines are not copied to the console (text that is
    // printed there and logged as well would show twice).
    bool logViewMuted = false;
};
