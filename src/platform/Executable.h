#pragma once
// Where the running program's own file lies, so it can find the files
// installed beside it without any path compiled in. Any thread.

#include <string>

namespace platform {

// Absolute path of the running executable; empty when it cannot be told.
std::string executablePath();

} // namespace platform
