#include "assets/Image.h"
#include "game/Game.h"
#include "level/Level.h"
#include "level/PlayerQuop.h"
#include "support/FlatLevels.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"
#include "utils/KeyCodes.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

void makeLevels(const fs::path& dir, int levels) { ASSERT_TRUE(testsupport::writeFlatLevels(dir, levels)); }

class GameController : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        makeLevels(dir.path(), 2);
    }
    testsupport::TempDir dir;
};

} // namespace

TEST_F(GameController, ResizeToZeroHeightKeepsAOnePixelViewport) {
    cGame game;
    game.resize(640, 0);
    EXPECT_EQ(game.width, 640);
    EXPECT_EQ(game.height, 1);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 1);
    glViewport(0, 0, testsupport::glWindowWidth, testsupport::glWindowHeight);
}

TEST_F(GameController, InitFailsWithoutLevels) {
    testsupport::TempDir empty;
    makeLevels(empty.path(), 0);
    testsupport::ScopedCwd cwd(empty.path());
    testsupport::LogCapture capture;
    cGame game;
    EXPECT_FALSE(game.init());
    EXPECT_TRUE(capture.contains("cGame: No levels found.\n"));
    EXPECT_TRUE(capture.contains("ERROR : game : cGame: no level in the maps folder: a level is a pair of bitmaps"));
    EXPECT_FALSE(game.initialised);
    // Input before a successful init is ignored.
    game.keyDown(keys::F6);
    EXPECT_EQ(game.level, nullptr);
}

TEST_F(GameController, StartsTheFirstLevelAndWalksThroughTheList) {
    testsupport::ScopedCwd cwd(dir.path());
    cGame game;
    ASSERT_TRUE(game.init());
    EXPECT_EQ(game.gameState, cGame::STATE_MENU);
    game.update(16);
    ASSERT_NE(game.level, nullptr);
    EXPECT_EQ(game.level->levelId(), 1);
    EXPECT_EQ(game.gameState, cGame::STATE_LEVEL);

    {
        // The level being played is kept as it is.
        testsupport::LogCapture capture;
        EXPECT_TRUE(game.levelChange(1));
        EXPECT_FALSE(capture.contains("dispose()"));
    }

    game.level->score = 120;
    game.keyDown(keys::F6);
    ASSERT_NE(game.level, nullptr);
    EXPECT_EQ(game.level->levelId(), 2);
    EXPECT_EQ(game.level->score, 120) << "the score carries into the next level";

    // After the last level there is none: back to the menu, which starts over.
    EXPECT_TRUE(game.levelChange(3));
    EXPECT_EQ(game.level, nullptr);
    EXPECT_EQ(game.gameState, cGame::STATE_MENU);
    // The menu enters for one step from where it went out (-166 -> -150),
    // then slides out again and asks for level 1.
    game.update(16);
    EXPECT_EQ(game.level, nullptr);
    EXPECT_EQ(game.menu.x, -150);
    EXPECT_EQ(game.menu.state, cMenu::LEAVING);
    game.update(16);
    ASSERT_NE(game.level, nullptr);
    EXPECT_EQ(game.level->levelId(), 1);
}

TEST_F(GameController, MiddleButtonAloneReturnsToTheMenu) {
    testsupport::ScopedCwd cwd(dir.path());
    cGame game;
    ASSERT_TRUE(game.init());
    game.update(16);
    ASSERT_EQ(game.gameState, cGame::STATE_LEVEL);
    game.mouseButton(11, 10, 10);  // middle with left
    EXPECT_EQ(game.gameState, cGame::STATE_LEVEL);
    game.mouseButton(10, 10, 10);
    EXPECT_EQ(game.gameState, cGame::STATE_MENU);
}

TEST_F(GameController, TheLevelLeftForTheMenuStartsOverWhenAskedForAgain) {
    testsupport::ScopedCwd cwd(dir.path());
    cGame game;
    ASSERT_TRUE(game.init());
    game.update(16);
    ASSERT_TRUE(game.levelChange(2));
    game.level->leader()->x += 3.0f;  // the squad has walked away from its start
    game.mouseButton(10, 10, 10);   // the middle button: the menu comes in
    ASSERT_EQ(game.gameState, cGame::STATE_MENU);
    ASSERT_NE(game.level, nullptr);

    // "level 2" typed in the menu: level 2 again, built afresh, not level 3
    // once the menu has slid out.
    testsupport::LogCapture capture;
    EXPECT_TRUE(game.levelChange(2));
    EXPECT_EQ(game.gameState, cGame::STATE_LEVEL);
    ASSERT_NE(game.level, nullptr);
    EXPECT_EQ(game.level->levelId(), 2);
    EXPECT_TRUE(capture.contains("dispose()"));
    EXPECT_FLOAT_EQ(game.level->leader()->x, game.level->leader()->startX);
    for (int i = 0; i < 10; ++i) game.update(16);
    EXPECT_EQ(game.level->levelId(), 2);
}

TEST_F(GameController, ALevelThatCannotBeBuiltKeepsThePreviousOne) {
    testsupport::ScopedCwd cwd(dir.path());
    cGame game;
    ASSERT_TRUE(game.init());
    game.update(16);
    ASSERT_NE(game.level, nullptr);
    // Level 2's object map no longer matches its height map.
    Image wrong(4, 4);
    for (int i = 0; i < 16; ++i) wrong.pixels[i] = packPixel(0, 0, 0, 255);
    ASSERT_TRUE(wrong.save("maps/map002o.bmp"));
    testsupport::LogCapture capture;
    EXPECT_FALSE(game.levelChange(2));
    EXPECT_TRUE(capture.contains("Level 2 initialization failed\n"));
    ASSERT_NE(game.level, nullptr);
    EXPECT_EQ(game.level->levelId(), 1);
    EXPECT_NE(game.level->state(), cLevel::NOT_INITIALIZED) << "the level in play was disposed";
}

TEST_F(GameController, AWonLevelLeadsToTheNextWithScoreAndSuppliesCarried) {
    testsupport::ScopedCwd cwd(dir.path());
    cGame game;
    game.devMode(true);
    game.setStartLevel(2);
    ASSERT_TRUE(game.init());
    game.update(16);
    ASSERT_NE(game.level, nullptr);
    EXPECT_EQ(game.level->levelId(), 2) << "the game starts at the chosen level";
    ASSERT_TRUE(game.levelChange(1));
    ASSERT_NE(game.level->leader(), nullptr);
    EXPECT_EQ(game.level->leader()->grenades, 99) << "the first level's leader gets the starting supplies";

    // These tiny levels have no enemies: the first update wins, ENTER confirms.
    game.level->leader()->grenades = 12;
    game.level->leader()->rockets = 4;
    game.level->score = 70;
    game.update(16);
    ASSERT_EQ(game.level->state(), cLevel::LEVEL_END);
    game.keyDown(keys::ENTER);
    game.update(16);
    ASSERT_NE(game.level, nullptr);
    EXPECT_EQ(game.level->levelId(), 2);
    EXPECT_EQ(game.level->score, 70);
    EXPECT_EQ(game.level->carriedGrenades, 12);
    EXPECT_EQ(game.level->carriedRockets, 4);
    ASSERT_NE(game.level->leader(), nullptr);
    EXPECT_EQ(game.level->leader()->grenades, 12);
    EXPECT_EQ(game.level->leader()->rockets, 4);
}

TEST_F(GameController, EscapeReachesTheLevelOnlyInDefeatAndLeadsToTheMenu) {
    testsupport::ScopedCwd cwd(dir.path());
    // One enemy on level 1, so that the squad's defeat is not also a victory.
    Image object(8, 8);
    for (int i = 0; i < 64; ++i) object.pixels[i] = packPixel(0, 0, 0, 255);
    object.pixels[6 * 8 + 6] = packPixel(255, 0, 0, 255);
    ASSERT_TRUE(object.save("maps/map001o.bmp"));
    cGame game;
    game.devMode(true);
    ASSERT_TRUE(game.init());
    game.update(16);
    ASSERT_NE(game.level, nullptr);
    EXPECT_FALSE(game.wantsEscape()) << "ESC outside a defeat ends the program";
    for (cPlayerQuop* q = game.level->squad.get(); q; q = q->next.get()) q->hurt(500.0f);
    game.level->score = 40;
    game.update(16);
    ASSERT_EQ(game.level->state(), cLevel::PLAYER_DEAD);
    EXPECT_TRUE(game.wantsEscape());
    game.keyDown(keys::ESC);
    EXPECT_EQ(game.level->state(), cLevel::PLAYER_DEAD_RET);
    game.update(16);
    EXPECT_EQ(game.gameState, cGame::STATE_MENU);
    EXPECT_EQ(game.score, 0);
}

// Quitting asks the frame loop to end; the controller stays intact so the
// normal shut-down (destructors, log lines, window and context) still runs.
TEST_F(GameController, QuitAndAFailedF6AreRequestsWithTheirExitCodes) {
    testsupport::ScopedCwd cwd(dir.path());
    {
        cGame game;
        ASSERT_TRUE(game.init());
        game.update(16);
        EXPECT_FALSE(game.quitRequested());
        game.msgMenu(cGame::MENU_QUIT);
        EXPECT_TRUE(game.quitRequested());
        EXPECT_EQ(game.exitCode(), 0);
        game.update(16);
        EXPECT_EQ(game.level, nullptr) << "nothing is played after the quit";
    }
    {
        auto game = std::make_unique<cGame>();
        ASSERT_TRUE(game->init());
        game->update(16);
        Image wrong(4, 4);
        for (int i = 0; i < 16; ++i) wrong.pixels[i] = packPixel(0, 0, 0, 255);
        ASSERT_TRUE(wrong.save("maps/map002o.bmp"));
        testsupport::LogCapture capture;
        game->keyDown(keys::F6);
        EXPECT_TRUE(game->quitRequested());
        EXPECT_EQ(game->exitCode(), 1);
        game.reset();
        EXPECT_TRUE(capture.contains("-~cGame()\n"));
    }
}

namespace {

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

} // namespace

// A level that cannot be built is asked for once, not again on every frame.
TEST_F(GameController, AFailingLevelIsNotRebuiltOnEveryFrame) {
    testsupport::ScopedCwd cwd(dir.path());
    Image wrong(4, 4);
    for (int i = 0; i < 16; ++i) wrong.pixels[i] = packPixel(0, 0, 0, 255);
    ASSERT_TRUE(wrong.save("maps/map001o.bmp"));
    cGame game;
    ASSERT_TRUE(game.init());
    testsupport::LogCapture capture;
    for (int frame = 0; frame < 5; ++frame) game.update(16);
    EXPECT_EQ(occurrences(capture.text(), "Level 1 initialization failed\n"), 1);
    EXPECT_EQ(game.level, nullptr);
    EXPECT_EQ(game.gameState, cGame::STATE_MENU);
    // With nothing to play the console opens: it shows why, and takes a level.
    ASSERT_NE(game.console, nullptr);
    EXPECT_TRUE(game.console->isOpen());
    EXPECT_TRUE(capture.contains("Type \"level N\" for another level, or press ESC to quit\n"));
}

// The start level applies to the first request only: a start level that is
// not there leads back to the menu, which then asks for level 1.
TEST_F(GameController, TheStartLevelIsTheFirstRequestOnly) {
    testsupport::ScopedCwd cwd(dir.path());
    {
        cGame game;
        game.setStartLevel(2);
        ASSERT_TRUE(game.init());
        game.update(16);
        ASSERT_NE(game.level, nullptr);
        EXPECT_EQ(game.level->levelId(), 2);
        EXPECT_TRUE(game.levelChange(3));  // past the last level: back to the menu
        game.update(16);                   // the menu enters one step...
        game.update(16);                   // ...and slides out again
        ASSERT_NE(game.level, nullptr);
        EXPECT_EQ(game.level->levelId(), 1);
    }
    {
        cGame game;
        game.setStartLevel(9);
        ASSERT_TRUE(game.init());
        testsupport::LogCapture capture;
        game.update(16);
        EXPECT_EQ(game.level, nullptr);
        game.update(16);
        EXPECT_EQ(game.level, nullptr);
        game.update(16);
        ASSERT_NE(game.level, nullptr);
        EXPECT_EQ(game.level->levelId(), 1);
        EXPECT_EQ(occurrences(capture.text(), "game::levelChange: -1 -> 9\n"), 1);
    }
}
