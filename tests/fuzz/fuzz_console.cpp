// The developer console and the game's command table, driven through the
// game controller as the window hands it keys. The input is a list of
// events:
//   0xF0 bytes... '\n'  a whole line: each byte as a key, then ENTER
//   0xF1 hi lo          one key with a 16-bit code (the low 8 bits reach the console)
//   0xF2 w h            the window resized to 4w x 4h
//   0xF3 t              t + 1 ms of game time and of the console's slide
//   0xF4 c n            the key c typed 2n times (lines past the line's end)
//   any other byte      that key
// A closed console is opened (F4) before the next key. After every event the
// typed line must hold what a model of the line editing expects, only
// printable characters and never more than the row; the output ring keeps to
// its bounds. After every ENTER the console must have split the line as the
// model does and the handler's answer must be the one of that command, with
// the game state it sets: the level within the level list, the switches as
// asked.
//
// The game runs in a small folder of two 8 x 8 levels with a hidden window
// (the fonts and the level need OpenGL); without a display SDL's off-screen
// driver is asked for.

#include "FuzzSupport.h"
#include "assets/Image.h"
#include "game/Game.h"
#include "level/Level.h"
#include "openGL/GL.h"
#include "openGL/OffscreenGL.h"
#include "platform/Window.h"
#include "support/FlatLevels.h"
#include "utils/KeyCodes.h"
#include "utils/Logger.h"

#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int levelCount = 2;
constexpr int startWidth = 800;
constexpr int startHeight = 600;
// What the handler reads back from the console (longer words are cut).
constexpr std::size_t handlerCommandChars = 19;
constexpr std::size_t handlerArgumentChars = 9;
constexpr std::size_t consoleCommandChars = 63;
constexpr std::size_t consoleArgumentChars = 31;

constexpr int lineEvent = 0xF0;
constexpr int wideKeyEvent = 0xF1;
constexpr int resizeEvent = 0xF2;
constexpr int timeEvent = 0xF3;
constexpr int repeatEvent = 0xF4;

void makeLevels(const std::filesystem::path& dir) { FUZZ_CHECK(testsupport::writeFlatLevels(dir, levelCount)); }

// The game reads its folders relative to the working folder, libFuzzer its
// corpus and artifacts: the game's folder is current only while it plays.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& dir) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(previous); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path previous;
};

struct Harness {
    const std::filesystem::path dir = fuzz::scratch() / "game";
    platform::Window window;
    std::unique_ptr<cGame> game;
    KeyState keys;

    Harness() {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        Logger::setWindowMode(false);
        Logger::setFileMode(false);
        Logger::setCoutMode(false);
        Logger::setGlobalLevel(Logger::DEBUG);  // log lines are printed on the console too
        // The system's GL, X and font libraries keep some of what they
        // allocate while the window, the context and the fonts are made.
        __lsan::ScopedDisabler systemLibraries;
        std::string error;
        if (!gl::openHiddenWindow(window, "quops console fuzz", 64, 64, error)) {
            std::fprintf(stderr, "fuzz_console: %s\n", error.c_str());
            std::abort();
        }
        makeLevels(dir);
        const InFolder here(dir);
        game = std::make_unique<cGame>();
        game->setKeyState(&keys);
        game->resize(startWidth, startHeight);
        FUZZ_CHECK(game->init());
        FUZZ_CHECK(game->console != nullptr);
        FUZZ_CHECK(game->levelLoader.levelCount() == levelCount);
    }

    // The same start for every input: level 1 freshly begun, the console
    // open, empty and at the start size, the switches at their defaults.
    void reset() {
        game->levelChange(levelCount + 1);  // no such level: back to the menu
        game->levelChange(1);
        FUZZ_CHECK(game->level && game->level->levelId() == 1);
        game->resize(startWidth, startHeight);
        game->frameRateMeter.visible = true;
        glShadeModel(GL_SMOOTH);
        cConsole& console = *game->console;
        console.clear();
        if (!console.isOpen()) console.open();
    }
};

std::string trimmedRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The words of a line as the console splits it: a command word and at most
// four arguments, blank-separated, each cut to its buffer.
struct Split {
    std::string command;
    std::vector<std::string> arguments;
};

Split split(const std::string& line) {
    Split out;
    std::size_t i = 0;
    auto word = [&] {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        return line.substr(start, i - start);
    };
    out.command = word().substr(0, consoleCommandChars);
    while (out.arguments.size() < cConsole::maxArguments) {
        const std::string w = word();
        if (w.empty()) break;
        out.arguments.push_back(w.substr(0, consoleArgumentChars));
    }
    return out;
}

// The last characters written to the output ring equal `text`, written from
// the start of a row. With `thenNewLine` the text was followed by a line end,
// so the current row is empty and the text ends before it (after the blanks
// that pad its last row). `checked` is false when the ring is too small to
// still hold the text.
bool ringEndsWith(const cConsole& c, const std::string& text, bool thenNewLine, bool& checked) {
    checked = false;
    const int length = c.lineLength;
    // A text that fills its last row starts the next one at once, as a line
    // end does: those rows are blank, and the text must fit in the rows
    // before them (a console of one output row loses such a text).
    const long size = static_cast<long>(text.size());
    const long needed = std::max(1L, (size + length - 1) / length) + (size % length == 0 ? 1 : 0) + (thenNewLine ? 1 : 0);
    if (needed > c.lineCount - 1) return true;
    checked = true;
    std::vector<std::string> rows(static_cast<std::size_t>(c.lineCount));
    for (int r = 1; r < c.lineCount; ++r) rows[static_cast<std::size_t>(r)] = c.row(r);
    int row = c.currentLine;
    int column = c.column;  // one past the last written character
    auto back = [&] {
        if (column > 0) {
            --column;
            return;
        }
        row = row - 1 < 1 ? c.lineCount - 1 : row - 1;
        column = length - 1;
    };
    auto at = [&] { return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; };
    if (thenNewLine) {
        if (column != 0 || !trimmedRight(rows[static_cast<std::size_t>(row)]).empty()) return false;
        // Skip the padding of the text's last row (and one more empty row
        // when the text filled its row exactly).
        back();
        for (int skipped = 0; at() == ' ' && skipped < 2 * length; ++skipped) back();
        if (at() != text.back()) return false;
        ++column;  // one past the text's last character again
    }
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        back();
        if (at() != *it) return false;
    }
    return column == 0;
}

class Run {
public:
    explicit Run(Harness& h) : game(*h.game), console(*h.game->console) {}

    void key(int code) {
        if (!console.isOpen()) game.keyDown(keys::F4);
        FUZZ_CHECK(console.isOpen());
        const int low = code & 0xFF;
        const bool toggle = low == '`' || low == '~';
        const bool enter = low == keys::ENTER;
        Split expected;
        if (low == keys::BACKSPACE) {
            if (!line.empty()) line.pop_back();
        } else if (enter) {
            expected = split(line);
            line.clear();
        } else if (!toggle && low >= 32 && low <= 126) {
            if (static_cast<int>(line.size()) + 1 < console.lineLength)
                line.push_back(static_cast<char>(low));
            else if (!line.empty())
                line.back() = static_cast<char>(low);
        }
        const bool fpsBefore = game.frameRateMeter.visible;
        GLint shadeBefore = 0;
        glGetIntegerv(GL_SHADE_MODEL, &shadeBefore);
        const int levelBefore = game.level ? game.level->levelId() : -1;
        const bool godBefore = game.level && game.level->godMode;
        const bool waterBefore = game.level && game.level->map.showWater;

        game.keyDown(code);

        checkConsole();
        if (!enter) return;
        checkSplit(expected);
        answer(expected, Before{fpsBefore, shadeBefore, levelBefore, godBefore, waterBefore});
    }

    void resize(int width, int height) {
        game.resize(width, height);
        if (static_cast<int>(line.size()) > console.lineLength - 1)
            line.resize(static_cast<std::size_t>(std::max(0, console.lineLength - 1)));
        checkConsole();
    }

    void time(int ms) {
        game.update(ms);
        console.advance(ms);
        checkConsole();
    }

private:
    struct Before {
        bool fps;
        GLint shade;
        int level;
        bool god;
        bool water;
    };

    void checkConsole() {
        FUZZ_CHECK(console.hasRows());
        FUZZ_CHECK(console.lineLength >= 1 && console.lineCount >= 2);
        FUZZ_CHECK(console.totalChars == console.lineCount * console.lineLength);
        FUZZ_CHECK(console.currentLine >= 1 && console.currentLine < console.lineCount);
        FUZZ_CHECK(console.column >= 0 && console.column < console.lineLength);
        FUZZ_CHECK(console.inputLength >= 0 && console.inputLength < std::max(1, console.lineLength));
        FUZZ_CHECK(console.inputLength == static_cast<int>(line.size()));
        const std::string input = console.row(0);
        FUZZ_CHECK(static_cast<int>(input.size()) == console.lineLength);
        for (const char ch : input) FUZZ_CHECK(ch >= 32 && ch <= 126);
        // What was typed, then blanks only.
        FUZZ_CHECK(input.compare(0, line.size(), line) == 0);
        FUZZ_CHECK(input.find_first_not_of(' ', line.size()) == std::string::npos);
        for (int r = 1; r < console.lineCount; ++r)
            FUZZ_CHECK(static_cast<int>(console.row(r).size()) == console.lineLength);
        FUZZ_CHECK(console.alpha() >= 2 && console.alpha() <= 254);
        // The game is in a level of the list or in the menu.
        FUZZ_CHECK(game.gameState == cGame::STATE_MENU || game.gameState == cGame::STATE_LEVEL);
        FUZZ_CHECK(!game.quitRequested());
        if (game.gameState == cGame::STATE_LEVEL) FUZZ_CHECK(game.level != nullptr);
        if (game.level) FUZZ_CHECK(game.level->levelId() >= 1 && game.level->levelId() <= levelCount);
    }

    void checkSplit(const Split& expected) {
        char buffer[cConsole::commandSize + 8];
        console.getCommand(buffer, sizeof buffer);
        FUZZ_CHECK(expected.command == buffer);
        FUZZ_CHECK(console.argumentCount() == static_cast<int>(expected.arguments.size()));
        for (int i = 1; i <= console.argumentCount(); ++i) {
            console.getArgument(buffer, sizeof buffer, i);
            FUZZ_CHECK(expected.arguments[static_cast<std::size_t>(i - 1)] == buffer);
        }
        console.getArgument(buffer, sizeof buffer, cConsole::maxArguments + 1);
        FUZZ_CHECK(buffer[0] == '\0');
    }

    void expectTail(const std::string& text, bool thenNewLine = false) {
        bool checked = false;
        const bool same = ringEndsWith(console, text, thenNewLine, checked);
        if (!same) {
            std::fprintf(stderr, "fuzz_console: the console does not end with \"%s\"; its rows, newest first "
                                 "(column %d):\n", text.c_str(), console.column);
            for (int k = 0, r = console.currentLine; k + 1 < console.lineCount; ++k, r = r - 1 < 1 ? console.lineCount - 1 : r - 1)
                std::fprintf(stderr, "  |%s|\n", console.row(r).c_str());
        }
        FUZZ_CHECK(same);
    }

    // The answer of the command table to the line just entered.
    void answer(const Split& s, const Before& before) {
        const std::string command = s.command.substr(0, handlerCommandChars);
        std::vector<std::string> args;
        for (const std::string& a : s.arguments) args.push_back(a.substr(0, handlerArgumentChars));
        const bool one = args.size() == 1;
        const std::string echo = one ? ">" + command + " " + args[0] : "";
        const bool isSwitch = one && (args[0] == "0" || args[0] == "1");
        const bool on = isSwitch && args[0] == "1";
        GLint shade = 0;
        glGetIntegerv(GL_SHADE_MODEL, &shade);
        // Only the commands for these may change them.
        if (command != "fps") FUZZ_CHECK(game.frameRateMeter.visible == before.fps);
        if (command != "shadeModel") FUZZ_CHECK(shade == before.shade);
        if (command != "level") FUZZ_CHECK((game.level ? game.level->levelId() : -1) == before.level);

        if (command.empty()) {
            expectTail(" showWater [0|1]_");
        } else if (command == "about") {
            expectTail("Quops   build = 0.0.4.0001");
        } else if (command == "controls") {
            expectTail("       [SPACE]+mouse = move camera", true);
        } else if (command == "clear") {
            for (int r = 0; r < console.lineCount; ++r) FUZZ_CHECK(trimmedRight(console.row(r)).empty());
            FUZZ_CHECK(console.currentLine == 1 && console.column == 0);
        } else if (command == "close") {
            expectTail(">close");
            FUZZ_CHECK(console.state == cConsole::CLOSING);
        } else if (command == "fps") {
            if (isSwitch) {
                FUZZ_CHECK(game.frameRateMeter.visible == on);
                expectTail(echo);
            } else {
                FUZZ_CHECK(game.frameRateMeter.visible == before.fps);
                expectTail(" syntax: fps [0|1]");
            }
        } else if (command == "level") {
            if (!one) {
                FUZZ_CHECK((game.level ? game.level->levelId() : -1) == before.level);
                expectTail(" syntax: level [levelNumber]");
            } else {
                const int n = std::atoi(args[0].c_str());
                if (n >= 1 && n <= levelCount) {
                    FUZZ_CHECK(game.level && game.level->levelId() == n);
                    FUZZ_CHECK(game.gameState == cGame::STATE_LEVEL);
                } else {
                    FUZZ_CHECK(game.level == nullptr && game.gameState == cGame::STATE_MENU);
                }
                expectTail(echo);
            }
        } else if (command == "shadeModel") {
            if (one && (args[0] == "FLAT" || args[0] == "SMOOTH")) {
                FUZZ_CHECK(shade == (args[0] == "FLAT" ? GL_FLAT : GL_SMOOTH));
                expectTail(echo);
            } else {
                FUZZ_CHECK(shade == before.shade);
                expectTail(" syntax: shadeModel [FLAT|SMOOTH]");
            }
        } else if (command == "showWater" || command == "god") {
            const bool water = command == "showWater";
            const bool now = game.level && (water ? game.level->map.showWater : game.level->godMode);
            if (isSwitch) {
                if (game.level) FUZZ_CHECK(now == on);
                expectTail(echo);
            } else {
                FUZZ_CHECK(now == (water ? before.water : before.god));
                expectTail(water ? " syntax: showWater [0|1]" : " syntax: god [0|1]");
            }
        } else {
            std::string text = " ! Unknown command \"" + command;
            for (const std::string& a : args) text += " " + a;
            expectTail(text + "\".");
        }
        // Only close closes the console.
        if (command != "close") FUZZ_CHECK(console.isOpen());
    }

    cGame& game;
    cConsole& console;
    std::string line;  // the model of the typed line
};

} // namespace

namespace {
Harness* harness = nullptr;  // one game for the whole run
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness = new Harness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InFolder here(harness->dir);
    harness->reset();
    Run run(*harness);
    std::size_t i = 0;
    auto next = [&]() -> int { return i < size ? data[i++] : -1; };
    while (i < size) {
        const int event = next();
        switch (event) {
        case lineEvent: {
            for (int b = next(); b >= 0 && b != '\n'; b = next()) run.key(b);
            run.key(keys::ENTER);
            break;
        }
        case wideKeyEvent: {
            const int hi = next(), lo = next();
            if (lo < 0) return 0;
            run.key(static_cast<std::int16_t>((hi << 8) | lo));
            break;
        }
        case resizeEvent: {
            const int w = next(), h = next();
            if (h < 0) return 0;
            run.resize(4 * w, 4 * h);
            break;
        }
        case timeEvent: {
            const int t = next();
            if (t < 0) return 0;
            run.time(t + 1);
            break;
        }
        case repeatEvent: {
            const int c = next(), n = next();
            if (n < 0) return 0;
            for (int k = 0; k < 2 * n; ++k) run.key(c);
            break;
        }
        default:
            run.key(event);
            break;
        }
    }
    return 0;
}
