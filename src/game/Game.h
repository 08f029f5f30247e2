#pragma once
// The game controller: owns the textures, meshes, sounds, the level list and
// the level being played, the frame-rate meter and the scene set-up for the
// whole run; switches between the menu state and a level; routes input; draws
// the overlays that lie on top of every state. Main thread only.

#include "assets/MeshCont.h"
#include "assets/Sound.h"
#include "assets/Texture.h"
#include "game/FrameRateMeter.h"
#include "map/LevelLoader.h"
#include "openGL/RenderSetup.h"
#include "game/GameController.h"

#include <cstdint>

class cLevel;
class KeyState;

class cGame : public iGameController {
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

    bool levelChange(int n);
    void msgMenu(int code);
    // The level with this number from the level list, or null.
    cLevel* levelById(int id) const;

    int score = 0;
    cTexture textures;
    cMeshCont meshes;
    cSound sound;
    bool devModeFlag = false;
    std::uint8_t mouseButtons = 0;
    int mouseX = 0;
    int mouseY = 0;
    std::uint8_t gameState = STATE_NONE;
    FrameRateMeter frameRateMeter;
    RenderSetup renderSetup;
    int width = 800;
    int height = 600;
    cLevelLoader levelLoader;
    cLevel* level = nullptr;
    KeyState* keyState = nullptr;
    bool initialised = false;
    // The level the game starts with (the command line's --level).
    int startLevel = 1;

private:
    int currentLevelId() const;
    void backToMenu();
};
