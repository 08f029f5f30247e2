#include "platform/SystemError.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>

namespace platform {

int lastErrorCode() { return errno; }

std::string errorText(int code) {
    std::string text = code != 0 ? std::strerror(code) : "no system error";
    const char* sdl = SDL_GetError();
    if (sdl && *sdl) text += std::string(" (") + sdl + ")";
    return text;
}

} // namespace platform
