#include "utils/Globals.h"

#include "platform/MessageBox.h"
#include "platform/SystemError.h"
#include "utils/Logger.h"

#include <cstdio>
#include <cstdlib>

namespace {
const Logger log("globals");
FatalErrorHook fatalHook = nullptr;
} // namespace

void setFatalErrorHook(FatalErrorHook hook) { fatalHook = hook; }

void fatalError(const std::string& message, bool withSystemError) {
    // Taken before anything else runs: logging and the message box may
    // themselves change the error state.
    const platform::SystemError error = withSystemError ? platform::lastError() : platform::SystemError{};
    std::string text = message;
    int exitCode = 1;
    if (withSystemError) {
        text = message + " failed with error " + std::to_string(error.code) + ": " + error.text;
        if ((error.code & 0xFF) != 0) exitCode = error.code & 0xFF;
    }
    std::fprintf(stderr, "Quops: %s\n", text.c_str());
    std::fflush(stderr);
    log.error("%s\n", text.c_str());
    if (withSystemError) log.error("error: %ud\n", static_cast<unsigned>(error.code));
    if (fatalHook) {
        fatalHook(text, exitCode);
        throw FatalErrorCalled{text, exitCode};
    }
    platform::showMessageBox("Quops Error", text, platform::MessageIcon::Error);
    log.debug("Closing game. Bye.\n");
    // The process ends without running destructors: every log output is
    // flushed here or its last lines are lost.
    Logger::flush();
    std::_Exit(exitCode);
}

double randomRange(float low, float high) {
    const int r = std::rand() % 32768;
    return low + (high - low) * r / 32767.0;
}

void seedRandom(unsigned int seed) { std::srand(seed); }
