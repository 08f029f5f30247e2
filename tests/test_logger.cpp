/*
 * Checks the Logger's output rules through the lines a LogCapture collects: level filtering, the
 * "LEVEL : name : text" prefix and its raw form, cutting of long names and lines, the log file and
 * the mode switches. Tests that touch the file or the output modes hold an OutputModes. Its
 * destructor puts the window, file and cout modes back and closes the log file, so later tests
 * start from the state this one found. Log files are created inside a TempDir.
 */
#include "support/TestUtil.h"
#include "utils/Logger.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Keeps the outputs as the test found them.
struct OutputModes {
    // The modes are read when the guard is made, so it must be constructed before the test changes
    // any of them.
    OutputModes() : window(Logger::windowMode()), file(Logger::fileMode()), cout(Logger::coutMode()) {}
    ~OutputModes() {
        Logger::setWindowMode(window);
        Logger::setFileMode(file);
        Logger::setCoutMode(cout);
        Logger::closeLogFile();
    }
    bool window, file, cout;
};

} // namespace

// The capture runs at DEBUG, so trace is dropped while debug and error pass; a negative global
// level then drops even errors.
TEST(Logger, LevelFiltersMessagesAndNegativeLevelSilencesAll) {
    testsupport::LogCapture capture(Logger::DEBUG);
    const Logger log("game");
    log.trace("hidden\n");
    log.debug("shown\n");
    log.error("error\n");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "DEBUG : game : shown\n");
    EXPECT_EQ(capture.lines()[1], "ERROR : game : error\n");

    Logger::setGlobalLevel(-1);
    log.error("silenced\n");
    EXPECT_EQ(capture.lines().size(), 2u);
}

// Neither form adds a line end of its own. Raw lines lack the prefix, and a Logger made without a
// name is called logger.
TEST(Logger, PrefixedAndRawLinesKeepTheCallersLineEnds) {
    testsupport::LogCapture capture;
    Logger("game").info("abc");
    Logger("game").infoRaw("abc");
    Logger().warn("x=%d\n", 5);
    ASSERT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(capture.lines()[0], "INFO : game : abc");
    EXPECT_EQ(capture.lines()[1], "abc");
    EXPECT_EQ(capture.lines()[2], "WARN : logger : x=5\n");
}

// Names keep their first 63 characters. Lines stop at 2047 characters, prefix included, in both
// the raw and the prefixed form.
TEST(Logger, LongMessagesAndNamesAreTruncated) {
    testsupport::LogCapture capture;
    const std::string longName(100, 'n');
    const Logger log(longName.c_str());
    EXPECT_EQ(std::string(log.name()), std::string(63, 'n'));

    const std::string text(3000, 'x');
    Logger("game").infoRaw("%s", text.c_str());
    Logger("game").info("%s", text.c_str());
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], std::string(2047, 'x'));
    EXPECT_EQ(capture.lines()[1].size(), 2047u);
    EXPECT_EQ(capture.lines()[1].rfind("INFO : game : xxx", 0), 0u);
}

// A cut line keeps its line end: the next line starts on a line of its own
// in the file (a driver's extension list is longer than a log line).
TEST(Logger, TruncatedLinesKeepTheirLineEnd) {
    OutputModes keep;
    testsupport::TempDir dir;
    const std::string path = dir.file("quops-log.txt");
    Logger::openLogFile(path.c_str());
    Logger::setFileMode(true);
    testsupport::LogCapture capture;
    const std::string text(3000, 'x');
    const Logger log("GLContext");
    log.debug("GL_EXTENSIONS:\n %s\n", text.c_str());
    log.debugRaw("%s\n", text.c_str());
    log.debug("next\n");
    Logger::closeLogFile();

    // Both cut lines are 2047 long and end in a line end in place of their last character, so the
    // raw one is 2046 x's and '\n'. The file check shows the next prefixed line starting right
    // after one.
    ASSERT_EQ(capture.lines().size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(capture.lines()[i].size(), 2047u);
        EXPECT_EQ(capture.lines()[i].back(), '\n');
    }
    EXPECT_EQ(capture.lines()[1], std::string(2046, 'x') + "\n");
    const auto bytes = testsupport::readBytes(path);
    const std::string written(bytes.begin(), bytes.end());
    EXPECT_NE(written.find("x\nDEBUG : GLContext : next\n"), std::string::npos);
}

TEST(Logger, FileModeWritesEachLineToTheLogFile) {
    OutputModes keep;
    testsupport::TempDir dir;
    const std::string path = dir.file("quops-log.txt");
    // Opening the file drops these old contents: the text read back holds only the fileMode
    // switch, which logs itself, and the debug line.
    testsupport::writeText(path, "old contents that must go\n");
    Logger::openLogFile(path.c_str());
    Logger::setFileMode(true);
    const int oldLevel = Logger::globalLevel();
    Logger::setGlobalLevel(Logger::DEBUG);
    Logger("system").debug("Timer resolution: %d\n", 1);
    // Flushed at once: readable before the file is closed.
    const auto bytes = testsupport::readBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    Logger::setGlobalLevel(oldLevel);
    EXPECT_EQ(text, "DEBUG : logger : fileMode: 1\nDEBUG : system : Timer resolution: 1\n");

    // Once file mode is off, the file's size stays as it was after the error call.
    Logger::setFileMode(false);
    Logger("system").error("not written\n");
    const auto after = testsupport::readBytes(path);
    EXPECT_EQ(after.size(), bytes.size());
}

// A failed open throws a runtime_error naming the path and leaves no log file open.
TEST(Logger, OpeningAnUnwritableLogFileThrowsNamingTheFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("missing-folder/quops-log.txt");
    try {
        Logger::openLogFile(path.c_str());
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't open '" + path + "'");
    }
    EXPECT_FALSE(Logger::logFileOpen());
}

TEST(Logger, ModeSwitchesLogTheirChangeAndARepeatedWindowModeSaysNoChange) {
    OutputModes keep;
    // Window mode is set to false before capturing, so the first switch to true is a real change
    // and logs the AllocConsole result and then the new mode. The second switch is logged as NO
    // CHANGE.
    Logger::setWindowMode(false);
    testsupport::LogCapture capture;
    Logger::setWindowMode(true);
    Logger::setWindowMode(true);
    Logger::setCoutMode(false);
    const auto& lines = capture.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("DEBUG : logger : AllocConsole: ", 0), 0u);
    EXPECT_EQ(lines[1], "DEBUG : logger : windowMode: 1\n");
    EXPECT_EQ(lines[2], "DEBUG : logger : windowMode: 1 (NO CHANGE)\n");
    EXPECT_EQ(lines[3], "DEBUG : logger : coutMode: 0\n");
}
