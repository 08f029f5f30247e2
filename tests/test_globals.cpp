// The fatal error report: which error it names, what it logs, how it ends.
#include "platform/SystemError.h"
#include "support/TestUtil.h"
#include "utils/Globals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct Reported {
    std::string text;
    int exitCode = -1;
};
Reported reported;
void record(const std::string& text, int exitCode) { reported = {text, exitCode}; }

Reported fail(const std::string& message, bool withSystemError) {
    reported = {};
    setFatalErrorHook(record);
    try {
        fatalError(message, withSystemError);
    } catch (const FatalErrorCalled&) {
    }
    setFatalErrorHook(nullptr);
    return reported;
}

} // namespace

TEST(FatalError, NamesTheCLibraryErrorOnceWithItsCode) {
    testsupport::LogCapture capture;
    platform::clearLastError();
    errno = EACCES;
    const Reported r = fail("fopen", true);
    EXPECT_EQ(r.text, "fopen failed with error 13: Permission denied");
    EXPECT_EQ(r.exitCode, 13);
    EXPECT_TRUE(capture.contains("ERROR : globals : fopen failed with error 13: Permission denied\n"));
    EXPECT_TRUE(capture.contains("ERROR : globals : error: 13d\n"));
}

// The windowing library does not set errno: its own report is what failed,
// and a stale errno must not be passed off as the reason.
TEST(FatalError, NamesTheWindowingLibrarysErrorAndStillEndsAsAFailure) {
    testsupport::LogCapture capture;
    errno = ENOENT;  // left over from something unrelated
    platform::setLastError("Could not create GL context");
    errno = ENOENT;
    const Reported r = fail("SDL_GL_CreateContext", true);
    EXPECT_EQ(r.text, "SDL_GL_CreateContext failed with error 0: Could not create GL context");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(capture.contains("ERROR : globals : error: 0d\n"));
    platform::clearLastError();
}

TEST(FatalError, WithoutSystemErrorReportsTheMessageAlone) {
    testsupport::LogCapture capture;
    const Reported r = fail("Game initialization failed.", false);
    EXPECT_EQ(r.text, "Game initialization failed.");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(capture.contains("ERROR : globals : Game initialization failed.\n"));
    EXPECT_FALSE(capture.contains("error: "));
}
