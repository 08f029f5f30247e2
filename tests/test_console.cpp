/*
 * Drives the console through its public surface. The tests cover panel and ring sizes taken from
 * the window and fonts, printing into a ring of output rows, and the input line on row 0, which
 * ENTER splits into a command and up to four arguments. They also cover key handling, resizes that
 * keep the newest rows, the slide and blink clocks, life without row memory, and the drawn panel.
 * A Recorder acts as listener and reads the parsed words back through the console, so it needs the
 * console pointer before any ENTER.
 */
#include "game/Console.h"
#include "openGL/DrawUtils.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"
#include "utils/KeyCodes.h"

#include <string>
#include <vector>

namespace {

// Counts ENTER callbacks and copies the command and arguments 1 to argumentCount through a 64-byte
// buffer, so any word it records is at most 63 characters.
struct Recorder : iConsoleCommandListener {
    cConsole* console = nullptr;
    int calls = 0;
    std::string command;
    std::vector<std::string> arguments;
    void consoleCommand() override {
        ++calls;
        char buffer[64];
        console->getCommand(buffer, sizeof buffer);
        command = buffer;
        arguments.clear();
        for (int i = 1; i <= console->argumentCount(); ++i) {
            console->getArgument(buffer, sizeof buffer, i);
            arguments.emplace_back(buffer);
        }
    }
};

void type(cConsole& console, const std::string& text) {
    // The cast keeps characters above 127 from becoming negative key codes.
    for (const char c : text) console.keyDown(static_cast<unsigned char>(c));
}

// Rows come back padded with spaces to the line length, so comparisons strip the trailing ones.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The output rows from the newest back to the oldest.
std::vector<std::string> newestFirst(const cConsole& console) {
    std::vector<std::string> rows;
    // Row 0 is the input line and rows 1 to lineCount - 1 form the ring. The walk starts at
    // currentLine and wraps from 1 to the top, so with lineCount 5 and currentLine 2 it reads rows
    // 2, 1, 4, 3.
    int ring = console.currentLine;
    for (int k = 1; k < console.lineCount; ++k) {
        rows.push_back(trimmed(console.row(ring)));
        ring = ring - 1 < 1 ? console.lineCount - 1 : ring - 1;
    }
    return rows;
}

} // namespace

class ConsoleTest : public GLTest {
protected:
    Recorder recorder;
    std::unique_ptr<cConsole> make(int width = 800, int height = 600) {
        auto console = std::make_unique<cConsole>(&recorder, width, height);
        recorder.console = console.get();
        return console;
    }
};

// The panel is the window less 80 each way, at least 50. So 800 x 600 gives 720 x 520, 120 x 120
// gives 40 and so 50, and 1024 x 130 gives 944 x 50. It starts closed, one panel height above the
// top.
TEST_F(ConsoleTest, PanelAndRingFollowTheWindowAndTheFonts) {
    const struct {
        int width, height, panelWidth, panelHeight;
    } cases[] = {{800, 600, 720, 520}, {120, 120, 50, 50}, {1024, 130, 944, 50}, {10, 10, 50, 50}};
    for (const auto& c : cases) {
        auto console = make(c.width, c.height);
        EXPECT_EQ(console->panelWidth, c.panelWidth);
        EXPECT_EQ(console->panelHeight, c.panelHeight);
        EXPECT_EQ(console->x, 40);
        EXPECT_EQ(console->y, -c.panelHeight);
        EXPECT_EQ(console->state, cConsole::CLOSED);
        const int advance = console->inputFont.spacing + console->inputFont.metrics.averageCharWidth;
        // Characters per row and rows per panel both leave a 30-pixel margin, with floors of 1 and
        // 2.
        EXPECT_EQ(console->lineLength, std::max(1, (c.panelWidth - 30) / advance));
        const int step = console->textFont.metrics.ascent - 1;
        EXPECT_EQ(console->lineCount, std::max(2, (c.panelHeight - 30) / step));
        EXPECT_EQ(console->totalChars, console->lineCount * console->lineLength);
    }
    // Both fonts are the fixed Courier face at 10 points, the input one bold.
    auto console = make();
    EXPECT_TRUE(console->textFont.fixed);
    EXPECT_TRUE(console->inputFont.fixed);
    EXPECT_EQ(console->textFont.face, BitmapFont::COURIER_NEW);
    EXPECT_EQ(console->textFont.height, 10);
}

TEST_F(ConsoleTest, PrintStartsLinesWrapsAndOverwritesTheOldest) {
    auto console = make(400, 200);
    const int n = console->lineLength;
    console->print("a\nb");
    auto rows = newestFirst(*console);
    EXPECT_EQ(rows[0], "b");
    EXPECT_EQ(rows[1], "a");

    console->clear();
    // Exactly one row of x, so the three y start the next row.
    console->print((std::string(static_cast<std::size_t>(n), 'x') + "yyy").c_str());
    rows = newestFirst(*console);
    EXPECT_EQ(rows[0], "yyy") << "text longer than a line wraps";
    EXPECT_EQ(rows[1], std::string(static_cast<std::size_t>(n), 'x'));

    // One more line than the ring holds: the first line is gone.
    console->clear();
    // The ring holds lineCount - 1 output rows and each print opens a new line first, so ring + 1
    // prints push line0 out and leave line1 as the oldest.
    const int ring = console->lineCount - 1;
    for (int i = 0; i <= ring; ++i) console->print(("\nline" + std::to_string(i)).c_str());
    rows = newestFirst(*console);
    EXPECT_EQ(rows.front(), "line" + std::to_string(ring));
    EXPECT_EQ(rows.back(), "line1");

    console->print(nullptr);
    console->print("");
    EXPECT_EQ(newestFirst(*console).front(), "line" + std::to_string(ring));
}

// Runs of spaces separate words and leading spaces are skipped. A fifth argument is dropped, and
// an empty or blank line still reaches the listener with an empty command.
TEST_F(ConsoleTest, EnteredLinesSplitIntoACommandAndUpToFourArguments) {
    auto console = make();
    const struct {
        const char* typed;
        const char* command;
        std::vector<std::string> arguments;
    } cases[] = {
        {"level   3   x", "level", {"3", "x"}},
        {"   god 0", "god", {"0"}},
        {"foo a b c d e", "foo", {"a", "b", "c", "d"}},
        {"", "", {}},
        {"     ", "", {}},
        {"shadeModel FLAT", "shadeModel", {"FLAT"}},
    };
    for (const auto& c : cases) {
        type(*console, c.typed);
        const int before = recorder.calls;
        EXPECT_TRUE(console->keyDown(keys::ENTER));
        EXPECT_EQ(recorder.calls, before + 1) << c.typed;
        EXPECT_EQ(recorder.command, c.command) << c.typed;
        EXPECT_EQ(recorder.arguments, c.arguments) << c.typed;
        EXPECT_EQ(console->argumentCount(), static_cast<int>(c.arguments.size()));
        EXPECT_EQ(console->inputLength, 0);
        EXPECT_EQ(trimmed(console->row(0)), "") << "the input line is emptied";
    }
}

TEST_F(ConsoleTest, WordsAreCutToTheirBuffers) {
    // A 1600-wide window gives rows over 120 characters, so all 111 typed characters fit on the
    // input line.
    auto console = make(1600, 600);
    ASSERT_GT(console->lineLength, 120);
    type(*console, std::string(70, 'c') + " " + std::string(40, 'a'));
    console->keyDown(keys::ENTER);
    char buffer[128];
    console->getCommand(buffer, sizeof buffer);
    // The stored command keeps 63 characters and an argument keeps 31, whatever the caller's
    // buffer. A smaller buffer cuts further, to its size less one for the terminator.
    EXPECT_EQ(std::string(buffer), std::string(63, 'c'));
    console->getCommand(buffer, 20);
    EXPECT_EQ(std::string(buffer), std::string(19, 'c'));
    console->getArgument(buffer, sizeof buffer, 1);
    EXPECT_EQ(std::string(buffer), std::string(31, 'a'));
    console->getArgument(buffer, 10, 1);
    EXPECT_EQ(std::string(buffer), std::string(9, 'a'));
    // Index 0 returns the command. Indices below 0 or past the argument count give an empty
    // string.
    console->getArgument(buffer, sizeof buffer, 0);
    EXPECT_EQ(std::string(buffer), std::string(63, 'c'));
    for (const int index : {-1, 2, 5}) {
        console->getArgument(buffer, sizeof buffer, index);
        EXPECT_STREQ(buffer, "") << index;
    }
}

TEST_F(ConsoleTest, KeysEditTheInputLine) {
    auto console = make(400, 200);
    const int n = console->lineLength;
    type(*console, "ab");
    EXPECT_TRUE(console->keyDown(keys::BACKSPACE));
    EXPECT_EQ(trimmed(console->row(0)), "a");
    EXPECT_TRUE(console->keyDown(keys::BACKSPACE));
    EXPECT_TRUE(console->keyDown(keys::BACKSPACE)) << "backspace on an empty line is still used";
    EXPECT_EQ(console->inputLength, 0);

    // Not the console's: the toggles, function and cursor keys.
    for (const int code : {int('`'), int('~'), int(keys::F1), int(keys::F4), int(keys::TAB), int(keys::LEFT), 200})
        EXPECT_FALSE(console->keyDown(code)) << code;
    EXPECT_EQ(console->inputLength, 0);

    // A full line takes further keys into its last typed place.
    type(*console, std::string(static_cast<std::size_t>(n + 5), 'q'));
    // The input holds at most lineLength - 1 characters, and the rest of the q are dropped.
    EXPECT_EQ(console->inputLength, n - 1);
    EXPECT_TRUE(console->keyDown('Z'));
    // Z replaces the last q instead of being appended, so the row reads n - 2 q and then Z.
    EXPECT_EQ(console->row(0).substr(0, static_cast<std::size_t>(n - 1)),
              std::string(static_cast<std::size_t>(n - 2), 'q') + "Z");
}

TEST_F(ConsoleTest, ResizeKeepsTheNewestLinesAndTheInput) {
    auto console = make(800, 600);
    for (int i = 0; i < 40; ++i) console->print(("\nmessage " + std::to_string(i)).c_str());
    type(*console, "level 2");
    const auto before = newestFirst(*console);

    // The newest lineCount - 1 messages stay in order, the ring restarts with currentLine 1, and
    // the typed input is kept.
    console->resize(640, 200);  // fewer and shorter rows
    auto after = newestFirst(*console);
    ASSERT_EQ(static_cast<int>(after.size()), console->lineCount - 1);
    ASSERT_LT(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(console->currentLine, 1);
    EXPECT_EQ(trimmed(console->row(0)), "level 2");
    EXPECT_EQ(console->inputLength, 7);

    const std::size_t kept = after.size();
    // The taller panel has more rows than surviving lines, so the extra rows read blank after the
    // oldest kept one.
    console->resize(1000, 700);  // more rows than there are lines: blanks below
    after = newestFirst(*console);
    ASSERT_GT(after.size(), kept);
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], i < kept ? before[i] : "") << i;
    console->keyDown(keys::ENTER);
    EXPECT_EQ(recorder.command, "level");
}

// Typed input longer than a narrower row: the row keeps what the shortened
// input holds and nothing past it, so what shows is what ENTER hands on.
TEST_F(ConsoleTest, ShrinkingBelowTheTypedInputCutsTheRowAtTheInput) {
    auto console = make(800, 600);
    const std::string typed = "about " + std::string(40, 'x');
    type(*console, typed);
    console->resize(300, 600);  // some 20 characters a row
    // The input keeps lineLength - 1 typed characters, and the row shows them followed by one
    // space.
    const int kept = console->lineLength - 1;
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, static_cast<int>(typed.size()));
    EXPECT_EQ(console->inputLength, kept);
    EXPECT_EQ(console->row(0), typed.substr(0, static_cast<std::size_t>(kept)) + " ");
    type(*console, "y");  // a full row overwrites its last typed place
    EXPECT_EQ(console->row(0), typed.substr(0, static_cast<std::size_t>(kept - 1)) + "y ");
    console->keyDown(keys::ENTER);
    // Rejoins the command and first argument, because the cut may fall inside "about" or after its
    // space. Trimming the expected text covers a cut that ends on the space.
    EXPECT_EQ(recorder.command + (recorder.arguments.empty() ? "" : " " + recorder.arguments[0]),
              trimmed(typed.substr(0, static_cast<std::size_t>(kept - 1)) + "y"));
}

// The panel moves a pixel per millisecond of advance, and advance reports whether there is
// anything to draw.
TEST_F(ConsoleTest, SlidesAPixelPerMillisecondAndReversesMidway) {
    auto console = make(800, 600);
    EXPECT_FALSE(console->advance(16)) << "closed: nothing drawn";
    console->open();
    EXPECT_TRUE(console->isOpen());
    EXPECT_TRUE(console->advance(100));
    EXPECT_EQ(console->y, -520 + 100);
    EXPECT_EQ(console->state, cConsole::OPENING);
    // Closing mid-slide turns back from -420, so 50 ms later the panel is at -470.
    console->close();  // reverses from where it is
    EXPECT_TRUE(console->advance(50));
    EXPECT_EQ(console->y, -520 + 50);
    console->open();
    // A long step stops at the resting y of 40 and the state becomes OPEN.
    EXPECT_TRUE(console->advance(1000));
    EXPECT_EQ(console->y, 40);
    EXPECT_EQ(console->state, cConsole::OPEN);
    console->open();  // already open: nothing changes
    EXPECT_EQ(console->state, cConsole::OPEN);
    console->resize(800, 600);
    EXPECT_EQ(console->y, 40) << "an open console stays down through a resize";
    console->close();
    // From 40, 560 ms reaches -520 exactly. That frame still draws, and the next advance finds the
    // console closed.
    EXPECT_TRUE(console->advance(560));
    EXPECT_EQ(console->y, -520);
    EXPECT_FALSE(console->advance(1));
    EXPECT_EQ(console->state, cConsole::CLOSED);
    EXPECT_FALSE(console->isOpen());
}

// The blink clock adds up the advances, and the cursor shows while the total within each second is
// below 500. Totals 0, 499, 500, 999, 1000, 2000 and 2700 give on, on, off, off, on, on, off.
TEST_F(ConsoleTest, CursorBlinksOnceASecondAndTransparencyStaysInRange) {
    auto console = make();
    const struct {
        int step;
        bool visible;
    } steps[] = {{0, true}, {499, true}, {1, false}, {499, false}, {1, true}, {1000, true}, {700, false}};
    for (const auto& s : steps) {
        console->advance(s.step);
        EXPECT_EQ(console->cursorVisible(), s.visible) << console->blinkClock;
    }
    EXPECT_EQ(console->alpha(), 230);
    for (int i = 0; i < 200; ++i) console->moreOpaque();
    // Alpha starts at 230, and repeated steps stop at 254 going up and at 2 going down.
    EXPECT_EQ(console->alpha(), 254);
    for (int i = 0; i < 200; ++i) console->moreTransparent();
    EXPECT_EQ(console->alpha(), 2);
}

TEST_F(ConsoleTest, CursorStandsAfterTheTypedText) {
    auto console = make();
    EXPECT_EQ(console->cursorOffset(), 0);
    type(*console, "abc");
    const BitmapFont& f = console->inputFont;
    // Counts each typed character at the width of the space glyph, with spacing only between
    // characters: three widths and two gaps for "abc".
    EXPECT_EQ(console->cursorOffset(), 2 * f.spacing + 3 * f.glyphWidth[' ']);
}

TEST_F(ConsoleTest, WithoutMemoryForRowsItSurvivesAndShowsASmallPanel) {
    int allowed = 1000;
    // Hands out rows while the counter is positive and then returns null, so a chosen allocation
    // fails.
    auto allocator = [&allowed](std::size_t length) -> char* {
        return allowed-- > 0 ? new char[length] : nullptr;
    };
    cConsole console(&recorder, 400, 300, allocator);
    recorder.console = &console;
    ASSERT_TRUE(console.hasRows());
    console.print("\nkept?");
    // With two allocations left, the resize fails on the third row. The console is left with no
    // rows and a line count of 0, refuses keys without calling the listener, and must let print
    // and clear return.
    allowed = 2;  // the next resize fails on its third row
    console.resize(800, 600);
    EXPECT_FALSE(console.hasRows());
    EXPECT_EQ(console.lineCount, 0);
    EXPECT_FALSE(console.keyDown('a'));
    EXPECT_FALSE(console.keyDown(keys::ENTER));
    EXPECT_EQ(recorder.calls, 0);
    console.print("nothing to print into");
    console.clear();

    console.open();
    console.advance(1000);
    // Rendering runs in a 2D setup sized to the test window, and the console is given the same
    // size.
    draw::setup2D(testsupport::glWindowWidth, testsupport::glWindowHeight);
    console.windowWidth = testsupport::glWindowWidth;
    console.windowHeight = testsupport::glWindowHeight;
    console.render();
    // The small salmon panel at (40, 40), 320 x 70, over black with alpha 200.
    const auto p = testsupport::readPixel(100, testsupport::glWindowHeight - 1 - 60);
    EXPECT_NEAR(p[0], 245 * 200 / 255, 3);
    EXPECT_NEAR(p[1], 142 * 200 / 255, 3);
    EXPECT_NEAR(p[2], 137 * 200 / 255, 3);
}

using ConsoleGL = GLTest;

TEST_F(ConsoleGL, DrawsTheGreenPanelWithTextAndPrompt) {
    const int w = testsupport::glWindowWidth, h = testsupport::glWindowHeight;
    Recorder recorder;
    auto console = std::make_unique<cConsole>(&recorder, w, h);
    console->print("\nHELLO");
    type(*console, "god");
    console->open();
    console->advance(1000);
    console->blinkClock = 0;
    // Opaque black under the panel gives the blended colours checked below. The clear colour is
    // then set back to transparent black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    console->render();
    // Background: green at 230/255 over black, away from any text.
    auto p = testsupport::readPixel(w - 45, 45);
    EXPECT_EQ(p[0], 0);
    EXPECT_NEAR(p[1], 151 * 230 / 255, 3);
    EXPECT_EQ(p[2], 0);
    // Outside the panel: untouched.
    p = testsupport::readPixel(10, 10);
    EXPECT_EQ(p[1], 0);
    // White text on the newest line (top) and the prompt before the input.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    // Counts pixels whose red and blue are both above 150. The green panel has neither, so only
    // white text passes. Rows are flipped because the frame was read bottom-up.
    auto whiteIn = [&](int x0, int y0, int x1, int y1) {
        int white = 0;
        for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx) {
                const std::uint8_t* q = &frame[(static_cast<std::size_t>(h - 1 - yy) * w + xx) * 4];
                if (q[0] > 150 && q[2] > 150) ++white;
            }
        return white;
    };
    const int step = console->textFont.metrics.ascent - 1;
    // Text rows start 15 pixels inside the panel at y 40. The newest line's baseline is one row
    // step down, and the input line's is lineCount steps down.
    const int newestBase = 40 + 15 + step;
    EXPECT_GT(whiteIn(55, newestBase - step, 55 + 60, newestBase + 2), 10) << "HELLO on the top row";
    const int inputBase = 40 + 15 + step * console->lineCount;
    // Looks for the prompt in the 8 pixels left of where the text starts at x 55.
    EXPECT_GT(whiteIn(46, inputBase - step, 54, inputBase + 2), 2) << "the prompt";
    EXPECT_GT(whiteIn(55, inputBase - step, 55 + 40, inputBase + 2), 10) << "the typed input";
    GLboolean depth = GL_FALSE;
    glGetBooleanv(GL_DEPTH_TEST, &depth);
    EXPECT_TRUE(depth) << "depth test is on again";
    glFinish();
}
