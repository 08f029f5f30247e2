#pragma once
// The log's terminal window. On this platform the process has no console of
// its own to allocate: "opening" the terminal means attaching to the
// controlling terminal, if there is one. Main thread only.

#include <cstddef>

namespace platform {

// Attaches to the controlling terminal; false when the process has none.
bool openTerminal();
void closeTerminal();
// Writes the bytes to the attached terminal; nothing when none is attached.
void writeTerminal(const char* text, std::size_t length);
// Whether standard output is that same terminal (then a line written to
// standard output is already visible there).
bool stdoutIsTerminal();

} // namespace platform
