// Soak battle: plays the real game, drawing included, for many fixed 16 ms
// steps with seeded random input (orders, fire, rockets and grenades, level
// keys, restarts, level changes, console commands), in a small hidden window.
// Every step is simulated; a frame is drawn every --draw-every steps and at
// every step where the game's state, the level, the level's state or the
// window size changed since the last drawn frame, so every state of every
// level is drawn (drawing costs nearly all of a step). Which steps are drawn
// depends on the game alone, never on time measured (the console slides by
// the clock), as the ground under the mouse is read from the drawn frame and
// the same seed must give the same game.
// Meant for the sanitizer build: a crash, a sanitizer report or a leak at exit
// fails it. It also checks that
//  - the same seed gives the same log twice (the first steps of the run are
//    played again in a second process and the two logs compared line by
//    line, timing lines left out), and
//  - resident memory stays bounded after the first change from one level to
//    another: for every level, the last reading taken while it was played
//    may not exceed its first reading by more than 25 % or 8 MiB, whichever
//    is larger (levels differ in size, so each is held against itself; the
//    allowance is the GL driver's, see allowedGrowthRatio); and
//  - the drawing raises no GL error; and
//  - a run of at least 10 000 steps has lost a level and restarted it.
// A progress line is printed every 10 000 steps.
//
//   soak [--steps N] [--seed S] [--check-steps M] [--draw-every D] [--width W] [--height H] [--verbose]
//        [--heap-profile]
//
// --heap-profile prints, at the end of a sanitizer build's run, where the heap
// still in use was allocated.
//
// --check-steps 0 leaves out the determinism check. Exit code 0 on success.

#include "game/Game.h"
#include "level/EnemyQuop.h"
#include "level/Level.h"
#include "openGL/GL.h"
#include "openGL/OffscreenGL.h"
#include "openGL/Shaders.h"
#include "platform/Window.h"
#include "utils/Globals.h"
#include "utils/KeyCodes.h"
#include "utils/Logger.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int stepMs = 16;
constexpr int memorySampleEvery = 1000;  // steps between two readings of the resident set
constexpr long progressEvery = 10000;
constexpr long restartsExpectedFrom = 10000;  // steps after which a run must have restarted a level
// Resident memory a level may gain between its first and its last reading.
// Not zero: the software GL driver compiles and caches shader variants as
// new combinations of drawing state come up (a heap profile puts the growth
// in swrast_dri), and malloc keeps pages it has used. Both are bounded: over
// 20 000 steps a level gained up to 15 %, over 200 000 steps the whole run
// stayed between 345 and 471 MiB. A leak that grows with play passes this
// on a long run's levels sooner or later.
constexpr double allowedGrowthRatio = 0.25;
constexpr double allowedGrowthMiB = 8.0;
constexpr double mib = 1024.0 * 1024.0;

// The mouse button sums the game receives.
constexpr int buttonLeft = 1;
constexpr int buttonMiddle = 10;
constexpr int buttonRight = 100;

struct Options {
    long steps = 20000;
    unsigned seed = 1;
    long checkSteps = 3000;
    int drawEvery = 8;
    // Small, so that drawing stays cheap, yet wide enough for the console to
    // take the typed lines (its input row is some 15 characters here; at
    // 80 x 60 it held one, and no command ever reached the game).
    int width = 240;
    int height = 180;
    bool verbose = false;
    bool heapProfile = false;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--heap-profile") {
            options.heapProfile = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "soak: '%s' needs a value\n", arg.c_str());
            return false;
        }
        char* end = nullptr;
        const long value = std::strtol(argv[i + 1], &end, 10);
        if (end == argv[i + 1] || *end != '\0' || value < 0) {
            std::fprintf(stderr, "soak: '%s' takes a number >= 0, not '%s'\n", arg.c_str(), argv[i + 1]);
            return false;
        }
        ++i;
        if (arg == "--steps") options.steps = value;
        else if (arg == "--seed") options.seed = static_cast<unsigned>(value);
        else if (arg == "--check-steps") options.checkSteps = value;
        else if (arg == "--draw-every" && value > 0 && value <= 1000) options.drawEvery = static_cast<int>(value);
        else if (arg == "--width" && value > 0 && value <= 4096) options.width = static_cast<int>(value);
        else if (arg == "--height" && value > 0 && value <= 4096) options.height = static_cast<int>(value);
        else {
            std::fprintf(stderr, "soak: unknown option or value '%s %s'\n", arg.c_str(), argv[i]);
            return false;
        }
    }
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own: empties its quarantine of freed blocks and
// gives free memory back to the system.
extern "C" void __sanitizer_purge_allocator();
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_print_memory_profile(std::size_t topPercent, std::size_t maxContexts);
#endif

// The resident set. Under the address sanitizer freed blocks wait in a
// quarantine of up to 256 MiB before they are reused, which makes the
// resident set swing by that much from frame to frame; it is emptied first,
// so that what is read is what the game holds.
double residentMiB() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / mib;
}

// Bytes the program holds from the heap (the game's and the libraries'
// allocations), where the address sanitizer counts them; -1 elsewhere. Set
// beside the resident set it tells held memory from memory the allocator
// or the GL driver keeps mapped.
double heapMiB() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / mib;
#else
    return -1.0;
#endif
}

// A fresh copy of the shipped data folder: the game rewrites its model cache
// at every start and writes its log beside it.
class ScratchData {
public:
    ScratchData() {
        std::string pattern = (fs::temp_directory_path() / "quops-soak-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("soak: mkdtemp");
            std::exit(2);
        }
        path = pattern;
        fs::copy(fs::path(QUOPS_SOURCE_DIR) / "data", path, fs::copy_options::recursive);
        previous = fs::current_path();
        fs::current_path(path);
    }
    ~ScratchData() {
        std::error_code ignored;
        fs::current_path(previous, ignored);
        fs::remove_all(path, ignored);
    }
    ScratchData(const ScratchData&) = delete;
    ScratchData& operator=(const ScratchData&) = delete;

private:
    fs::path path;
    fs::path previous;
};

// Every log line of a run, without the lines that carry measured times.
class LogRecord {
public:
    // Keeps the lines written during the first `keepSteps` steps.
    explicit LogRecord(long keepSteps) : keepUntil(keepSteps) {
        Logger::setGlobalLevel(Logger::DEBUG);
        Logger::setSink(&LogRecord::sink, this);
    }
    ~LogRecord() { Logger::setSink(nullptr, nullptr); }
    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;

    const std::vector<std::string>& lines() const { return kept; }
    // The step about to be played (lines before the first step belong to step 0).
    void setStep(long step) { currentStep = step; }
    long restarts() const { return restartCount; }
    long errors() const { return errorCount; }
    // The last lines seen, for a report after a failure.
    const std::deque<std::string>& tail() const { return recent; }

private:
    static void sink(const char* text, std::size_t length, void* user) {
        static const std::regex timing("[0-9] ?ms\\b");
        auto& self = *static_cast<LogRecord*>(user);
        std::string line(text, length);
        if (std::regex_search(line, timing)) return;
        if (line.find("cLevel::restart()") != std::string::npos) ++self.restartCount;
        if (line.rfind("ERROR", 0) == 0) ++self.errorCount;
        self.recent.push_back(line);
        if (self.recent.size() > tailLength) self.recent.pop_front();
        if (self.currentStep < self.keepUntil) self.kept.push_back(std::move(line));
    }
    static constexpr std::size_t tailLength = 20;
    long keepUntil;
    long currentStep = 0;
    std::vector<std::string> kept;
    std::deque<std::string> recent;
    long restartCount = 0;
    long errorCount = 0;
};

// The player: seeded random input with the weights of a battle. Orders and
// fire aim at enemies on screen when there are any, fire is held for a while,
// K now and then so that levels are won and the game moves on, god mode off
// now and then so that the squad can die and ENTER restarts it.
class Player {
public:
    Player(unsigned seed, cGame& driven, KeyState& table, int width, int height)
        : rng(seed), game(driven), keyTable(table), windowWidth(width), windowHeight(height) {}

    void act() {
        if (!typing.empty()) {
            typeNext();
            return;
        }
        countDown();
        // The menu is left alone: it acts on the item last hovered when any
        // button changes there, and its Quit ends the game.
        if (game.gameState != cGame::STATE_LEVEL || !game.level) return;
        reactToLevelState();
        if (game.level->state() == cLevel::RUNNING && !game.level->godMode && chance(friendlyFireChance)) {
            friendlyFire();
            lastAction = friendlyFireAction;
            return;
        }
        const int action = actions(rng);
        lastAction = action;
        switch (action) {
        case 0: break;  // idle
        case 1: aimAndMove(); break;
        case 2: order(); break;
        case 3: startFire(); break;
        case 4: throwOrFireRocket(); break;
        case 5: game.mouseWheel(chance(0.5) ? 1 : -1); break;
        case 6: holdCameraKey(); break;
        case 7: tap(keys::LEFT + pick(0, 3)); break;
        case 8: tap('K'); break;
        case 9: tap('T'); break;
        case 10: pause(); break;
        case 11: rareKey(); break;
        case 12: tap(pickFrom(settingKeys)); break;
        case 13: tap(keys::F6); break;
        case 14: middleButton(); break;
        case 15: tap(pickFrom(overlayKeys)); break;
        case 16: resize(); break;
        case 17: consoleCommand(); break;
        case 18: tap(keys::ENTER); break;
        default: break;
        }
    }

    // The action chosen at the last step in a level (0 idle).
    int lastAction = 0;
    // Lines entered on the console.
    long consoleLines = 0;
    // Grenades thrown at the squad itself.
    long friendlyThrows = 0;
    // Draws a frame now (the harness does not draw every step).
    std::function<void()> drawNow;

    // Lets go of every held key and button.
    void releaseAll() {
        if (heldKey != keys::none) release(heldKey);
        heldKey = keys::none;
        if (buttons != 0) setButtons(0);
    }

private:
    // Weights of the actions above, per step.
    std::discrete_distribution<int> actions{{
        70.0,  // 0 idle
        14.0,  // 1 mouse move, often onto an enemy
        2.5,   // 2 left click: an order
        1.5,   // 3 hold fire
        0.8,   // 4 rocket or grenade
        0.8,   // 5 wheel
        0.8,   // 6 hold a camera key with drags and arrows
        0.8,   // 7 arrow key
        0.1,   // 8 K: hurt all enemies
        0.3,   // 9 T: weapon mode
        0.1,   // 10 P: pause for a while
        0.4,   // 11 W, X, H, 0, I, A, S, B, V, +, -
        0.4,   // 12 setting toggles
        0.01,  // 13 F6: next level
        0.005, // 14 middle button: back to the menu
        0.1,   // 15 F1, F2, F3
        0.02,  // 16 resize
        0.5,   // 17 console command
        0.1,   // 18 ENTER
    }};

    static constexpr double friendlyFireChance = 0.05;  // per step while god mode is off
    static constexpr int friendlyFireAction = 19;

    static constexpr std::array<int, 11> rareLevelKeys{'W', 'X', 'H', '0', 'I', 'A', 'S', 'B', 'V', '+', '-'};
    // Views a developer looks at for a moment and then leaves (wire frame,
    // another terrain scale, the immediate-mode terrain): each is turned back
    // after a while, as they make every frame far dearer to draw.
    static constexpr std::array<int, 4> peekKeys{'H', '0', 'A', 'S'};
    static constexpr int terrainScales = 6;
    static constexpr std::array<int, 10> settingKeys{'C', 'D', 'F', 'G', 'J', 'L', 'M', 'N', 'Q', 'Z'};
    static constexpr std::array<int, 3> overlayKeys{keys::F1, keys::F2, keys::F3};
    static constexpr std::array<int, 8> cameraKeys{'1', '2', '3', ' ', '4', '5', '6', '7'};

    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p; }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    template <std::size_t N>
    int pickFrom(const std::array<int, N>& list) {
        return list[static_cast<std::size_t>(pick(0, static_cast<int>(N) - 1))];
    }
    int randomX() { return pick(0, game.width - 1); }
    int randomY() { return pick(0, game.height - 1); }

    // The system layer marks the key in the held-key table, then hands it on.
    void press(int code) {
        keyTable.markDown(keys::foldCase(code));
        game.keyDown(code);
    }
    void release(int code) {
        keyTable.markUp(keys::foldCase(code));
        game.keyUp(code & 0xFF);
    }
    void tap(int code) {
        press(code);
        release(code);
    }

    void moveMouse(int x, int y) {
        game.mouseMove(x, y, x - mouseX, y - mouseY);
        mouseX = x;
        mouseY = y;
    }
    void setButtons(int state) {
        buttons = state;
        game.mouseButton(state, mouseX, mouseY);
    }

    void countDown() {
        if (fireLeft > 0 && --fireLeft == 0 && buttons == buttonRight) setButtons(0);
        if (releaseLeft > 0 && --releaseLeft == 0 && buttons != 0) setButtons(0);
        if (heldLeft > 0 && --heldLeft == 0) {
            release(heldKey);
            heldKey = keys::none;
        }
        if (peekLeft > 0 && --peekLeft == 0 && peekKey != keys::none) endPeek();
        if (pauseLeft > 0 && --pauseLeft == 0 && game.level && game.level->state() == cLevel::PAUSED) tap('P');
    }

    void reactToLevelState() {
        switch (game.level->state()) {
        case cLevel::STARTING:
            if (chance(0.05)) tap(chance(0.5) ? static_cast<int>(keys::ENTER) : 'P');
            break;
        case cLevel::PLAYER_DEAD:
            // ESC reaches the game only in a defeat (the system keeps it otherwise).
            if (game.wantsEscape() && chance(0.0005)) tap(keys::ESC);
            else if (chance(0.01)) tap(keys::ENTER);
            break;
        case cLevel::LEVEL_END:
            if (chance(0.01)) tap(keys::ENTER);
            break;
        default:
            break;
        }
    }

    // Window position of a soldier, projected with the matrices of the last
    // drawn frame; false when it is off screen.
    bool onScreen(const cQuop& q, int& outX, int& outY) const {
        const cLevel& level = *game.level;
        const double* m = level.settings.modelView;
        const double* p = level.settings.projectionMatrix;
        const int* v = level.settings.viewport;
        const double in[4] = {q.x, q.y, q.z, 1.0};
        double eye[4], clip[4];
        for (int r = 0; r < 4; ++r) eye[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
        for (int r = 0; r < 4; ++r) clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
        if (clip[3] <= 0.0) return false;
        const double wx = v[0] + (clip[0] / clip[3] + 1.0) * 0.5 * v[2];
        const double wy = v[1] + (clip[1] / clip[3] + 1.0) * 0.5 * v[3];
        outX = static_cast<int>(wx);
        outY = game.height - 1 - static_cast<int>(wy);
        return outX >= 0 && outX < game.width && outY >= 0 && outY < game.height;
    }

    // Window position of a living soldier of one side, chosen at random.
    template <class Soldier>
    bool livingOnScreen(const Soldier* first, int& outX, int& outY) {
        std::vector<const Soldier*> alive;
        for (const Soldier* q = first; q; q = q->next.get())
            if (q->isAlive()) alive.push_back(q);
        if (alive.empty()) return false;
        return onScreen(*alive[static_cast<std::size_t>(pick(0, static_cast<int>(alive.size()) - 1))], outX, outY);
    }

    bool enemyOnScreen(int& outX, int& outY) { return livingOnScreen(game.level->enemies.get(), outX, outY); }

    // With god mode off now and then a grenade lands on the squad itself:
    // its own blasts hurt it, so that levels are lost and ENTER restarts them.
    void friendlyFire() {
        // Aimed on a frame of this very step, at the window's own size: the
        // ground under the mouse is read back from what was drawn.
        if (game.width != windowWidth || game.height != windowHeight) return;
        if (drawNow) drawNow();
        int x = 0, y = 0;
        if (!livingOnScreen(game.level->squad.get(), x, y)) return;
        ++friendlyThrows;
        // A grenade: a rocket fired at the thrower's own feet flies off.
        if (game.level->weaponMode) tap('T');
        moveMouse(x, y);
        if (buttons != 0) setButtons(0);
        setButtons(buttonRight + buttonLeft);
        releaseLeft = pick(1, 3);
    }

    void aimAndMove() {
        int x = 0, y = 0;
        if (!(chance(0.6) && enemyOnScreen(x, y))) {
            x = randomX();
            y = randomY();
        }
        moveMouse(x, y);
    }

    void order() {
        aimAndMove();
        setButtons(buttonLeft);
        releaseLeft = pick(1, 5);
    }

    void startFire() {
        aimAndMove();
        setButtons(buttonRight);
        fireLeft = pick(20, 300);
    }

    void throwOrFireRocket() {
        aimAndMove();
        const bool firing = buttons == buttonRight;
        setButtons(buttonRight + buttonLeft);
        if (firing) {
            setButtons(buttonRight);
        } else {
            releaseLeft = pick(1, 3);
        }
    }

    void holdCameraKey() {
        if (heldKey != keys::none) release(heldKey);
        heldKey = pickFrom(cameraKeys);
        heldLeft = pick(10, 60);
        press(heldKey);
        // Drags and arrows while it is held come from the following steps.
    }

    void rareKey() {
        const int key = pickFrom(rareLevelKeys);
        tap(key);
        if (std::find(peekKeys.begin(), peekKeys.end(), key) != peekKeys.end() && peekKey == keys::none) {
            peekKey = key;
            peekLevel = game.level;
            peekLeft = pick(10, 200);
        }
    }

    void endPeek() {
        // A new level starts with its own views.
        if (game.level != peekLevel || game.gameState != cGame::STATE_LEVEL) {
            peekKey = keys::none;
            return;
        }
        const int times = peekKey == '0' ? terrainScales - 1 : 1;
        for (int i = 0; i < times; ++i) tap(peekKey);
        peekKey = keys::none;
    }

    void pause() {
        tap('P');
        pauseLeft = pick(10, 200);
    }

    void middleButton() {
        setButtons(buttonMiddle);
        // Released in the menu, away from its items.
        mouseX = mouseY = 0;
        setButtons(0);
    }

    void resize() {
        static constexpr std::array<std::array<int, 2>, 5> sizes{{{1, 1}, {0, 0}, {2, 2}, {3, 4}, {-1, 0}}};
        const auto& s = sizes[static_cast<std::size_t>(pick(0, 4))];
        // {0, 0}: height 0; {-1, 0}: the whole window; else a fraction of it.
        int w = windowWidth, h = windowHeight;
        if (s[0] == 0) h = 0;
        else if (s[0] > 0) {
            w = windowWidth * s[0] / s[1];
            h = windowHeight * s[0] / s[1];
        }
        game.resize(w, h);
    }

    // Opens the console, types a line as typed (the console takes the
    // characters unfolded) and enters it; closes the console when the line did
    // not. God mode off comes up most, so that the squad can fall.
    void consoleCommand() {
        static constexpr std::array<const char*, 28> lines{
            "god 0", "god 0", "god 0", "god 0", "god 0", "god 0", "god 0", "god 0", "god 1", "god", "showWater 0", "showWater 1", "fps 0",
            "fps 1", "fps 2", "shadeModel FLAT", "shadeModel SMOOTH", "about", "controls", "clear",
            "close", "", "foo 1 2", "level abc", "level 3", "level 9",
            "aVeryLongCommandWordOfTwentyFiveLetters 1 2 3 4 5 6",
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
            "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
        const std::string line = lines[static_cast<std::size_t>(pick(0, static_cast<int>(lines.size()) - 1))];
        typing.push_back(keys::F4);
        typing.push_back(needConsole);
        for (const char c : line) typing.push_back(static_cast<unsigned char>(c));
        if (chance(0.1)) {
            typing.push_back('q');
            typing.push_back(keys::BACKSPACE);
        }
        typing.push_back(keys::ENTER);
        typing.push_back(closeIfOpen);
    }

    // One key of the typed line per step, as a player types.
    void typeNext() {
        const int code = typing.front();
        typing.pop_front();
        if (code == closeIfOpen) {
            if (game.textInputActive()) tap(keys::F4);
            return;
        }
        if (code == keys::ENTER && game.textInputActive()) ++consoleLines;
        if (code == needConsole) {
            // A game without a console (or one that did not open) takes no line.
            if (!game.textInputActive()) typing.clear();
            return;
        }
        tap(code);
    }
    static constexpr int closeIfOpen = -2;
    static constexpr int needConsole = -3;

    std::mt19937 rng;
    cGame& game;
    KeyState& keyTable;
    int windowWidth;
    int windowHeight;
    int mouseX = 0, mouseY = 0;
    int buttons = 0;
    int fireLeft = 0;
    int releaseLeft = 0;
    int pauseLeft = 0;
    int heldKey = keys::none;
    int heldLeft = 0;
    int peekKey = keys::none;
    int peekLeft = 0;
    const cLevel* peekLevel = nullptr;
    std::deque<int> typing;
};

// What a drawn frame showed: a change of any of these is drawn at once.
struct Shown {
    int gameState = -1;
    const cLevel* level = nullptr;
    int levelState = -1;
    int width = -1;
    int height = -1;
    static Shown of(const cGame& game) {
        return {game.gameState, game.level, game.level ? static_cast<int>(game.level->state()) : -1,
                game.width, game.height};
    }
    bool operator==(const Shown&) const = default;
};

struct RunFigures {
    long steps = 0;
    long levelChanges = 0;
    long restarts = 0;
    long defeats = 0;
    long framesDrawn = 0;
    long friendlyThrows = 0;
    long errors = 0;
    long glErrors = 0;
    long consoleLines = 0;
    bool memoryChecked = false;
    double baseMiB = 0.0;
    double peakMiB = 0.0;
    double lastMiB = 0.0;
    // The first and the last reading taken while each level was being
    // played (from the first level change on), by level number.
    std::map<int, std::pair<double, double>> onLevel;
    double baseHeapMiB = 0.0;
    double lastHeapMiB = 0.0;
    bool ok = true;
};

RunFigures play(platform::Window& window, const Options& options, long steps, LogRecord& log) {
    RunFigures figures;
    ScratchData data;
    // The shader programs, built from the data folder as the game's context does.
    struct ShaderPrograms {
        ShaderPrograms() { Shaders::loadShaders(); }
        ~ShaderPrograms() { Shaders::deleteShaders(); }
    } shaders;
    seedRandom(options.seed);
    KeyState keyTable;
    auto game = std::make_unique<cGame>();
    game->setKeyState(&keyTable);
    game->devMode(true);  // as the program starts it
    int width = 0, height = 0;
    window.clientSize(width, height);
    game->resize(width, height);
    if (!game->init()) {
        std::fprintf(stderr, "soak: the game did not start\n");
        figures.ok = false;
        return figures;
    }
    Player player(options.seed, *game, keyTable, width, height);
    int currentLevel = -1;
    bool firstChangeSeen = false;
    const auto started = std::chrono::steady_clock::now();
    std::clock_t updateClock = 0, renderClock = 0;
    Shown shown;
    player.drawNow = [&] {
        game->render();
        shown = Shown::of(*game);
        ++figures.framesDrawn;
    };
    bool wasDead = false;
    int deadLevel = -1;
    for (long step = 0; step < steps; ++step) {
        log.setStep(step);
        player.act();
        const std::clock_t t0 = std::clock();
        game->update(stepMs);
        const std::clock_t t1 = std::clock();
        const Shown now = Shown::of(*game);
        if (step % options.drawEvery == 0 || step + 1 == steps || !(now == shown)) {
            game->render();
            shown = now;
            ++figures.framesDrawn;
            renderClock += std::clock() - t1;
        }
        updateClock += t1 - t0;
        figures.steps = step + 1;
        if (game->quitRequested()) {
            std::fprintf(stderr, "soak: the game asked to end at step %ld\n", step);
            figures.ok = false;
            break;
        }
        const int id = game->level ? game->level->levelId() : -1;
        if (id != -1 && id != currentLevel) {
            if (currentLevel != -1) {
                ++figures.levelChanges;
                if (!firstChangeSeen) {
                    firstChangeSeen = true;
                    figures.memoryChecked = true;
                    figures.baseMiB = figures.peakMiB = figures.lastMiB = residentMiB();
                    figures.baseHeapMiB = figures.lastHeapMiB = heapMiB();
                }
            }
            currentLevel = id;
        }
        if (game->level && game->level->state() == cLevel::PLAYER_DEAD && !(wasDead && id == deadLevel)) {
            ++figures.defeats;
        }
        wasDead = game->level && game->level->state() == cLevel::PLAYER_DEAD;
        deadLevel = id;
        if (options.verbose) {
            for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
                ++figures.glErrors;
                std::printf("soak: step %ld: GL error 0x%x after action %d\n", step, e, player.lastAction);
            }
        }
        if ((step + 1) % memorySampleEvery == 0 || step + 1 == steps || (options.verbose && (step + 1) % 100 == 0)) {
            for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) ++figures.glErrors;
            if (firstChangeSeen) {
                figures.lastMiB = residentMiB();
                figures.lastHeapMiB = heapMiB();
                figures.peakMiB = std::max(figures.peakMiB, figures.lastMiB);
                if (id != -1) {
                    const auto [entry, first] = figures.onLevel.try_emplace(id, figures.lastMiB, figures.lastMiB);
                    if (!first) entry->second.second = figures.lastMiB;
                }
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if ((step + 1) % progressEvery == 0 && steps > step + 1) {
                std::printf("soak: progress: %ld steps, %ld level changes, %ld defeats, %ld restarts, peak RSS %.1f "
                            "MiB, last RSS %.1f MiB, heap %.1f MiB, %.0f s\n",
                            step + 1, figures.levelChanges, figures.defeats, log.restarts(), figures.peakMiB,
                            figures.lastMiB, figures.lastHeapMiB, seconds);
                std::fflush(stdout);
            }
            if (options.verbose) {
                std::printf("soak: step %ld, level %d, state %s, RSS %.1f MiB, %.1f s; CPU update %.1f s, render %.1f s "
                            "(%ld frames)\n",
                            step + 1, id, game->level ? cLevel::stateName(game->level->state()) : "-", residentMiB(),
                            seconds, static_cast<double>(updateClock) / CLOCKS_PER_SEC,
                            static_cast<double>(renderClock) / CLOCKS_PER_SEC, figures.framesDrawn);
                std::fflush(stdout);
            }
        }
    }
    player.releaseAll();
#if defined(__SANITIZE_ADDRESS__)
    // Where the heap in use was allocated, the biggest first.
    if (options.heapProfile) __sanitizer_print_memory_profile(90, 12);
#endif
    log.setStep(steps);
    game.reset();
    figures.restarts = log.restarts();
    figures.consoleLines = player.consoleLines;
    figures.friendlyThrows = player.friendlyThrows;
    figures.errors = log.errors();
    return figures;
}

void printTail(const LogRecord& log) {
    std::fprintf(stderr, "soak: the last log lines:\n");
    for (const std::string& line : log.tail()) std::fprintf(stderr, "  %s", line.c_str());
}

// Log lines through a file, each as its length and its bytes.
bool writeLines(const fs::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line.size() << '\n' << line;
    return static_cast<bool>(out);
}

bool readLines(const fs::path& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    std::size_t length = 0;
    while (in >> length) {
        in.get();
        std::string line(length, '\0');
        if (!in.read(line.data(), static_cast<std::streamsize>(length))) return false;
        lines.push_back(std::move(line));
    }
    return in.eof();
}

bool sameLines(const Options& options, const std::vector<std::string>& first, const std::vector<std::string>& second) {
    const std::size_t common = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (first[i] != second[i]) {
            std::fprintf(stderr, "soak: seed %u: the logs differ at line %zu:\n  %s  %s", options.seed, i + 1,
                         first[i].c_str(), second[i].c_str());
            return false;
        }
    }
    if (first.size() != second.size()) {
        std::fprintf(stderr, "soak: seed %u: after %ld steps one log has %zu lines, the other %zu\n", options.seed,
                     options.checkSteps, first.size(), second.size());
        return false;
    }
    std::printf("soak: seed %u, the first %ld steps played twice: the same %zu log lines\n", options.seed,
                options.checkSteps, first.size());
    return true;
}

// The second play of the first steps, in a process of its own: soldier ids
// and other counters of the game live as long as the process, as they do in
// the game itself.
int playAgain(const Options& options, const fs::path& linesFile) {
    platform::Window window;
    std::string error;
    if (!gl::openHiddenWindow(window, "quops soak again", options.width, options.height, error)) {
        std::fprintf(stderr, "soak: no GL window for the second play: %s\n", error.c_str());
        return 2;
    }
    bool ok = false;
    try {
        LogRecord log(options.checkSteps);
        const RunFigures figures = play(window, options, options.checkSteps, log);
        ok = figures.ok && writeLines(linesFile, log.lines());
        if (!figures.ok) printTail(log);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: second play: %s\n", e.what());
    }
    window.destroy();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;
    options.checkSteps = std::min(options.checkSteps, options.steps);
    // Mesa's software renderer draws on threads of its own by default, and
    // writes its shader cache to disk on another; the leak checker stops
    // every thread at exit and has crashed on those ("Tracer caught signal
    // 11" after a passed run). One thread draws, and nothing is cached.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    Logger::setWindowMode(false);
    Logger::setFileMode(false);
    Logger::setCoutMode(false);

    // The second play runs beside the first, in a process of its own.
    const fs::path linesFile = fs::temp_directory_path() / ("quops-soak-lines-" + std::to_string(getpid()));
    pid_t again = -1;
    if (options.checkSteps > 0) {
        std::fflush(nullptr);
        again = fork();
        if (again == 0) return playAgain(options, linesFile);
        if (again < 0) {
            std::perror("soak: fork");
            return 2;
        }
    }

    platform::Window window;
    std::string error;
    if (!gl::openHiddenWindow(window, "quops soak", options.width, options.height, error)) {
        std::fprintf(stderr, "soak: no GL window: %s\n", error.c_str());
        return 2;
    }

    bool ok = true;
    try {
        LogRecord log(options.checkSteps);
        const RunFigures f = play(window, options, options.steps, log);
        std::printf("soak: %ld steps (%ld drawn), %ld level changes, %ld defeats, %ld restarts, peak RSS %.1f MiB, "
                    "last RSS %.1f MiB\n",
                    f.steps, f.framesDrawn, f.levelChanges, f.defeats, f.restarts, f.peakMiB, f.lastMiB);
        std::printf("soak: heap in use %.1f MiB right after the first level change, %.1f MiB at the end\n",
                    f.baseHeapMiB, f.lastHeapMiB);
        std::printf("soak: RSS right after the first level change %.1f MiB; %ld console lines; %ld ERROR log lines; "
                    "%ld GL errors; %ld throws at the squad\n",
                    f.baseMiB, f.consoleLines, f.errors, f.glErrors, f.friendlyThrows);
        if (!f.ok) {
            printTail(log);
            ok = false;
        } else if (f.glErrors > 0) {
            std::fprintf(stderr, "soak: the drawing raised %ld GL errors (--verbose names the steps)\n", f.glErrors);
            ok = false;
        } else if (f.steps >= restartsExpectedFrom && f.restarts == 0) {
            std::fprintf(stderr, "soak: no lost level was restarted in %ld steps (%ld defeats)\n", f.steps, f.defeats);
            ok = false;
        } else if (!f.memoryChecked) {
            std::fprintf(stderr, "soak: no level change in %ld steps: memory not checked\n", f.steps);
            ok = false;
        } else {
            // The levels' maps differ in size: each level is held against
            // itself, its last reading against its first.
            for (const auto& [level, readings] : f.onLevel) {
                const double allowed = std::max(readings.first * allowedGrowthRatio, allowedGrowthMiB);
                std::printf("soak: level %d: resident memory %.1f MiB at its first reading, %.1f MiB at its last\n",
                            level, readings.first, readings.second);
                if (readings.second > readings.first + allowed) {
                    std::fprintf(stderr,
                                 "soak: on level %d resident memory grew from %.1f to %.1f MiB (allowed %.1f more)\n",
                                 level, readings.first, readings.second, allowed);
                    ok = false;
                }
            }
        }
        if (again > 0) {
            int status = 0;
            waitpid(again, &status, 0);
            again = -1;
            std::vector<std::string> second;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "soak: the second play failed (status 0x%x)\n", static_cast<unsigned>(status));
                ok = false;
            } else if (!readLines(linesFile, second)) {
                std::fprintf(stderr, "soak: the second play's log could not be read back\n");
                ok = false;
            } else if (!sameLines(options, log.lines(), second)) {
                ok = false;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: %s\n", e.what());
        ok = false;
    }
    if (again > 0) waitpid(again, nullptr, 0);
    std::error_code ignored;
    fs::remove(linesFile, ignored);
    window.destroy();
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
