#include "platform/SystemError.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>

namespace platform {

SystemError lastError() {
    SystemError error;
    const int code = errno;  // read once: anything below may change it
    const char* library = SDL_GetError();
    if (library && *library) {
        // The library's report names what failed; errno is not set by its
        // failures and may be left over from something unrelated.
        error.text = library;
    } else {
        error.code = code;
        error.text = code != 0 ? std::strerror(code) : "no system error";
    }
    return error;
}

void clearLastError() {
    errno = 0;
    SDL_ClearError();
}

void setLastError(const std::string& text) {
    errno = 0;
    SDL_SetError("%s", text.c_str());
}

} // namespace platform
