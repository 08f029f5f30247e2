// End-to-end: the real game under the test display, driven by real X input.

#include "assets/Image.h"
#include "support/Process.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using testsupport::ProcessResult;

namespace {

constexpr int timeoutSeconds = 120;

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the end-to-end tests under a display (xvfb-run)";
        testsupport::makeGameFolder(dir.path());
    }
    std::string log() const { return testsupport::readText(dir.path() / "quops-log.txt"); }
    ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {QUOPS_EXE, "--no-dialogs", "--datadir", dir.path().string()});
        return testsupport::runProcess(args, scratch.path(), timeoutSeconds);
    }
    testsupport::TempDir dir;
    testsupport::TempDir scratch;
};

} // namespace

TEST_F(GameRun, RunsAFixedNumberOfFramesAndSavesTheLastOne) {
    const fs::path shot = scratch.path() / "shot.bmp";
    const ProcessResult r = run({"--frames", "60", "--fixed-step", "16", "--seed", "7", "--screenshot", shot.string()});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string text = log();
    EXPECT_NE(text.find("Running on OpenGL Version: "), std::string::npos);
    EXPECT_NE(text.find("Timer resolution: "), std::string::npos);
    EXPECT_NE(text.find("Thanks for playing.\n"), std::string::npos);
    EXPECT_NE(text.find("+~cGame()"), std::string::npos);
    // The shut-down order: the context goes first, then the window, then the
    // game controller, and the goodbye comes last.
    const auto contextGone = text.find("GLContext::-disableOpenGL\n");
    const auto gameGone = text.find("DEBUG : game : -~cGame()\n");
    const auto thanks = text.find("INFO : system : Thanks for playing.\n");
    ASSERT_NE(contextGone, std::string::npos);
    ASSERT_NE(gameGone, std::string::npos);
    ASSERT_NE(thanks, std::string::npos);
    EXPECT_LT(text.find("Frame timing: 60 frames, "), contextGone);
    EXPECT_LT(contextGone, gameGone);
    EXPECT_LT(gameGone, thanks);
    EXPECT_EQ(text.substr(thanks), "INFO : system : Thanks for playing.\n");

    Image image;
    ASSERT_TRUE(image.load(shot.string().c_str()));
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 600);
    // The frame-rate meter draws yellow or red strokes in the top-right corner
    // (bitmap rows run bottom-up: the top rows are the last ones).
    int meterPixels = 0;
    for (int y = 600 - 70; y < 600 - 15; ++y)
        for (int x = 800 - 90; x < 800 - 10; ++x) {
            const std::uint8_t* p = image.at(x, y);
            if (p[0] > 200 && p[2] < 60) ++meterPixels;
        }
    EXPECT_GT(meterPixels, 20) << "no frame-rate digits in the top-right corner";
}

TEST_F(GameRun, RealKeysSwitchTimedFramesSaveAScreenshotAndEscapeEndsTheGame) {
    ASSERT_TRUE(testsupport::hasTool("xdotool")) << "install the package xdotool";
    testsupport::TempDir out;
    const auto game = testsupport::startProcess(
        {QUOPS_EXE, "--no-dialogs", "--datadir", dir.path().string()}, scratch.path(), out.path());
    // Wait for this game's window, then press and release F5 twice, F12 and ESC.
    const int sent =
        testsupport::sendToGameWindow(game.pid, "sleep 1 key F5 sleep 0.5 key F5 sleep 0.5 key F12 sleep 0.5 key Escape");
    const ProcessResult r = testsupport::waitProcess(game, timeoutSeconds);
    EXPECT_EQ(sent, 0) << "xdotool could not reach the window";
    ASSERT_FALSE(r.timedOut) << "ESC did not end the game";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string text = log();
    const auto leaving = text.find("Leaving Full Power Mode.");
    const auto entering = text.find("Entering Full Power Mode.");
    EXPECT_NE(leaving, std::string::npos);
    EXPECT_NE(entering, std::string::npos);
    EXPECT_LT(leaving, entering);
    EXPECT_NE(text.find("Thanks for playing.\n"), std::string::npos);
    // F12 saved a numbered screenshot of the window in the data folder.
    Image shot;
    ASSERT_TRUE(shot.load((dir.path() / "screenshot001.bmp").string().c_str()));
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
}

TEST_F(GameRun, AMissingShaderEndsStartUpWithItsName) {
    fs::remove(dir.path() / "shaders");
    fs::create_directory(dir.path() / "shaders");
    for (const auto& entry : fs::directory_iterator(testsupport::dataDir() / "shaders"))
        if (entry.path().filename() != "tnlColor.fs")
            fs::copy_file(entry.path(), dir.path() / "shaders" / entry.path().filename());
    const ProcessResult r = run({"--frames", "5"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("Can't open 'shaders/tnlColor.fs'"), std::string::npos) << r.err;
    EXPECT_NE(log().find("Can't open 'shaders/tnlColor.fs'"), std::string::npos);
    // The copy of the log on standard output is complete up to the last line.
    const std::string bye = "DEBUG : globals : Closing game. Bye.\n";
    ASSERT_GE(r.out.size(), bye.size());
    EXPECT_EQ(r.out.substr(r.out.size() - bye.size()), bye) << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
}

TEST_F(GameRun, BadCommandLinesAndFoldersAreRefusedWithAClearMessage) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{QUOPS_EXE, "--frames", "none"}, 2, "is not a whole number"},
        {{QUOPS_EXE, "--wrong"}, 2, "unknown option '--wrong'"},
        {{QUOPS_EXE, "--datadir", (dir.path() / "missing").string()}, 2, "is not a Quops data folder"},
        {{QUOPS_EXE, "--datadir", dir.path().string(), "--level", "99"}, 2,
         "there is no level 99; the levels found are 1 to 7"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = testsupport::runProcess(c.args, scratch.path(), timeoutSeconds);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // No display: said plainly, with the way to run on a virtual one, and no window-less game left running.
    const ProcessResult headless = testsupport::runProcess(
        {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", QUOPS_EXE, "--no-dialogs",
         "--datadir", dir.path().string()},
        scratch.path(), timeoutSeconds);
    EXPECT_FALSE(headless.timedOut);
    EXPECT_EQ(headless.exitCode, 1);
    EXPECT_NE(headless.err.find("there is no display to open a window on"), std::string::npos) << headless.err;
    EXPECT_NE(headless.err.find("xvfb-run"), std::string::npos) << headless.err;
    // A display that is named but cannot be opened is not called missing.
    const ProcessResult unreachable = testsupport::runProcess(
        {"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "DISPLAY=:987", QUOPS_EXE, "--no-dialogs",
         "--datadir", dir.path().string()},
        scratch.path(), timeoutSeconds);
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_NE(unreachable.err.find("the display ':987' cannot be opened"), std::string::npos) << unreachable.err;

    const ProcessResult help = testsupport::runProcess({QUOPS_EXE, "--help"}, scratch.path(), timeoutSeconds);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--screenshot FILE"), std::string::npos);
    // The version comes from the build files' project version.
    const ProcessResult version = testsupport::runProcess({QUOPS_EXE, "--version"}, scratch.path(), timeoutSeconds);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Quops  v.0.0.4.0001\n");
}

TEST_F(GameRun, ALogFileThatCannotBeWrittenStopsWithAMessage) {
    fs::create_directory(dir.path() / "quops-log.txt");  // a folder where the log file should go
    const ProcessResult r = run({"--frames", "5"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Can't open 'quops-log.txt'"), std::string::npos) << r.err;
}

namespace {

// The lines the level and its soldiers wrote, in order.
std::string levelLines(const std::string& log) {
    std::string out;
    std::size_t at = 0;
    while (at < log.size()) {
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find(" : level : ") != std::string::npos || line.find(" : game : ") != std::string::npos)
            out += line + "\n";
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

} // namespace

TEST_F(GameRun, PlayerOrdersTheSquadWinsTheLevelAndGoesOnToTheNext) {
    ASSERT_TRUE(testsupport::hasTool("xdotool")) << "install the package xdotool";
    testsupport::TempDir out;
    const auto game = testsupport::startProcess(
        {QUOPS_EXE, "--no-dialogs", "--datadir", dir.path().string(), "--seed", "11"}, scratch.path(), out.path());
    // The window shows before the game has loaded; keys sent earlier are
    // ignored, so wait (on a busy machine) until level 1 is in play.
    for (int waited = 0; waited < 600 && log().find("game::levelChange: -1 -> 1") == std::string::npos; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A key, a left click on the ground in the middle of the window, K three
    // times (35 each: every enemy of level 1 falls), ENTER to go on, ESC.
    const int sent = testsupport::sendToGameWindow(game.pid,
                                                   "sleep 1 key plus sleep 0.5 mousemove --window %1 400 300 "
                                                   "sleep 0.5 click 1 sleep 0.5 key k sleep 0.3 key k sleep 0.3 "
                                                   "key k sleep 1 key Return sleep 1.5 key Escape");
    const ProcessResult r = testsupport::waitProcess(game, timeoutSeconds);
    EXPECT_EQ(sent, 0) << "xdotool could not reach the window";
    ASSERT_FALSE(r.timedOut) << "ESC did not end the game";
    EXPECT_EQ(r.exitCode, 0) << r.err;

    const std::string text = log();
    const auto started = text.find("game::levelChange: -1 -> 1");
    const auto key = text.find(" Show every 11 tree.");
    const auto order = text.find("level::order: leader ");
    const auto hurt = text.find("Every enemy hurt. :D");
    const auto won = text.find("all enemies are dead");
    const auto confirmed = text.find("level::state: LEVEL_END -> LEVEL_END_RET");
    const auto next = text.find("game::levelChange: 1 -> 2");
    const auto thanks = text.find("Thanks for playing.\n");
    for (const auto at : {started, key, order, hurt, won, confirmed, next, thanks})
        ASSERT_NE(at, std::string::npos) << text.substr(text.size() > 6000 ? text.size() - 6000 : 0);
    EXPECT_LT(started, key);
    EXPECT_LT(key, order);
    EXPECT_LT(order, hurt);
    EXPECT_LT(hurt, won);
    EXPECT_LT(won, confirmed);
    EXPECT_LT(confirmed, next);
    EXPECT_LT(next, thanks);

    // The leader was sent to a point on level 1's 64 x 64 ground, near the
    // middle where the camera looks.
    float x = -1, y = -1;
    int id = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + order, "level::order: leader %d to [%f, %f]", &id, &x, &y), 3);
    EXPECT_GT(x, 16.0f);
    EXPECT_LT(x, 48.0f);
    EXPECT_GT(y, 16.0f);
    EXPECT_LT(y, 48.0f);
}

TEST_F(GameRun, TheSameSeedAndStepReplayTheSameBattle) {
    // Two runs of level 2 in separate folders with the same seed and fixed
    // step: the level writes the same lines and the last frame is the same
    // picture (the frame-rate meter in the top-right corner aside).
    std::string lines[2];
    Image shots[2];
    for (int i = 0; i < 2; ++i) {
        testsupport::TempDir folder;
        testsupport::makeGameFolder(folder.path());
        const fs::path shot = scratch.path() / ("replay" + std::to_string(i) + ".bmp");
        const ProcessResult r = testsupport::runProcess(
            {QUOPS_EXE, "--no-dialogs", "--datadir", folder.path().string(), "--level", "2", "--seed", "42",
             "--frames", "60", "--fixed-step", "40", "--screenshot", shot.string()},
            scratch.path(), timeoutSeconds);
        ASSERT_FALSE(r.timedOut);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        lines[i] = levelLines(testsupport::readText(folder.path() / "quops-log.txt"));
        ASSERT_TRUE(shots[i].load(shot.string().c_str()));
    }
    EXPECT_NE(lines[0].find("game::levelChange: -1 -> 2"), std::string::npos);
    EXPECT_EQ(lines[0], lines[1]);
    ASSERT_EQ(shots[0].width, shots[1].width);
    ASSERT_EQ(shots[0].height, shots[1].height);
    int differing = 0;
    for (int y = 0; y < shots[0].height - 80; ++y)  // rows run bottom-up: the meter is in the last rows
        for (int x = 0; x < shots[0].width; ++x)
            if (std::memcmp(shots[0].at(x, y), shots[1].at(x, y), 3) != 0) ++differing;
    EXPECT_EQ(differing, 0);
}
