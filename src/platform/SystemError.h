#pragma once
// The calling thread's last system error, taken once: the C library's errno
// and the windowing library's own report of its last failure (its failures
// do not set errno). Any thread.

#include <string>

namespace platform {

struct SystemError {
    int code = 0;       // errno when the failure is the C library's, else 0
    std::string text;   // what failed, in words; never empty
};

// The windowing library's report when it has one, else errno's (read once).
SystemError lastError();
// Forgets both, so the next snapshot only tells of what fails after this call.
void clearLastError();
// Records a failure found by the game itself (for example an OpenGL context
// that is too old), so the next snapshot reports it.
void setLastError(const std::string& text);

} // namespace platform
