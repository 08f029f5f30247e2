// The game controller as the console's listener, its console keys, and the
// overlays it draws on top of every state.

#include "assets/Image.h"
#include "game/Game.h"
#include "level/Level.h"
#include "openGL/DrawUtils.h"
#include "support/FlatLevels.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"
#include "utils/KeyCodes.h"
#include "utils/Logger.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes the given number of flat level files into dir; ASSERT_TRUE inside this void helper only
// leaves the helper, so SetUp records the failure and carries on.
void makeLevels(const fs::path& dir, int levels) { ASSERT_TRUE(testsupport::writeFlatLevels(dir, levels)); }

// Drops trailing spaces only, so a padded console row compares equal to its text while a leading
// blank, which answers and controls rows start with, is kept.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

} // namespace

class GameCommands : public GLTest {
protected:
    // The two levels are written and the working directory moved into the temporary folder before
    // the game is built, then resize comes before init; clearing the console last means each test
    // sees only its own output.
    void SetUp() override {
        GLTest::SetUp();
        makeLevels(dir.path(), 2);
        cwd = std::make_unique<testsupport::ScopedCwd>(dir.path());
        game = std::make_unique<cGame>();
        game->resize(800, 600);
        ASSERT_TRUE(game->init());
        ASSERT_NE(game->console, nullptr);
        game->console->clear();
    }
    // Teardown runs in reverse of SetUp, destroying the game before the working directory is
    // restored, and then gives the viewport back the full test window size that the tests' resize
    // calls changed.
    void TearDown() override {
        game.reset();
        cwd.reset();
        glViewport(0, 0, testsupport::glWindowWidth, testsupport::glWindowHeight);
        GLTest::TearDown();
    }
    // Types a line into the open console through the controller and enters it.
    void enter(const std::string& line) {
        // F4 opens a closed console; each character is sent as its byte value, cast through
        // unsigned char so bytes above 127 are not passed as negative key codes.
        if (!game->console->isOpen()) game->keyDown(keys::F4);
        for (const char c : line) game->keyDown(static_cast<unsigned char>(c));
        game->keyDown(keys::ENTER);
    }
    // Output rows, oldest first, blank ones left out.
    std::vector<std::string> output() const {
        std::vector<std::string> rows;
        const cConsole& c = *game->console;
        int ring = c.currentLine;
        // Row 0 is the input line, so the ring runs from 1 to lineCount-1, starting just after
        // currentLine and wrapping back to 1; with lineCount 5 and currentLine 2 it visits 3, 4,
        // 1, 2, which puts the newest row last.
        for (int k = 1; k < c.lineCount; ++k) {
            ring = ring + 1 >= c.lineCount ? 1 : ring + 1;
            const std::string row = trimmed(c.row(ring));
            if (!row.empty()) rows.push_back(row);
        }
        return rows;
    }
    std::string lastRow() const {
        const auto rows = output();
        return rows.empty() ? "" : rows.back();
    }
    void startLevel() {
        // Runs at most five 16 ms updates and stops as soon as the game has made a level.
        for (int i = 0; i < 5 && !game->level; ++i) game->update(16);
        ASSERT_NE(game->level, nullptr);
    }

    testsupport::TempDir dir;
    std::unique_ptr<testsupport::ScopedCwd> cwd;
    std::unique_ptr<cGame> game;
};

TEST_F(GameCommands, AnEmptyLineListsTheCommands) {
    enter("");
    // The listing carries no level entry, although the level command is accepted with its own
    // syntax line; the final row is compared with the underscore the console shows at its end.
    const std::vector<std::string> expected = {"Commands:", " about", " controls", " clear", " close",
                                               " fps [0|1]", " god [0|1]", " shadeModel [FLAT|SMOOTH]",
                                               " showWater [0|1]_"};
    EXPECT_EQ(output(), expected);
}

TEST_F(GameCommands, SwitchCommandsActOrAnswerWithTheirSyntax) {
    startLevel();
    cLevel& level = *game->level;
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"fps 0", ">fps 0"},
        {"fps 2", " syntax: fps [0|1]"},
        {"fps", " syntax: fps [0|1]"},
        {"fps 1 1", " syntax: fps [0|1]"},
        {"god 0", ">god 0"},
        {"god yes", " syntax: god [0|1]"},
        {"showWater 0", ">showWater 0"},
        {"showWater", " syntax: showWater [0|1]"},
        {"shadeModel FLAT", ">shadeModel FLAT"},
        {"shadeModel flat", " syntax: shadeModel [FLAT|SMOOTH]"},
        {"level", " syntax: level [levelNumber]"},
        {"level 1 2", " syntax: level [levelNumber]"},
    };
    // The console is cleared before each line, so the output holds only that line's answer: an
    // accepted line is echoed behind ">", a refused one gets a single syntax row; switches need
    // exactly one argument of 0 or 1, and shadeModel's words must be upper case.
    for (const auto& c : cases) {
        game->console->clear();
        enter(c.line);
        EXPECT_EQ(output(), std::vector<std::string>{c.answer}) << c.line;
    }
    // What the accepted ones did (the refused ones changed nothing after them).
    EXPECT_FALSE(game->frameRateMeter.visible);
    EXPECT_FALSE(level.godMode);
    EXPECT_FALSE(level.map.showWater);
    GLint shadeModel = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    EXPECT_EQ(shadeModel, GL_FLAT);

    // Turning each switch on afterwards proves that the same commands work in both directions.
    enter("fps 1");
    enter("god 1");
    enter("showWater 1");
    enter("shadeModel SMOOTH");
    EXPECT_TRUE(game->frameRateMeter.visible);
    EXPECT_TRUE(level.godMode);
    EXPECT_TRUE(level.map.showWater);
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    EXPECT_EQ(shadeModel, GL_SMOOTH);
}

TEST_F(GameCommands, LevelCommandChangesTheLevelAndTextGivesZero) {
    startLevel();
    // Level numbers count from 1, and the loaded level receives the game's font array starting at
    // index 1.
    enter("level 2");
    EXPECT_EQ(lastRow(), ">level 2");
    ASSERT_NE(game->level, nullptr);
    EXPECT_EQ(game->level->levelId(), 2);
    EXPECT_EQ(game->level->fonts, &game->fonts[1]) << "the level draws its banners with fonts 1 to 4";

    // Text that is not a number counts as 0, so the level is dropped and the game returns to the
    // menu state.
    enter("level abc");  // level 0 does not exist: back to the menu
    EXPECT_EQ(lastRow(), ">level abc");
    EXPECT_EQ(game->level, nullptr);
    EXPECT_EQ(game->gameState, cGame::STATE_MENU);

    // Without a level the level switches answer and change nothing.
    game->console->clear();
    enter("showWater 1");
    enter("god 0");
    // Without a level, both switches are still echoed as accepted lines.
    EXPECT_EQ(output(), (std::vector<std::string>{">showWater 1", ">god 0"}));
}

TEST_F(GameCommands, UnknownWordsAreQuotedWithTheirArguments) {
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"foo 1 2", " ! Unknown command \"foo 1 2\"."},
        {"foo", " ! Unknown command \"foo\"."},
        {"FPS 1", " ! Unknown command \"FPS 1\"."},  // compared with regard to case
        {"aboutaboutaboutaboutabout", " ! Unknown command \"aboutaboutaboutabou\"."},
        {"x 12345678901 b", " ! Unknown command \"x 123456789 b\"."},
    };
    for (const auto& c : cases) {
        game->console->clear();
        enter(c.line);
        EXPECT_EQ(output(), std::vector<std::string>{c.answer}) << c.line;
    }
}

TEST_F(GameCommands, AboutClearAndClose) {
    // Arguments after about are ignored and left out of the echo; clear empties every row and
    // moves currentLine back to 1, and close echoes before the console starts closing and drops
    // text input.
    enter("about whatever 1");
    EXPECT_EQ(output(), (std::vector<std::string>{">about", "Quops   build = 0.0.4.0001"}));
    enter("clear");
    EXPECT_TRUE(output().empty());
    EXPECT_EQ(game->console->currentLine, 1);
    enter("close");
    EXPECT_EQ(lastRow(), ">close");
    EXPECT_EQ(game->console->state, cConsole::CLOSING);
    EXPECT_FALSE(game->textInputActive());
}

TEST_F(GameCommands, ControlsArePrintedOnceAndLogged) {
    testsupport::LogCapture capture;
    // The controls text goes both to the console and to the log under the game channel at DEBUG,
    // which gives 34 log lines, yet the log copy must not print a second time on the console.
    enter("controls");
    const auto rows = output();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Controls:"), 1);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "mouse:"), 0) << "rows keep their leading blank";
    EXPECT_EQ(std::count(rows.begin(), rows.end(), " mouse:"), 1) << "printed once, not again from the log";
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "       [SPACE]+mouse = move camera"), 1);
    int logged = 0;
    for (const auto& line : capture.lines())
        if (line.rfind("DEBUG : game : ", 0) == 0) ++logged;
    EXPECT_EQ(logged, 34);
    EXPECT_TRUE(capture.contains("DEBUG : game :        [3]+mouse = zoom\n"));
}

TEST_F(GameCommands, TheConsoleTakesKeysFirstAndShowsTheLog) {
    startLevel();
    // Text input is on only while the console is open, and keys reach the console before the
    // level, so '+' becomes typed text and the starting level stays as it is.
    EXPECT_FALSE(game->textInputActive());
    game->keyDown(keys::F4);
    EXPECT_TRUE(game->console->isOpen());
    EXPECT_TRUE(game->textInputActive()) << "typed text keeps its case while the console is open";
    // In its starting state any key starts the level: none may reach it.
    ASSERT_EQ(game->level->state(), cLevel::STARTING);
    game->keyDown('+');
    EXPECT_EQ(game->level->state(), cLevel::STARTING);
    EXPECT_EQ(trimmed(game->console->row(0)), "+");
    game->keyDown(keys::BACKSPACE);

    // F1 lowers the console's alpha by 2 and each F2 raises it by 2, so one F1 and two F2 end 2
    // above the start.
    const int alpha = game->console->alpha();
    game->keyDown(keys::F1);
    EXPECT_EQ(game->console->alpha(), alpha - 2);
    game->keyDown(keys::F2);
    game->keyDown(keys::F2);
    EXPECT_EQ(game->console->alpha(), alpha + 2);

    // The log reaches the console as its own lines.
    Logger("someone").info("hello console\n");
    EXPECT_EQ(lastRow(), "INFO : someone : hello console");

    // Backquote and tilde are handled before the console sees them: backquote sets it closing, a
    // closing console passes '+' to the level, which starts running, and tilde opens the console
    // again.
    game->keyDown('`');  // the toggles are never the console's own
    EXPECT_EQ(game->console->state, cConsole::CLOSING);
    game->keyDown('+');  // closing: the key goes to the level
    EXPECT_EQ(game->level->state(), cLevel::RUNNING);
    game->keyDown('~');
    EXPECT_TRUE(game->console->isOpen());
}

TEST_F(GameCommands, InitCreatesConsoleFontsAndStatusBarAndTheEndLogsInOrder) {
    game.reset();
    // Only ERROR-level log lines reach the capture here, so the console's rows are not fed from
    // this capture; the game is rebuilt so that init runs under it.
    auto capture = std::make_unique<testsupport::LogCapture>(Logger::ERROR);  // errors alone reach the console
    game = std::make_unique<cGame>();
    game->resize(1600, 4000);  // a ring long enough to keep them all
    ASSERT_TRUE(game->init());
    bool version = false;
    for (int i = 1; i < game->console->lineCount; ++i)
        if (trimmed(game->console->row(i)) == "Quops  v.0.0.4.0001") version = true;
    EXPECT_TRUE(version);
    for (int i = 0; i < cGame::fontCount; ++i) EXPECT_TRUE(game->fonts[i].loaded) << i;
    EXPECT_EQ(game->fonts[0].horizontalAlignment, BitmapFont::CENTRE);
    EXPECT_EQ(game->fonts[0].verticalAlignment, BitmapFont::TOP);
    EXPECT_EQ(game->fonts[3].face, BitmapFont::TIMES_NEW_ROMAN);
    EXPECT_EQ(game->fonts[3].width, 190);
    // The status bar sits 20 pixels above the bottom edge of the window; init leaves the menu in
    // its LEAVING state.
    EXPECT_EQ(game->statusBar.y, 4000 - 20 - game->statusBar.height);
    EXPECT_EQ(game->menu.state, cMenu::LEAVING);

    // After resizing to 800 by 600 the bar follows the new height, the console panel is 720 wide
    // and the menu's y is 300.
    game->resize(800, 600);
    EXPECT_EQ(game->statusBar.y, 600 - 20 - game->statusBar.height);
    EXPECT_EQ(game->console->panelWidth, 720);
    EXPECT_EQ(game->menu.y, 300);

    capture.reset();
    // A DEBUG capture taken only for the destruction checks that the console's destructor logs
    // between the game destructor's opening and closing lines.
    capture = std::make_unique<testsupport::LogCapture>(Logger::DEBUG);
    game.reset();
    const std::string log = capture->text();
    const auto begin = log.find("+~cGame()");
    const auto console = log.find("cConsole::-~cConsole()");
    const auto end = log.find("-~cGame()");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(console, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(begin, console);
    EXPECT_LT(console, end);
    Logger("after").info("no console to print on\n");  // the log no longer reaches it
}

TEST_F(GameCommands, MenuTakesHoverAndClicksOutsideLevels) {
    ASSERT_EQ(game->gameState, cGame::STATE_MENU);
    game->menu.setState(cMenu::SHOWN);
    game->update(16);  // centred: anchor (400, 300), New Game row at y 200
    game->mouseMove(320, 210, 0, 0);
    EXPECT_EQ(game->menu.hovered, cMenu::NEW_GAME);
    // Button 1 pressed on the New Game row starts the menu's slide out; while it is held, moving
    // to y 260 leaves the hover unchanged, and after button 0 the same move selects Quit.
    game->mouseButton(1, 320, 210);
    EXPECT_EQ(game->menu.state, cMenu::LEAVING) << "New Game slides the menu out";
    game->mouseMove(320, 260, 0, 0);
    EXPECT_EQ(game->menu.hovered, cMenu::NEW_GAME) << "no hover test while a button is held";
    game->mouseButton(0, 320, 260);
    game->mouseMove(320, 260, 0, 0);
    EXPECT_EQ(game->menu.hovered, cMenu::QUIT);
}

TEST_F(GameCommands, TheScoreIsDrawnInYellowAtTheTopCentre) {
    const int w = testsupport::glWindowWidth, h = testsupport::glWindowHeight;
    // The game is resized to the real window so that rendered pixels line up with readPixel
    // coordinates.
    game->resize(w, h);
    game->score = 88;
    game->menu.setState(cMenu::GONE);
    game->render();
    int yellow = 0, left = w, right = 0;
    // Scans the rows from y 10 down through the font's ascent, counted from the top, while
    // readPixel counts rows from the bottom, hence h - 1 - y; strong red and green with weak blue
    // count as yellow.
    for (int y = 10; y < 10 + game->fonts[0].metrics.ascent; ++y)
        for (int x = 0; x < w; ++x) {
            const auto p = testsupport::readPixel(x, h - 1 - y);
            if (p[0] > 200 && p[1] > 200 && p[2] < 80) {
                ++yellow;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_GT(yellow, 50);
    // The middle of the leftmost and rightmost yellow columns must lie within 3 pixels of the
    // window's centre.
    EXPECT_NEAR((left + right) / 2.0, w / 2.0, 3.0);
    // The status bar's grey box at the bottom.
    const auto p = testsupport::readPixel(w - 40, 20 + game->statusBar.height / 2);
    EXPECT_GT(p[0], 60);
    EXPECT_EQ(p[0], p[2]);
}
