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
    std::string text = message;
    int exitCode = 1;
    if (withSystemError) {
        const int code = platform::lastErrorCode();
        text = message + " failed with error " + std::to_string(code) + ": " + platform::errorText(code);
        if (code != 0) exitCode = code & 0xFF ? code & 0xFF : 1;
    }
    std::fprintf(stderr, "Quops: %s\n", text.c_str());
    std::fflush(stderr);
    log.error("%s\n", text.c_str());
    if (withSystemError) log.error("error: %ud\n", static_cast<unsigned>(platform::lastErrorCode()));
    if (fatalHook) {
        fatalHook(text, exitCode);
        throw FatalErrorCalled{text, exitCode};
    }
    platform::showMessageBox("Quops Error", text, platform::MessageIcon::Error);
    log.debug("Closing game. Bye.\n");
    std::_Exit(exitCode);
}

double randomRange(float low, float high) {
    const int r = std::rand() % 32768;
    return low + (high - low) * r / 32767.0;
}

void seedRandom(unsigned int seed) { std::srand(seed); }
