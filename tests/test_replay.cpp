// Record and replay: the replay file's reader and writer, the session that
// records and feeds events, and whole runs of the game recorded with real X
// input and replayed.

#include "assets/Image.h"
#include "support/Process.h"
#include "support/TestUtil.h"
#include "system/Replay.h"
#include "system/ReplaySession.h"
#include "platform/Clock.h"
#include "system/LoopHost.h"
#include "system/System.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::Event;
using platform::MouseButton;
using platform::VirtualKey;
using Type = platform::Event::Type;

namespace {

// Every helper starts from a default Event and sets only the type, so each built event carries
// just the fields its kind needs and the rest keep their default values.
Event make(Type type) {
    Event e;
    e.type = type;
    return e;
}
// Builds a key event; the virtual key and the scan code are set independently, so a test can pair
// VirtualKey::Other with any scan code.
Event key(Type type, VirtualKey k, int scan) {
    Event e = make(type);
    e.key = k;
    e.scanCode = scan;
    return e;
}
// Builds a Character event; the scan code travels with the character so it can be matched to the
// key press that produced it.
Event character(int c, int scan) {
    Event e = make(Type::Character);
    e.character = c;
    e.scanCode = scan;
    return e;
}
// Builds a mouse event with a position; the button defaults to Left, which move events also carry,
// so MouseMove events compare equal only when their button field matches too.
Event mouse(Type type, int x, int y, MouseButton b = MouseButton::Left) {
    Event e = make(type);
    e.x = x;
    e.y = y;
    e.button = b;
    return e;
}
Event wheel(int delta) {
    Event e = make(Type::Wheel);
    e.wheel = delta;
    return e;
}
// Builds a window-size event; the round-trip test uses it with the range ends 0 and 65535.
Event resize(int w, int h) {
    Event e = make(Type::Resize);
    e.width = w;
    e.height = h;
    return e;
}
Event focus(bool active) {
    Event e = make(Type::Focus);
    e.active = active;
    return e;
}

// Every field an event of its type carries, for comparing events.
std::string describe(const Event& e) {
    // Comparing these strings instead of the events lets a failing EXPECT_EQ print every field of
    // both events, with the enums cast to int so they stream as numbers.
    std::ostringstream s;
    s << static_cast<int>(e.type) << " key " << static_cast<int>(e.key) << " scan " << e.scanCode << " char "
      << e.character << " at " << e.x << "," << e.y << " button " << static_cast<int>(e.button) << " wheel " << e.wheel
      << " size " << e.width << "x" << e.height << " active " << e.active;
    return s.str();
}

const std::string header = std::string("quops-replay 1\ngame ") + Replay::gameVersionText +
                           "\nseed 7\nstep 16\nlevel 1\nwindow 800 600\n";

} // namespace

TEST(ReplayFile, EveryEventKindSurvivesTheRoundTrip) {
    Replay r;
    // The largest 32-bit unsigned seed, to show the seed is written and read without narrowing.
    r.seed = 4294967295u;
    r.step = 33;
    r.stepChosenByRecorder = true;
    r.level = 12;
    r.windowWidth = 1280;
    r.windowHeight = 720;
    r.fullscreen = true;
    // Values sit at the ends of the accepted ranges: scan code 511 and characters 32 and 126 are
    // accepted, while 512, 31 and 127 are refused in the broken-file test; the mouse position uses
    // INT_MIN and INT_MAX.
    const std::vector<Event> events = {
        key(Type::KeyDown, VirtualKey::F5, 62),   key(Type::KeyDown, VirtualKey::Keypad9, 511),
        key(Type::KeyDown, VirtualKey::Other, 0), key(Type::KeyUp, VirtualKey::Other, 62),
        character(32, 44),                        character(126, 53),
        mouse(Type::MouseMove, INT_MIN, INT_MAX), mouse(Type::ButtonDown, 5, 6, MouseButton::Middle),
        mouse(Type::ButtonUp, 7, -8, MouseButton::Right), wheel(-3),
        wheel(INT_MAX),                           resize(0, 65535),
        make(Type::Close),                        focus(true),
        focus(false),
    };
    int frame = 0;
    // frame++ / 2 puts two events on each frame: the 15 events land on frames 0,0,1,1,…,7, and
    // frame ends at 15, so the end frame lies beyond the last event's frame.
    for (const Event& e : events) r.entries.push_back({frame++ / 2, e});
    r.endFrame = frame;

    const std::string text = r.text();
    Replay back;
    int line = -1;
    std::string reason;
    // On failure the message names the parser's line and reason and dumps the whole text, so a
    // writer/reader mismatch can be read off directly.
    ASSERT_TRUE(back.parse(text, line, reason)) << "line " << line << ": " << reason << "\n" << text;
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.step, 33);
    EXPECT_EQ(back.level, 12);
    EXPECT_EQ(back.windowWidth, 1280);
    EXPECT_EQ(back.windowHeight, 720);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_EQ(back.gameVersion, Replay::gameVersionText);
    EXPECT_EQ(back.endFrame, r.endFrame);
    ASSERT_EQ(back.entries.size(), r.entries.size());
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        EXPECT_EQ(back.entries[i].frame, r.entries[i].frame) << i;
        // The index is not printed here; the text is, so the differing line can be found in the
        // dump.
        EXPECT_EQ(describe(back.entries[i].event), describe(r.entries[i].event)) << text;
    }
    // The recorder's note on the step is a comment: writing it again gives the same file.
    EXPECT_NE(text.find("# --fixed-step was not given"), std::string::npos);
    // Set before writing again so the recorder's note comes back in the new text and the two texts
    // can be compared whole.
    back.stepChosenByRecorder = true;
    EXPECT_EQ(back.text(), text);
}

TEST(ReplayFile, CommentsBlankLinesAndWindowsLineEndsAreAccepted) {
    // Mixes every tolerated irregularity in one file: a leading comment, CRLF line ends, blank
    // lines, an indented trailing comment, a tab and runs of spaces between fields.
    const std::string text = "# recorded by hand\r\n\r\n" + header + "  # header done\n\n3\tkeyup   4\r\nend 3\n";
    Replay r;
    int line = 0;
    std::string reason;
    ASSERT_TRUE(r.parse(text, line, reason)) << line << ": " << reason;
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].frame, 3);
    EXPECT_EQ(r.entries[0].event.type, Type::KeyUp);
    EXPECT_EQ(r.entries[0].event.scanCode, 4);
    // The seed comes from the shared header, showing the header still parses after the leading
    // comment and blank lines.
    EXPECT_EQ(r.seed, 7u);
}

TEST(ReplayFile, BrokenFilesAreRefusedNamingTheLine) {
    const std::string h = header;  // lines 1 to 6
    // Each case pairs a broken text with the line the parser must blame and a substring of its
    // reason.
    const struct {
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"", 1, "empty file"},
        {"# only a comment\n", 2, "empty file"},
        {"P6 800 600\n", 1, "not a replay file"},
        {"quops-replay 2\n" + h.substr(h.find('\n') + 1) + "end 0\n", 1, "format version 2, this game reads version 1"},
        {"quops-replay\n", 1, "missing format version"},
        {"quops-replay 1\ngame 0.0.3.9999\n", 2, "recorded by game version 0.0.3.9999"},
        {"quops-replay 1\nseed 1\nstep 16\nlevel 1\nwindow 800 600\n0 close\nend 0\n", 6, "missing 'game' line"},
        {"quops-replay 1\nseed 1\nseed 2\n", 3, "a second 'seed' line"},
        {h + "0 close\nlevel 2\nend 0\n", 8, "'level' after the first event"},
        {h + "colour red\n", 7, "unknown line 'colour'"},
        {h + "4 jump 1 2\nend 4\n", 7, "unknown event kind 'jump'"},
        {h + "4 keydown F13 70\nend 4\n", 7, "unknown key name 'F13'"},
        {h + "4 buttondown thumb 1 2\nend 4\n", 7, "unknown mouse button 'thumb'"},
        {h + "4 keyup 512\nend 4\n", 7, "scan code 512 is out of range"},
        {h + "4 char 31 4\nend 4\n", 7, "character 31 is out of range"},
        {h + "4 char 127 4\nend 4\n", 7, "character 127 is out of range"},
        {h + "4 resize -1 600\nend 4\n", 7, "width -1 is out of range"},
        {h + "4 focus 2\nend 4\n", 7, "focus flag 2 is out of range"},
        {h + "4 move 1 99999999999\nend 4\n", 7, "y 99999999999 is out of range"},
        {h + "4 move 1 2x\nend 4\n", 7, "y '2x' is not a whole number"},
        {h + "4 move 1\nend 4\n", 7, "missing y"},
        {h + "4 close now\nend 4\n", 7, "unexpected 'now'"},
        {h + "4\nend 4\n", 7, "missing event kind"},
        {h + "5 close\n4 close\nend 5\n", 8, "frame 4 goes backwards (after frame 5)"},
        {h + "5 close\nend 4\n", 8, "frame 4 goes backwards"},
        {h + "-1 close\nend 4\n", 7, "frame -1 is out of range"},
        {h + "5 close\n", 8, "no end line (the file is truncated)"},
        {h + "5 move 100 2", 7, "no line end (the file is truncated)"},
        {h + "end 5\n6 close\n", 8, "a line after the end line"},
        {h + "end 5 6\n", 7, "unexpected '6'"},
        {h + "5 move 1 " + std::string(300, '2') + "\nend 5\n", 7, "longer than 200 characters"},
        {h + std::string("5 cl\0se\nend 5\n", 14), 7, "unexpected byte 0x00"},
        {"quops-replay 1\nstep 0\n", 2, "step 0 is out of range (1 to 10000)"},
        {"quops-replay 1\nseed 4294967296\n", 2, "seed 4294967296 is out of range"},
        {"quops-replay 1\nlevel 1000\n", 2, "level 1000 is out of range"},
        {"quops-replay 1\nwindow 800 600 tiny\n", 2, "unknown window flag 'tiny'"},
        {"quops-replay 1\nwindow 0 600\n", 2, "window width 0 is out of range"},
    };
    // Every case parses into a fresh Replay, so no state from an earlier case can hide a failure.
    for (const auto& c : cases) {
        Replay r;
        int line = 0;
        std::string reason;
        EXPECT_FALSE(r.parse(c.text, line, reason)) << c.text;
        // Cases fix the numbering rules: an empty or comment-only file is blamed on the line after
        // its last, a missing end line on the line after the last event, a missing line end on the
        // unfinished line itself, and a missing 'game' line on the first event line.
        EXPECT_EQ(line, c.line) << c.reason << " / " << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << "expected '" << c.reason << "', got '" << reason << "'";
        // A refused file must leave no events behind, so a caller never works with half a replay.
        EXPECT_TRUE(r.entries.empty());
    }
}

TEST(ReplayFile, LoadNamesTheFileAndTheLine) {
    testsupport::TempDir dir;
    const std::string path = dir.file("bad.replay");
    testsupport::writeText(path, header + "2 close\n1 close\nend 2\n");
    Replay r;
    std::string error;
    EXPECT_FALSE(r.load(path, error));
    // load wraps the parser's reason as "replay PATH line N: REASON".
    EXPECT_EQ(error, "replay " + path + " line 8: frame 1 goes backwards (after frame 2)");

    const std::string missing = dir.file("none.replay");
    EXPECT_FALSE(r.load(missing, error));
    EXPECT_EQ(error, "replay " + missing + " line 0: the file cannot be opened");

    // Larger than any recording: refused without being read to its end.
    const std::string huge = dir.file("huge.replay");
    {
        std::ofstream out(huge, std::ios::binary);
        const std::string block(1 << 20, '#');
        // Writes one 1 MiB block more than the limit's whole number of MiB, so the file is always
        // larger than Replay::maxFileBytes whatever its value; the blocks are all '#', which would
        // parse as comment text.
        for (std::size_t i = 0; i <= Replay::maxFileBytes >> 20; ++i) out << block;
    }
    EXPECT_FALSE(r.load(huge, error));
    EXPECT_NE(error.find("line 1: the file is larger than"), std::string::npos) << error;
}

namespace {

// Records every call the system module makes into the game, each with the
// number of updates before it.
class FrameRecordingGame : public iGameController {
public:
    // Only the calls that carry input or time are recorded; rendering and start-up calls are
    // ignored.
    void devMode(bool) override {}
    bool init() override { return true; }
    // Counting updates gives each later call the number of the frame it arrived in, which is how
    // the expected list groups calls by frame.
    void update(int ms) override {
        add("update " + std::to_string(ms));
        ++updates;
    }
    void render() override {}
    void resize(int w, int h) override { add("resize " + std::to_string(w) + "x" + std::to_string(h)); }
    void keyDown(int c) override { add("down " + std::to_string(c)); }
    void keyUp(int c) override { add("up " + std::to_string(c)); }
    void mouseMove(int x, int y, int dx, int dy) override {
        add("move " + std::to_string(x) + "," + std::to_string(y) + " d " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void mouseButton(int b, int x, int y) override {
        add("button " + std::to_string(b) + " at " + std::to_string(x) + "," + std::to_string(y));
    }
    void mouseWheel(int d) override { add("wheel " + std::to_string(d)); }
    // The system reads this to choose how keys reach the game, so toggling consoleOpen in add
    // changes how later key presses are delivered.
    bool textInputActive() const override { return consoleOpen; }
    bool wantsEscape() const override { return false; }

    void add(const std::string& call) {
        // Each entry is "UPDATES: CALL", so two runs produce equal lists only when every call
        // arrives in the same frame and the same order.
        calls.push_back(std::to_string(updates) + ": " + call);
        // A backquote opens the console, which takes text as typed.
        if (call == "down 96") consoleOpen = !consoleOpen;
    }
    std::vector<std::string> calls;
    int updates = 0;
    bool consoleOpen = false;
};

// The machine under the frame loop: before each frame it delivers that
// frame's events from a script; the clock moves 5 ms per reading.
class ScriptedHost : public LoopHost {
public:
    // frames[i] holds the events delivered before the i-th presented frame; frames past the
    // script's end deliver nothing.
    explicit ScriptedHost(std::vector<std::vector<Event>> script) : frames(std::move(script)) {}
    bool pollEvent(Event& event) override {
        // The frame index is the number of frames presented so far, so the script advances only
        // when the loop presents a frame.
        const std::size_t frame = static_cast<std::size_t>(presented);
        if (frame >= frames.size() || next >= frames[frame].size()) return false;
        event = frames[frame][next++];
        return true;
    }
    // Each reading moves the clock forward by one two-hundredth of a second, which is 5 ms at any
    // counter frequency.
    std::int64_t counter() override { return ticks += platform::counterFrequency() / 200; }
    // Sleeping does nothing, so the loop runs as fast as the test can drive it while the clock
    // still advances through counter readings.
    void sleepMs(int) override {}
    void presentFrame(bool) override {
        // Presenting moves to the next frame's script and restarts at its first event.
        ++presented;
        next = 0;
    }
    std::vector<std::vector<Event>> frames;
    int presented = 0;
    std::size_t next = 0;
    std::int64_t ticks = 0;
};

constexpr int scanA = 4, scanBackquote = 53, scanF5 = 62, scanEsc = 41;

// What the window delivers before each frame of a short session: a resize,
// mouse moves and both buttons, the wheel, the console opened and typed in
// (case kept), F5 twice (the system's own key), and ESC, which ends the run.
std::vector<std::vector<Event>> session() {
    // Twelve frames are scripted, but ESC in frame 9 ends the loop, so frames 10 and 11 are never
    // reached.
    std::vector<std::vector<Event>> frames(12);
    // The focus event in frame 0 produces no game call; the expected list has only the resize and
    // the move for that frame.
    frames[0] = {resize(640, 480), focus(true), mouse(Type::MouseMove, 10, 20)};
    frames[2] = {mouse(Type::ButtonDown, 15, 18), mouse(Type::ButtonDown, 15, 18, MouseButton::Right),
                 mouse(Type::MouseMove, 12, 25)};
    frames[3] = {mouse(Type::ButtonUp, 12, 25), mouse(Type::ButtonUp, 12, 25, MouseButton::Right), wheel(-2)};
    frames[5] = {key(Type::KeyDown, VirtualKey::Other, scanBackquote), character('`', scanBackquote),
                 key(Type::KeyUp, VirtualKey::Other, scanBackquote),   key(Type::KeyDown, VirtualKey::Other, scanA),
                 character('g', scanA),                                key(Type::KeyUp, VirtualKey::Other, scanA)};
    // F5 pressed twice switches the system's mode and back, so the later frames run with the same
    // setting as before; neither press reaches the game.
    frames[6] = {key(Type::KeyDown, VirtualKey::F5, scanF5), key(Type::KeyUp, VirtualKey::F5, scanF5),
                 key(Type::KeyDown, VirtualKey::F5, scanF5), key(Type::KeyUp, VirtualKey::F5, scanF5)};
    frames[9] = {key(Type::KeyDown, VirtualKey::Escape, scanEsc), key(Type::KeyUp, VirtualKey::Escape, scanEsc),
                 mouse(Type::MouseMove, 1, 1)};  // after the quit: never handled
    return frames;
}

constexpr int step = 16;

} // namespace

// Records a scripted session into a file, then replays the file against different live input and
// checks the game sees the same calls frame by frame.
TEST(ReplaySession, RecordedEventsReachTheGameAsTheSameCallsInTheSameFrames) {
    testsupport::TempDir dir;
    const std::string path = dir.file("run.replay");
    FrameRecordingGame live;
    {
        ReplaySession recorder;
        Replay settings;
        settings.seed = 99;
        settings.step = step;
        std::string error;
        ASSERT_TRUE(recorder.startRecording(path, settings, error)) << error;
        System system(&live);
        system.setReplay(&recorder);
        ScriptedHost host(session());
        // ESC arrives before frame 9's update, so frames 0 to 8 ran and the loop reports 9.
        EXPECT_EQ(system.runLoop(host, step), 9);
        // The recorder's scope closes here so the file is complete before the player opens it.
        EXPECT_FALSE(recorder.recording()) << "the end line is written when the loop ends";
    }

    // Replaying: live input is ignored except the close request; the
    // recorded events are fed before each frame until the recorded end.
    FrameRecordingGame replayed;
    ReplaySession player;
    std::string error;
    ASSERT_TRUE(player.startPlaying(path, error)) << error << "\n" << testsupport::readText(path);
    EXPECT_EQ(player.replay().seed, 99u);
    EXPECT_EQ(player.replay().endFrame, 9);
    System system(&replayed);
    system.setReplay(&player);
    // Thirty frames of mouse, F1 and wheel input, enough to cover every replayed frame, which the
    // replay must ignore; if any of it got through, the call lists would differ.
    std::vector<std::vector<Event>> noise(30, {mouse(Type::MouseMove, 3, 3), key(Type::KeyDown, VirtualKey::F1, 58),
                                               key(Type::KeyUp, VirtualKey::F1, 58), wheel(4)});
    ScriptedHost host(noise);
    // The step comes from the file, so the replay advances time as the recording did.
    EXPECT_EQ(system.runLoop(host, player.replay().step), 9);
    EXPECT_EQ(replayed.calls, live.calls);
    // The run really went through the routing: button sums, deltas, the
    // console's text as typed, F5 and ESC kept from the game.
    const std::vector<std::string> expected = {
        "0: resize 640x480", "0: move 10,20 d 10,20", "0: update 16", "1: update 16", "2: button 1 at 15,18",
        "2: button 101 at 15,18", "2: move 12,25 d -3,7", "2: update 16", "3: button 100 at 12,25",
        "3: button 0 at 12,25", "3: wheel -1", "3: update 16", "4: update 16", "5: down 96", "5: up 96",
        "5: down 103", "5: up 71", "5: update 16", "6: update 16", "7: update 16", "8: update 16"};
    // Shows the system's routing: right-button down and up arrive as 101 and 100, the move after
    // the button-down gives the delta -3,7 from 15,18, wheel -2 arrives as -1, and in frame 5 the
    // console being open gives down 103 but up 71.
    EXPECT_EQ(live.calls, expected);

    // A close request from the window still ends a replay at once.
    FrameRecordingGame closed;
    ReplaySession again;
    ASSERT_TRUE(again.startPlaying(path, error)) << error;
    System closing(&closed);
    closing.setReplay(&again);
    std::vector<std::vector<Event>> closeAfterTwo(3);
    closeAfterTwo[2] = {make(Type::Close)};
    // Only frame 2 has a script, a close request, and no recorded event ends the run before it.
    ScriptedHost closer(closeAfterTwo);
    // Two frames ran before the close was handled, well short of the recorded end at 9.
    EXPECT_EQ(closing.runLoop(closer, step), 2);
    EXPECT_TRUE(closing.quitRequested());
}

TEST(ReplaySession, ARunThatStopsWithoutItsEndLineIsRefusedAsTruncated) {
    testsupport::TempDir dir;
    const std::string path = dir.file("cut.replay");
    std::string error;
    {
        ReplaySession recorder;
        // A default Replay is enough to start recording; only the two events and the missing end
        // line matter here.
        ASSERT_TRUE(recorder.startRecording(path, Replay{}, error)) << error;
        recorder.record(0, focus(true));
        recorder.record(3, wheel(1));
        // No finish(): the process ended abnormally.
    }
    ReplaySession player;
    EXPECT_FALSE(player.startPlaying(path, error));
    // The truncation is blamed on the line after the last written one, as the parser does for any
    // file without an end line.
    EXPECT_NE(error.find("line 9: no end line (the file is truncated)"), std::string::npos) << error;

    ReplaySession unwritable;
    // A path under folders that do not exist makes opening the file fail at the start, before any
    // event is recorded.
    EXPECT_FALSE(unwritable.startRecording((dir.path() / "no" / "such" / "folder.replay").string(), Replay{}, error));
    EXPECT_NE(error.find("cannot write the record file"), std::string::npos) << error;
}

namespace {

// Upper limit for each child run of the game; a run still going then is reported as timed out.
constexpr int timeoutSeconds = 120;

// The log lines two runs of the same input share: without the start-up and frame timing,
// the screenshot's path and the recorder's and player's own lines.
std::vector<std::string> comparableLines(const std::string& log) {
    // Lines are kept in order, so the comparison also catches a change in the order of events.
    std::vector<std::string> kept;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(" : replay : ") == std::string::npos && line.find("Frame timing: ") == std::string::npos &&
            line.find("Start-up: ") == std::string::npos &&
            line.find("Screenshot saved to ") == std::string::npos)
            kept.push_back(line);
    return kept;
}

// The frame-rate meter in the top-right corner shows frames per second of
// wall time, which no replay repeats; bitmap rows run bottom-up.
bool inFrameRateMeter(int x, int y, int width, int height) { return x >= width - 90 && y >= height - 70; }

// Each test gets its own game data folder in dir and a separate working folder in scratch, so the
// log in dir belongs to that test's runs only.
class RecordedRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The game needs an X display even for headless replays; the assertion stops the test with
        // a hint instead of a failing launch.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the replay tests under a display (xvfb-run)";
        testsupport::makeGameFolder(dir.path());
    }
    std::string log() const { return testsupport::readText(dir.path() / "quops-log.txt"); }
    testsupport::ProcessResult run(std::vector<std::string> args) {
        // Puts the executable first, then no dialogs and the test's data folder, ahead of the
        // caller's arguments.
        args.insert(args.begin(), {QUOPS_EXE, "--no-dialogs", "--datadir", dir.path().string()});
        return testsupport::runProcess(args, scratch.path(), timeoutSeconds);
    }
    testsupport::TempDir dir;
    testsupport::TempDir scratch;
};

} // namespace

TEST_F(RecordedRun, RealInputReplaysToTheSameLogAndTheSamePicture) {
    ASSERT_TRUE(testsupport::hasTool("xdotool")) << "install the package xdotool";
    const fs::path file = scratch.path() / "run.replay";
    const fs::path recordedShot = scratch.path() / "recorded.bmp";
    const fs::path replayedShot = scratch.path() / "replayed.bmp";

    // The first start writes the model caches, which later starts read: both
    // compared runs start with the caches there.
    const testsupport::ProcessResult warm = run({"--frames", "1"});
    // A failed warm-up would make both compared runs fail in the same way, so it is checked first.
    ASSERT_EQ(warm.exitCode, 0) << warm.err;

    // Record: the mouse moves and clicks both buttons, the wheel turns, a
    // letter is typed, F5 switches to timed frames and back, ESC ends the run.
    testsupport::TempDir out;
    // Started without waiting, because the input has to be sent to the window while the game is
    // running.
    const auto game = testsupport::startProcess({QUOPS_EXE, "--no-dialogs", "--datadir", dir.path().string(),
                                                 "--record", file.string(), "--seed", "3", "--screenshot",
                                                 recordedShot.string()},
                                                scratch.path(), out.path());
    // An xdotool script: %1 names the game's window, the sleeps give the game time to handle each
    // step, and X button 5 is a wheel step, which the file records as wheel -1.
    const int sent = testsupport::sendToGameWindow(game.pid,
                                                   "sleep 1 mousemove --window %1 300 300 sleep 0.3 "
                                                   "mousemove --window %1 350 320 click 1 sleep 0.3 click 3 sleep 0.3 "
                                                   "click 5 sleep 0.3 key a sleep 0.3 key F5 sleep 0.5 key F5 "
                                                   "sleep 0.3 key Escape");
    const testsupport::ProcessResult recorded = testsupport::waitProcess(game, timeoutSeconds);
    // Checked only after the wait, so a failed send still lets the game be waited for and reaped.
    EXPECT_EQ(sent, 0) << "xdotool could not reach the window";
    ASSERT_FALSE(recorded.timedOut) << "ESC did not end the recorded run";
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string recordedLog = log();
    const std::string text = testsupport::readText(file);
    EXPECT_NE(text.find("# --fixed-step was not given"), std::string::npos) << text;
    // Without --fixed-step the recorder chose the step, writes 16 and adds its note as a comment.
    EXPECT_NE(text.find("\nstep 16\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nseed 3\n"), std::string::npos) << text;
    for (const char* event : {" buttondown left 350 320\n", " buttondown right 350 320\n", " wheel -1\n",
                              " char 97 ", " keydown F5 ", " keydown Escape "})
        EXPECT_NE(text.find(event), std::string::npos) << event << " not recorded:\n" << text;
    Replay parsed;
    std::string error;
    ASSERT_TRUE(parsed.load(file.string(), error)) << error;
    // A run with about 3 seconds of scripted input must span more than 10 frames; fewer would mean
    // the recording ended early.
    EXPECT_GT(parsed.endFrame, 10);
    // This log line is expected after F5 was pressed, showing the key reached the game during
    // recording.
    EXPECT_NE(recordedLog.find("Leaving Full Power Mode."), std::string::npos);

    // Replay in the same folder: the window gets no input at all.
    const testsupport::ProcessResult replayed = run({"--replay", file.string(), "--screenshot", replayedShot.string()});
    ASSERT_FALSE(replayed.timedOut);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    const std::string replayedLog = log();
    // The player reports every event used, showing the run did not stop early.
    EXPECT_NE(replayedLog.find("Replay of '" + file.string() + "' ended after " + std::to_string(parsed.endFrame) +
                               " frames with " + std::to_string(parsed.entries.size()) + " of " +
                               std::to_string(parsed.entries.size()) + " events"),
              std::string::npos)
        << replayedLog;
    const std::vector<std::string> before = comparableLines(recordedLog), after = comparableLines(replayedLog);
    // A log this long shows the comparison covered a real run and not just start-up.
    EXPECT_GT(before.size(), 100u);
    EXPECT_EQ(before, after);

    Image a, b;
    ASSERT_TRUE(a.load(recordedShot.string().c_str()));
    ASSERT_TRUE(b.load(replayedShot.string().c_str()));
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int differing = 0, coloured = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t* p = a.at(x, y);
            const std::uint8_t* q = b.at(x, y);
            // Pixels in the meter are skipped before either count, so they count neither as
            // coloured nor as differing.
            if (inFrameRateMeter(x, y, a.width, a.height)) continue;
            // Only the recorded picture is tested for colour; equal pictures make the replayed one
            // the same.
            if (p[0] + p[1] + p[2] > 0) ++coloured;
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differing;
        }
    EXPECT_EQ(differing, 0) << "the replayed run's last frame differs outside the frame-rate meter";
    EXPECT_GT(coloured, 1000) << "the last frame is black: the comparison shows nothing";
}

TEST_F(RecordedRun, BadReplayFilesAndCommandLinesAreRefusedBeforeTheWindowOpens) {
    const fs::path bad = scratch.path() / "bad.replay";
    testsupport::writeText(bad.string(), header + "3 close\n2 close\nend 3\n");
    const fs::path cut = scratch.path() / "cut.replay";
    // The last line stops without its newline, which the parser refuses as unfinished.
    testsupport::writeText(cut.string(), header + "3 move 10");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--replay", bad.string()}, "replay " + bad.string() + " line 8: frame 2 goes backwards (after frame 3)\n"},
        {{"--replay", cut.string()}, "replay " + cut.string() + " line 7: the last line has no line end"},
        {{"--replay", (scratch.path() / "none").string()}, "line 0: the file cannot be opened"},
        {{"--replay", bad.string(), "--seed", "4"}, "option --seed cannot be used with --replay"},
        {{"--replay", bad.string(), "--record", "x.replay"}, "--record and --replay cannot be used together"},
        {{"--record", (scratch.path() / "no" / "x.replay").string()}, "cannot write the record file"},
    };
    // Each case starts the game once; exit code 2 together with the message on stderr marks a
    // refusal at the command line.
    for (const auto& c : cases) {
        const testsupport::ProcessResult r = run(c.args);
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The log file is only created once the game starts, so its absence shows the refusal came
        // before the window opened.
        EXPECT_FALSE(fs::exists(dir.path() / "quops-log.txt")) << "the game started: " << c.message;
    }
}

namespace {

// The lines the game controller and the level wrote, in order.
std::string gameAndLevelLines(const std::string& log) {
    // Log lines are picked by their " : level : " or " : game : " tag, leaving out start-up,
    // timing and other modules' lines.
    std::string kept;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(" : level : ") != std::string::npos || line.find(" : game : ") != std::string::npos)
            kept += line + "\n";
    return kept;
}

} // namespace

// Recorded battles shipped with the tests: each NAME.replay plays headless
// and the game and the level write the lines kept in NAME.lines. A change
// of the game's behaviour shows here; when it is meant, record the run again
// with --record and keep its game and level lines.
TEST_F(RecordedRun, ShippedBattlesReplayToTheirGameAndLevelLines) {
    // Every .replay file in this folder is played; other files, including the .lines files, are
    // skipped.
    const fs::path folder = fs::path(QUOPS_TEST_DATA_DIR) / "replays";
    int played = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".replay") continue;
        SCOPED_TRACE(entry.path().filename().string());
        fs::path expectedFile = entry.path();
        expectedFile.replace_extension(".lines");
        const std::string expected = testsupport::readText(expectedFile);
        // A missing or empty .lines file fails at once, so a new recording cannot pass without its
        // expected lines.
        ASSERT_FALSE(expected.empty()) << "no " << expectedFile;
        // Removed before each battle so the log read afterwards holds only this battle's lines.
        fs::remove(dir.path() / "quops-log.txt");
        const testsupport::ProcessResult r = run({"--replay", entry.path().string()});
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(gameAndLevelLines(log()), expected);
        ++played;
    }
    // Fails if the folder holds no replay, which would otherwise pass without testing anything.
    EXPECT_GE(played, 1);
}
