/*
 * Exercises System, which stands between platform events and the game's iGameController: it turns
 * key, character, mouse and window events into controller calls, keeps several keys for itself,
 * and decides when a frame is drawn. RecordingGame stores each controller call as a string, so a
 * test can compare the exact sequence of calls with one EXPECT_EQ. ScriptedHost stands in for the
 * LoopHost, so runPass and runLoop see queued events, a counter the test sets, and recorded sleeps
 * and presents. The timer tests use the real clock and a tick on its own thread that sets
 * frameDue. The F11 test needs a real window.
 */
#include "platform/Clock.h"
#include "support/TestUtil.h"
#include "system/System.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Event;
using platform::VirtualKey;
using Type = platform::Event::Type;

// Records every call the system module makes into the game.
class RecordingGame : public iGameController {
public:
    void devMode(bool) override {}
    bool init() override { return true; }
    void update(int ms) override { calls.push_back("update " + std::to_string(ms)); }
    void render() override { calls.push_back("render"); }
    void resize(int w, int h) override { calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); }
    void keyDown(int c) override { calls.push_back("down " + std::to_string(c)); }
    void keyUp(int c) override { calls.push_back("up " + std::to_string(c)); }
    void mouseMove(int x, int y, int dx, int dy) override {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y) + " d " + std::to_string(dx) + "," +
                        std::to_string(dy));
    }
    void mouseButton(int b, int x, int y) override {
        calls.push_back("button " + std::to_string(b) + " at " + std::to_string(x) + "," + std::to_string(y));
    }
    void mouseWheel(int d) override { calls.push_back("wheel " + std::to_string(d)); }
    bool textInputActive() const override { return textInput; }
    bool wantsEscape() const override { return escape; }
    // quitRequested is derived from quitCode, so setting quitCode alone is enough for a test to
    // make the game ask to quit.
    bool quitRequested() const override { return quitCode >= 0; }
    int exitCode() const override { return quitCode; }

    // Every controller call in arrival order, formatted so that a whole sequence can be compared
    // at once.
    std::vector<std::string> calls;
    // Returned by textInputActive; when true the game gets characters in their own case, not
    // upper-cased (see OpenConsoleReceivesCharactersAsTyped).
    bool textInput = false;
    // Returned by wantsEscape; when true Escape is passed to the game instead of ending the run.
    bool escape = false;
    int quitCode = -1;  // >= 0: the game asked to end with this code
};

// Builds a key-down with both a virtual key and a scan code; the scan code is what the later
// character and key-up of the same press carry.
Event keyDown(VirtualKey key, int scan) {
    Event e;
    e.type = Type::KeyDown;
    e.key = key;
    e.scanCode = scan;
    return e;
}
Event character(int c, int scan) {
    Event e;
    e.type = Type::Character;
    e.character = c;
    e.scanCode = scan;
    return e;
}
// A key-up carries only a scan code, so the system has to remember which code that scan code
// delivered in order to release it.
Event keyUp(int scan) {
    Event e;
    e.type = Type::KeyUp;
    e.scanCode = scan;
    return e;
}
// The default position 5,6 is what shows up as "at 5,6" in the expected button calls.
Event button(platform::MouseButton b, bool down, int x = 5, int y = 6) {
    Event e;
    e.type = down ? Type::ButtonDown : Type::ButtonUp;
    e.button = b;
    e.x = x;
    e.y = y;
    return e;
}
Event simple(Type type) {
    Event e;
    e.type = type;
    return e;
}

// A letter key: the key-down has no translation, the character follows.
void typeLetter(System& system, int letter, int scan, int repeats = 1) {
    // Each repeat is a new key-down and character pair on the same scan code, as a held key that
    // auto-repeats produces.
    for (int i = 0; i < repeats; ++i) {
        system.handleEvent(keyDown(VirtualKey::Other, scan));
        system.handleEvent(character(letter, scan));
    }
}

// Scan codes that tie each press to its character and its release in these tests.
constexpr int scanA = 4, scanF5 = 62, scanF11 = 68, scanEsc = 41, scanKp5 = 93;

} // namespace

TEST(SystemKeys, HeldLetterRepeatsKeyDownAndReleasesOnceInUpperCase) {
    RecordingGame game;
    System system(&game);
    // Each key-down and character pair yields one call, so three repeats give three downs of 65,
    // the code of 'A', and the single key-up releases it once.
    typeLetter(system, 'a', scanA, 3);
    EXPECT_TRUE(system.keyState.isDown('A'));
    system.handleEvent(keyUp(scanA));
    EXPECT_FALSE(system.keyState.isDown('A'));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"down 65", "down 65", "down 65", "up 65"}));
}

// 'q' and 'Q' both arrive as 81, the code of 'Q', so Shift does not change the code the game sees.
TEST(SystemKeys, ShiftedAndUnshiftedLettersGiveTheSameCode) {
    RecordingGame game;
    System system(&game);
    typeLetter(system, 'q', scanA);
    typeLetter(system, 'Q', scanA);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"down 81", "down 81"}));
}

// Keypad5 is translated at key-down to 53 ('5'), and the character '5' that follows is delivered
// again, so one press gives two downs but only one up.
TEST(SystemKeys, KeypadDigitReachesTheGameTwicePerPress) {
    RecordingGame game;
    System system(&game);
    system.handleEvent(keyDown(VirtualKey::Keypad5, scanKp5));
    system.handleEvent(character('5', scanKp5));
    system.handleEvent(keyUp(scanKp5));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"down 53", "down 53", "up 53"}));
}

// With text input active the game gets each character's own code ('g' 103, 'D' 68), while keyState
// still records the upper-case key 'G'.
TEST(SystemKeys, OpenConsoleReceivesCharactersAsTyped) {
    RecordingGame game;
    game.textInput = true;
    System system(&game);
    typeLetter(system, 'g', scanA);
    typeLetter(system, 'D', scanA);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"down 103", "down 68"}));
    EXPECT_TRUE(system.keyState.isDown('G'));
}

TEST(SystemKeys, SystemKeysNeverReachTheGame) {
    RecordingGame game;
    System system(&game);
    const struct {
        VirtualKey key;
        int scan;
    } keysOfTheSystem[] = {{VirtualKey::F7, 64}, {VirtualKey::F8, 65}, {VirtualKey::F5, scanF5}, {VirtualKey::F5, scanF5},
                           {VirtualKey::F12, 69}};
    for (const auto& k : keysOfTheSystem) {
        system.handleEvent(keyDown(k.key, k.scan));
        system.handleEvent(keyUp(k.scan));
    }
    EXPECT_TRUE(game.calls.empty());
    // None of these keys asks to quit; in these tests only an Escape release, a Close event or the
    // game itself does.
    EXPECT_FALSE(system.quitRequested());
    // A key-up for a scan code that never delivered a key is dropped.
    system.handleEvent(keyUp(200));
    EXPECT_TRUE(game.calls.empty());
}

TEST(SystemKeys, EscapeQuitsOnReleaseUnlessTheLevelWantsIt) {
    RecordingGame game;
    System system(&game);
    system.handleEvent(keyDown(VirtualKey::Escape, scanEsc));
    EXPECT_FALSE(system.quitRequested());
    system.handleEvent(keyUp(scanEsc));
    EXPECT_TRUE(system.quitRequested());
    EXPECT_EQ(system.exitCode(), 0);
    EXPECT_TRUE(game.calls.empty());

    // A game whose wantsEscape is true receives the Escape press as code 28 and no release call,
    // and nothing asks to quit.
    RecordingGame dead;
    dead.escape = true;
    System other(&dead);
    other.handleEvent(keyDown(VirtualKey::Escape, scanEsc));
    other.handleEvent(keyUp(scanEsc));
    EXPECT_FALSE(other.quitRequested());
    EXPECT_EQ(dead.calls, (std::vector<std::string>{"down 28"}));
}

TEST(SystemKeys, F5SwitchesBetweenFullPowerAndTimedFrames) {
    testsupport::LogCapture capture;
    RecordingGame game;
    System system(&game);
    // A new System starts in full power mode with no timer, which is timer id 0.
    ASSERT_TRUE(system.fullPowerMode);
    EXPECT_EQ(system.timerId, 0u);

    system.handleEvent(keyDown(VirtualKey::F5, scanF5));
    system.handleEvent(keyUp(scanF5));
    EXPECT_FALSE(system.fullPowerMode);
    // Leaving full power starts the periodic timer and gives it a non-zero id.
    ASSERT_NE(system.timerId, 0u);
    EXPECT_TRUE(capture.contains("INFO : system : Leaving Full Power Mode.\n"));

    // Without full power a frame is due only after a tick.
    system.frameDue = false;
    EXPECT_FALSE(system.takeFrameDue());
    bool ticked = false;
    // Polls for up to 100 x 5 ms = 500 ms, twenty periods of the 25 ms timer, so a slow machine
    // still sees a tick.
    for (int i = 0; i < 100 && !ticked; ++i) {
        platform::sleepMs(5);
        ticked = system.takeFrameDue();
    }
    EXPECT_TRUE(ticked) << "the 25 ms timer never raised the frame-due flag";

    system.handleEvent(keyDown(VirtualKey::F5, scanF5));
    system.handleEvent(keyUp(scanF5));
    EXPECT_TRUE(system.fullPowerMode);
    EXPECT_TRUE(capture.contains("INFO : system : Entering Full Power Mode.\n"));
    // Back in full power mode, takeFrameDue reports a frame due at once, without waiting for a
    // tick.
    EXPECT_TRUE(system.takeFrameDue());
    EXPECT_TRUE(game.calls.empty());

    // The timer is really gone: with full power switched off behind its back,
    // no tick raises the flag any more.
    EXPECT_FALSE(system.timerRunning());
    system.fullPowerMode = false;
    system.frameDue = false;
    // Three periods give a timer that is still running three chances to set frameDue.
    platform::sleepMs(3 * System::timerPeriodMs);
    EXPECT_FALSE(system.takeFrameDue());
}

// The tick runs on its own thread and touches the System: destroying the
// System while ticks arrive must wait for a tick in progress (the sanitizer
// reports a tick that runs on a freed System).
TEST(SystemTimer, DestroyingTheSystemWhileTheTimerTicksIsSafe) {
    // Twenty rounds; every third one (i = 0, 3, ..., 18) sleeps a full period so that destruction
    // falls near a tick, and the others sleep 1 ms so that it falls before the first tick.
    for (int i = 0; i < 20; ++i) {
        auto system = std::make_unique<System>();
        // startTimer is called with full power off, the same state in which F5 starts the timer.
        system->fullPowerMode = false;
        ASSERT_TRUE(system->startTimer());
        EXPECT_TRUE(system->timerRunning());
        platform::sleepMs(i % 3 == 0 ? System::timerPeriodMs : 1);
        // reset runs the destructor while the timer thread may be in the middle of a tick.
        system.reset();
    }
}

TEST(SystemMouse, ButtonsAreSummedWithEightBitWrapAround) {
    RecordingGame game;
    System system(&game);
    using platform::MouseButton;
    // Left counts 1, Middle 10 and Right 100, and the game gets the running sum after each change:
    // 1, then 1 + 100 = 101, then 111.
    system.handleEvent(button(MouseButton::Left, true));
    system.handleEvent(button(MouseButton::Right, true));
    system.handleEvent(button(MouseButton::Middle, true));
    // A release reports its own position 7,8, not the position of the press.
    system.handleEvent(button(MouseButton::Right, false, 7, 8));
    system.handleEvent(button(MouseButton::Left, false));
    system.handleEvent(button(MouseButton::Middle, false));
    // Taking Left away from 0 gives -1, which wraps to 255 in eight bits.
    system.handleEvent(button(MouseButton::Left, false));  // a release without a press
    EXPECT_EQ(game.calls, (std::vector<std::string>{"button 1 at 5,6", "button 101 at 5,6", "button 111 at 5,6",
                                                    "button 11 at 7,8", "button 10 at 5,6", "button 0 at 5,6",
                                                    "button 255 at 5,6"}));
}

TEST(SystemMouse, MovesCarryDeltasFromTheLastPositionAndWheelIsASign) {
    RecordingGame game;
    System system(&game);
    Event move = simple(Type::MouseMove);
    move.x = 10;
    move.y = 20;
    // The first move is measured from 0,0, so its delta equals its position, 10,20.
    system.handleEvent(move);
    system.handleEvent(button(platform::MouseButton::Left, true, 15, 18));
    // The button event also moved the last position to 15,18, so this move's delta is 12 - 15 = -3
    // and 25 - 18 = 7.
    move.x = 12;
    move.y = 25;
    system.handleEvent(move);
    Event wheel = simple(Type::Wheel);
    // Only the sign of the wheel delta reaches the game: -3 becomes -1 and 2 becomes 1.
    for (int delta : {-3, 1, 2, -1}) {
        wheel.wheel = delta;
        system.handleEvent(wheel);
    }
    EXPECT_EQ(game.calls, (std::vector<std::string>{"move 10,20 d 10,20", "button 1 at 15,18", "move 12,25 d -3,7",
                                                    "wheel -1", "wheel 1", "wheel 1", "wheel -1"}));
}

TEST(SystemWindow, ResizeCloseAndFocus) {
    testsupport::LogCapture capture;
    RecordingGame game;
    System system(&game);
    Event size = simple(Type::Resize);
    size.width = 640;
    // A zero height is passed on to the game and stored as it is.
    size.height = 0;
    system.handleEvent(size);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"resize 640x0"}));
    EXPECT_EQ(system.windowWidth, 640);
    EXPECT_EQ(system.windowHeight, 0);
    EXPECT_TRUE(capture.contains("DEBUG : system : reshape: 640 x 0\n"));

    Event focus = simple(Type::Focus);
    focus.active = true;
    // A gain and a loss of focus each log one debug line; the test only checks that both lines
    // appear.
    system.handleEvent(focus);
    focus.active = false;
    system.handleEvent(focus);
    EXPECT_TRUE(capture.contains("DEBUG : system : task dnu\n"));
    EXPECT_TRUE(capture.contains("DEBUG : system : task von\n"));

    EXPECT_FALSE(system.quitRequested());
    // Close asks to quit directly, without any key.
    system.handleEvent(simple(Type::Close));
    EXPECT_TRUE(system.quitRequested());
}

TEST(SystemWindow, F11SwitchesFullScreenAndTheNewSizeArrivesAsAResize) {
    testsupport::LogCapture capture;
    platform::Window window;
    platform::WindowConfig config;
    config.title = "quops full screen test";
    config.width = 320;
    config.height = 240;
    ASSERT_TRUE(window.create(config)) << window.errorText();
    window.show();
    RecordingGame game;
    // Given the window, the system can switch that window in and out of full screen on F11.
    System system(&game, &window);
    ASSERT_FALSE(window.isFullscreen());

    system.handleEvent(keyDown(VirtualKey::F11, scanF11));
    system.handleEvent(keyUp(scanF11));
    EXPECT_TRUE(window.isFullscreen());
    EXPECT_TRUE(capture.contains("INFO : system : Entering full screen.\n"));
    // The desktop's size reaches the game through the ordinary resize path.
    platform::Event event;
    bool resized = false;
    // Pumps the window's queue for up to 200 x 5 ms = 1 s, until the system has handled a Resize.
    for (int i = 0; i < 200 && !resized; ++i) {
        while (window.pollEvent(event)) {
            system.handleEvent(event);
            resized = resized || event.type == Type::Resize;
        }
        if (!resized) platform::sleepMs(5);
    }
    EXPECT_TRUE(resized);
    // Only "larger than the 320 x 240 window" is checked, because the desktop size differs between
    // machines.
    EXPECT_GT(system.windowWidth, 320);  // the desktop's size
    EXPECT_GT(system.windowHeight, 240);

    system.handleEvent(keyDown(VirtualKey::F11, scanF11));
    system.handleEvent(keyUp(scanF11));
    EXPECT_FALSE(window.isFullscreen());
    EXPECT_TRUE(capture.contains("INFO : system : Leaving full screen.\n"));
    // F11 is the system's own key.
    for (const std::string& call : game.calls) EXPECT_EQ(call.rfind("down", 0), std::string::npos) << call;
    window.destroy();
}

TEST(SystemFrames, ElapsedTimeIsWholeMillisecondsAndNeverBelowOne) {
    System system;
    // Counter ticks per millisecond; the counter values below are written in these units.
    const std::int64_t perMs = platform::counterFrequency() / 1000;
    system.previousFrame = 1000 * perMs;
    // Elapsed time is measured from the counter passed to the previous call, cut to whole
    // milliseconds and raised to at least 1: 0 ms and 0.5 ms both give 1, and 25.5 ms gives 25.
    EXPECT_EQ(system.frameElapsed(1000 * perMs), 1);            // same counter value
    EXPECT_EQ(system.frameElapsed(1000 * perMs + perMs / 2), 1);  // within one millisecond
    EXPECT_EQ(system.frameElapsed(1025 * perMs + perMs / 2), 25);
    // 3000 rather than 3025 shows that the previous call moved the reference point to 1025.5 ms.
    EXPECT_EQ(system.frameElapsed(1025 * perMs + perMs / 2 + 3000 * perMs), 3000);
}

TEST(SystemQuit, TheGamesQuitRequestEndsTheLoopWithItsExitCode) {
    RecordingGame game;
    System system(&game);
    EXPECT_FALSE(system.quitRequested());
    // quitRequested and exitCode read the game's state on each call, so a later change to quitCode
    // is seen at once.
    game.quitCode = 1;
    EXPECT_TRUE(system.quitRequested());
    EXPECT_EQ(system.exitCode(), 1);
    // A quit the system posted itself keeps its own code.
    RecordingGame other;
    System closed(&other);
    closed.handleEvent(simple(Type::Close));
    other.quitCode = 3;
    // A quit from Close records code 0 first, and the game's later code 3 does not replace it.
    EXPECT_EQ(closed.exitCode(), 0);
}

// ---- the frame loop --------------------------------------------------------

namespace {

// Plays the machine for the frame loop: queued events, a clock the test
// sets, and a record of sleeps and presented frames.
class ScriptedHost : public LoopHost {
public:
    // Removes and returns the oldest queued event; it returns false once the queue is empty, which
    // is when the pass moves on to the frame step.
    bool pollEvent(Event& event) override {
        if (events.empty()) return false;
        event = events.front();
        events.erase(events.begin());
        return true;
    }
    // The counter is whatever the test set, so the elapsed times in the expectations are exact.
    std::int64_t counter() override { return now; }
    void sleepMs(int ms) override { calls.push_back("sleep " + std::to_string(ms)); }
    void presentFrame(bool screenshot) override { calls.push_back(screenshot ? "present+shot" : "present"); }

    std::vector<Event> events;
    std::int64_t now = 0;
    std::vector<std::string> calls;
};

// Ticks per millisecond, used to set host.now in milliseconds.
const std::int64_t perMs = platform::counterFrequency() / 1000;

} // namespace

TEST(SystemFrameLoop, APassWithAnEventNeitherSleepsNorDraws) {
    RecordingGame game;
    System system(&game);
    ScriptedHost host;
    host.events = {keyDown(VirtualKey::Other, scanA), character('a', scanA)};
    // Each pass handles one queued event and returns false without drawing, so two events need two
    // passes.
    EXPECT_FALSE(system.runPass(host));
    EXPECT_FALSE(system.runPass(host));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(game.calls, (std::vector<std::string>{"down 65"}));
    // With the queue empty, full power mode draws and then sleeps.
    host.now = 5 * perMs;
    // With nothing queued the pass draws: update gets 5 ms, measured from a counter value of 0,
    // then render, then present and a 10 ms sleep.
    EXPECT_TRUE(system.runPass(host));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"present", "sleep 10"}));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"down 65", "update 5", "render"}));
}

TEST(SystemFrameLoop, TimedModeDrawsOnlyOnATick) {
    RecordingGame game;
    System system(&game);
    system.fullPowerMode = false;
    system.frameDue = false;
    ScriptedHost host;
    // With full power off and no frame due, each pass only sleeps 10 ms and returns false.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(system.runPass(host));
    EXPECT_TRUE(game.calls.empty());
    EXPECT_EQ(host.calls, (std::vector<std::string>(3, "sleep 10")));

    system.frameDue = true;  // what the timer's tick does
    host.now = 40 * perMs;
    // Drawing takes the frameDue flag, so the next pass has nothing to draw.
    EXPECT_TRUE(system.runPass(host));
    EXPECT_FALSE(system.runPass(host)) << "one tick, one frame";
    // update 40 is the 40 ms since counter value 0.
    EXPECT_EQ(game.calls, (std::vector<std::string>{"update 40", "render"}));
}

// The game gets the true elapsed whole milliseconds, at least 1, unless a
// fixed step is asked for; an F12 screenshot goes with the next frame.
TEST(SystemFrameLoop, UpdateGetsTheRealElapsedTime) {
    RecordingGame game;
    System system(&game);
    ScriptedHost host;
    host.now = 1000 * perMs;
    // Sets previousFrame to the host counter, so each update reports exactly one step.
    system.previousFrame = host.now;
    // Steps of 33.5 ms, a third of a millisecond, zero and 250 ms give updates of 33, 1, 1 and
    // 250: the times are cut to whole milliseconds and then raised to at least 1.
    const std::int64_t steps[] = {33 * perMs + perMs / 2, perMs / 3, 0, 250 * perMs};
    for (const std::int64_t step : steps) {
        host.now += step;
        ASSERT_TRUE(system.runPass(host));
    }
    EXPECT_EQ(game.calls, (std::vector<std::string>{"update 33", "render", "update 1", "render", "update 1", "render",
                                                    "update 250", "render"}));
    game.calls.clear();
    host.events = {keyDown(VirtualKey::F12, 69), keyUp(69)};
    host.calls.clear();
    // The second argument asks for a fixed 16 ms step; the loop keeps running passes until one
    // draws, and the passes before it use up the F12 events.
    while (!system.runPass(host, 16)) {
    }
    // The screenshot key is the system's: the game never sees it.
    EXPECT_EQ(game.calls, (std::vector<std::string>{"update 16", "render"}));
    // The screenshot goes out with the present of the frame after the key, which is recorded as
    // present+shot.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"present+shot", "sleep 10"}));
}

TEST(SystemFrameLoop, TheLoopEndsAtTheFrameLimitOrTheGamesQuitAndReportsTheTiming) {
    testsupport::LogCapture capture;
    {
        RecordingGame game;
        System system(&game);
        ScriptedHost host;
        // runLoop returns the number of frames drawn; with a limit of 3 it stops after three, and
        // the exit code stays 0.
        EXPECT_EQ(system.runLoop(host, 16, 3), 3);
        EXPECT_EQ(system.exitCode(), 0);
        EXPECT_TRUE(capture.contains("INFO : system : Frame timing: 3 frames, "));
    }
    {
        RecordingGame game;
        System system(&game);
        ScriptedHost host;
        host.events = {simple(Type::Close)};
        EXPECT_EQ(system.runLoop(host), 0) << "the close comes before any frame";
        game.quitCode = 1;
        System quitting(&game);
        // The game already asks to quit, so this loop also ends before any frame: it returns 0 and
        // exitCode gives the game's 1.
        EXPECT_EQ(quitting.runLoop(host), 0);
        EXPECT_EQ(quitting.exitCode(), 1);
    }
}
