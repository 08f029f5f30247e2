#include "game/Game.h"

#include "level/Level.h"
#include "openGL/DrawUtils.h"
#include "openGL/GL.h"
#include "utils/KeyCodes.h"
#include "utils/Logger.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

const Logger log("game");

constexpr int carriedAtStart = 99;
constexpr GLint stencilClear = 15;

// Every map pair the level loader finds becomes one of the game's levels.
std::unique_ptr<MapLevel> makeLevel(int id, const std::string& heightMapPath, const std::string& objectMapPath) {
    return std::make_unique<cLevel>(id, heightMapPath, objectMapPath);
}

} // namespace

cGame::cGame() = default;

cGame::~cGame() {
    log.debug("+~cGame()\n");
    levelLoader.dispose();
    level = nullptr;
    destroyConsole();
    log.debug("-~cGame()\n");
}

int cGame::currentLevelId() const { return level ? level->levelId() : -1; }

// The loader holds only levels the game made (makeLevel), so the cast is exact.
cLevel* cGame::levelById(int id) const { return static_cast<cLevel*>(levelLoader.getLevelById(id)); }

void cGame::devMode(bool on) {
    devModeFlag = on;
    log.debug("game::devMode: %d\n", on ? 1 : 0);
    if (level) level->devMode(on);
}

bool cGame::init() {
    renderSetup.setupScene();

    // The menu starts out leaving: its first update asks for the first level.
    menu.init(this);
    menu.setState(cMenu::LEAVING);
    gameState = STATE_MENU;
    frameRateMeter.visible = true;

    if (!createConsole()) return false;

    textures.load();
    meshes.load();
    sound.load();

    log.debug("cGame: Loading levels.. \n");
    if (!levelLoader.loadLevels(makeLevel)) {
        log.debug("cGame: Loading levels .. FAILED\n");
        return false;
    }
    log.debug("cGame: Loading levels.. DONE\n");
    if (levelLoader.levelCount() == 0) {
        log.debug("cGame: No levels found.\n");
        log.error("cGame: no level in the maps folder: a level is a pair of bitmaps of one size, "
                  "mapNNNh.bmp (heights) and mapNNNo.bmp (objects)\n");
        return false;
    }
    score = 0;
    loadFonts();
    initialised = true;
    return true;
}

void cGame::resize(int w, int h) {
    log.debug("game::resize %d x %d\n", w, h);
    width = w;
    height = h == 0 ? 1 : h;
    glViewport(0, 0, width, height);
    draw::setupScenePerspective(width, height);
    if (console) console->resize(width, height);
    menu.resize(width, height);
    if (level) level->setViewportSize(width, height);
    frameRateMeter.resize(width, height);
    placeStatusBar();
    renderSetup.resize(width, height);
}

void cGame::backToMenu() {
    menu.setState(cMenu::ENTERING);
    gameState = STATE_MENU;
}

void cGame::update(int elapsedMs) {
    if (!initialised) return;
    if (gameState == STATE_MENU) {
        // Once it has slid out the menu asks for the next level a single
        // time: a level that cannot be built is not asked for again.
        menu.update(elapsedMs);
        return;
    }
    if (gameState == STATE_LEVEL && level) {
        switch (level->update(elapsedMs)) {
        case 1:
            // The finished level would ask again on every frame: when the next
            // one cannot be built, the game waits in the menu instead.
            if (!levelChange(level->levelId() + 1)) gameState = STATE_MENU;
            break;
        case 2:
            score = 0;
            backToMenu();
            break;
        default:
            break;
        }
    }
}

bool cGame::levelChange(int n) {
    log.debug("game::levelChange: %d -> %d\n", currentLevelId(), n);
    // The level being played is kept as it is. A level left for the menu is
    // still the current one (the menu goes on from its number); asked for
    // again, it starts over.
    if (gameState == STATE_LEVEL && level && level->levelId() == n) return true;

    score = level ? level->score : 0;
    cLevel* previous = level;

    cLevel* next = levelById(n);
    if (!next) {
        backToMenu();
        level = nullptr;
    } else {
        next->devMode(devModeFlag);
        next->setKeyState(keyState);
        next->setAssets(&textures, &sound, &meshes);
        if (!next->init(renderSetup)) {
            log.error("Level %d initialization failed\n", n);
            next->dispose();
            level = previous;
            return false;
        }
        next->score = score;
        next->setViewportSize(width, height);
        handOverToLevel(*next);
        // The supplies carry over from level to level, onto the new leader too.
        next->setCarried(previous ? previous->carriedGrenades : carriedAtStart,
                         previous ? previous->carriedRockets : carriedAtStart);
        level = next;
        gameState = STATE_LEVEL;
    }
    if (previous && previous != level) previous->dispose();
    return true;
}

void cGame::msgMenu(int code) {
    switch (code) {
    case MENU_CLOSED: {
        // The chosen start level is the first request only; after that the
        // next level, or level 1 when there is none.
        const int next = level ? level->levelId() + 1 : firstRequest ? startLevel : 1;
        firstRequest = false;
        if (!levelChange(next) && !level && console) {
            // Nothing to play: the console shows why and takes another level.
            log.info("Type \"level N\" for another level, or press ESC to quit\n");
            console->open();
        }
        log.debug("cGame::msgMenu() : MENU_CLOSED\n");
        break;
    }
    case MENU_QUIT:
        levelLoader.dispose();
        level = nullptr;
        requestQuit(0);
        break;
    case MENU_NEW_GAME:
        menu.setState(cMenu::LEAVING);
        break;
    default:
        break;
    }
}

void cGame::requestQuit(int code) {
    if (quitAsked) return;
    quitAsked = true;
    quitCode = code;
    gameState = STATE_NONE;
}

void cGame::render() {
    if (!initialised) return;
    glClearStencil(stencilClear);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    draw::setup2D(width, height);
    if (gameState == STATE_LEVEL && level) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        draw::setupScenePerspective(width, height);
        level->render();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        level->drawOverlay(width, height);
        score = level->score;
    } else if (gameState == STATE_MENU) {
        menu.draw();
    }

    if (console) console->draw();
    draw::setup2D(width, height);
    glDisable(GL_DEPTH_TEST);
    frameRateMeter.draw();
    drawOverlays();
    glEnable(GL_DEPTH_TEST);
}

void cGame::keyDown(int code) {
    if (!initialised) return;
    if (consoleKeys(code)) return;
    switch (code) {
    case keys::F3:
        frameRateMeter.opaque = !frameRateMeter.opaque;
        return;
    case keys::F6:
        if (!levelChange(currentLevelId() < 0 ? 1 : currentLevelId() + 1)) {
            // A level that cannot be built ends the game as a failure.
            levelLoader.dispose();
            level = nullptr;
            requestQuit(1);
        }
        return;
    default:
        break;
    }
    if (gameState == STATE_LEVEL && level) level->keyDown(code & 0xFF);
}

void cGame::keyUp(int code) {
    if (!initialised) return;
    if (console && console->isOpen()) return;
    if (gameState == STATE_LEVEL && level) level->keyUp(code);
}

void cGame::mouseMove(int x, int y, int dx, int dy) {
    if (!initialised) return;
    mouseX = x;
    mouseY = y;
    if (gameState == STATE_LEVEL && level)
        level->mouseMove(mouseButtons, x, y, dx, dy);
    else if (mouseButtons == 0)
        menu.hover(x, y);
}

void cGame::mouseButton(int buttons, int x, int y) {
    if (!initialised) return;
    mouseX = x;
    mouseY = y;
    mouseButtons = static_cast<std::uint8_t>(buttons);
    if (gameState != STATE_LEVEL) {
        menu.click();
        return;
    }
    if (buttons == 10) {
        backToMenu();
        return;
    }
    if (level) level->mouseButton(buttons, x, y);
}

void cGame::mouseWheel(int direction) {
    if (!initialised || gameState != STATE_LEVEL || !level) return;
    level->mouseWheel(direction);
}

bool cGame::textInputActive() const { return console && console->isOpen(); }

bool cGame::wantsEscape() const {
    return initialised && gameState == STATE_LEVEL && level && level->isPlayerDead();
}
