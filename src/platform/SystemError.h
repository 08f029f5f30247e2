#pragma once
// The calling thread's last system error: the C library's errno, with the
// windowing library's own error text appended when it has one. Any thread.

#include <string>

namespace platform {

int lastErrorCode();
std::string errorText(int code);

} // namespace platform
