// cGame: the console and its keys, the fonts, and the overlays drawn on top
// of every state (console, score, status bar).

#include "game/Game.h"

#include "level/Level.h"
#include "openGL/DrawUtils.h"
#include "openGL/GL.h"
#include "utils/KeyCodes.h"
#include "utils/Logger.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

const Logger log("game");

// Printed as the console's first line as soon as the console is created.
constexpr const char* versionLine = "Quops  v.0.0.4.0001";

struct FontSetup {
    int face, height, width;
};
// Font 0 (the score) is loaded before the status bar, fonts 1 to 4 after it.
constexpr FontSetup scoreFont = {BitmapFont::ARIAL, 40, 0};
// Entry i-1 configures fonts[i], so this array must hold fontCount - 1 entries; these are the
// fonts handed to each level.
constexpr FontSetup bannerFonts[] = {
    {BitmapFont::ARIAL, 80, 0},
    {BitmapFont::COPPERPLATE_GOTHIC_LIGHT, 24, 16},
    {BitmapFont::TIMES_NEW_ROMAN, 120, 190},
    {BitmapFont::COPPERPLATE_GOTHIC_LIGHT, 60, 0},
};
constexpr int scoreY = 10;
constexpr int scoreTextSize = 128;

} // namespace

// Logger listener installed by createConsole, with user being the cGame; for example, "abc\n" is
// printed as "\nabc".
void cGame::logToConsole(const char* line, std::size_t length, void* user) {
    auto* game = static_cast<cGame*>(user);
    if (!game->console || game->logViewMuted) return;
    // Console texts start their own line; a log line ends with one.
    std::string text = "\n";
    text.append(line, length);
    // The size check keeps the leading "\n" when the log line is empty or is only a newline.
    if (text.size() > 1 && text.back() == '\n') text.pop_back();
    game->console->print(text.c_str());
}

bool cGame::createConsole() {
    log.debug("cGame: Creating console.. ");
    try {
        // A failed allocation is caught and treated like any other failure: createConsole returns
        // false and no log listener is installed.
        console = std::make_unique<cConsole>(this, width, height);
    } catch (const std::bad_alloc&) {
        console.reset();
    }
    if (!console) {
        log.debugRaw("FAILED\n");
        return false;
    }
    log.debugRaw("OK\n");
    console->print(versionLine);
    // The listener is set only once a console exists; destroyConsole removes it before the console
    // is released.
    Logger::setListener(&cGame::logToConsole, this);
    return true;
}

void cGame::destroyConsole() {
    Logger::setListener(nullptr, nullptr);
    console.reset();
}

void cGame::loadFonts() {
    fonts[0].load(scoreFont.face, scoreFont.height, scoreFont.width, BitmapFont::BOLD, false);
    fonts[0].setAlignment(BitmapFont::CENTRE, BitmapFont::TOP);
    statusBar.init();
    placeStatusBar();
    for (int i = 1; i < fontCount; ++i) {
        const FontSetup& f = bannerFonts[i - 1];
        fonts[i].load(f.face, f.height, f.width, BitmapFont::BOLD, false);
    }
}

void cGame::placeStatusBar() {
    // Before StatusBar::init has loaded the font, a resize leaves the bar where it is.
    if (statusBar.font.loaded) statusBar.place(width, height);
}

bool cGame::consoleKeys(int code) {
    // An open console sees every key first, as its low byte; if the console takes the key, the
    // toggle keys below are not checked.
    if (console && console->isOpen() && console->keyDown(code & 0xFF)) return true;
    switch (code) {
    case keys::F4:
    case '`':
    case '~':
        if (console) {
            if (console->isOpen())
                console->close();
            else
                console->open();
        }
        // These keys count as handled even when there is no console.
        return true;
    case keys::F1:
        if (console) console->moreTransparent();
        return true;
    case keys::F2:
        if (console) console->moreOpaque();
        return true;
    default:
        return false;
    }
}

void cGame::drawOverlays() {
    char text[scoreTextSize];
    std::snprintf(text, sizeof text, "%d", score);
    glColor3f(1.0f, 1.0f, 0.0f);
    fonts[0].print(width / 2, scoreY, text, static_cast<int>(std::strlen(text)));
    glDisable(GL_BLEND);
    statusBar.draw();
}

// The level gets fonts from index 1 onward, and its callbacks capture this game, so the cGame must
// outlive the level's use of them.
void cGame::handOverToLevel(cLevel& next) {
    next.fonts = &fonts[1];
    next.printLine = [this](const char* text) {
        if (console) console->print(text);
    };
    next.setStatusOutput([this](const char* text) { statusBar.setText("%s", text); });
}
