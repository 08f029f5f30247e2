// End-to-end: the real game under the test display, driven by real X input.

#include "assets/Image.h"
#include "support/Process.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

bool hasTool(const char* name) {
    const std::string command = std::string("command -v ") + name + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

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
    ASSERT_TRUE(hasTool("xdotool")) << "install the package xdotool";
    testsupport::TempDir out;
    const auto game = testsupport::startProcess(
        {QUOPS_EXE, "--no-dialogs", "--datadir", dir.path().string()}, scratch.path(), out.path());
    // Wait for this game's window, then press and release F5 twice, F12 and ESC.
    const std::string find = "xdotool search --sync --onlyvisible --pid " + std::to_string(game.pid) +
                             " --name 'Quops  v' windowfocus --sync %1 "
                             "sleep 1 key F5 sleep 0.5 key F5 sleep 0.5 key F12 sleep 0.5 key Escape";
    const std::string command = "timeout 60 sh -c \"" + find + "\" > /dev/null 2>&1";
    const int sent = std::system(command.c_str());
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
