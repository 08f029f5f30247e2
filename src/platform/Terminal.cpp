/*
 * Keeps one write-only descriptor on /dev/tty in a file-level variable; opening is idempotent, and
 * writes are dropped while no terminal is attached.
 */
#include "platform/Terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
int terminalFd = -1;
}

bool openTerminal() {
    if (terminalFd >= 0) return true;
    terminalFd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return terminalFd >= 0;
}

void closeTerminal() {
    if (terminalFd >= 0) ::close(terminalFd);
    terminalFd = -1;
}

void writeTerminal(const char* text, std::size_t length) {
    if (terminalFd < 0 || length == 0) return;
    // Write failures are ignored, as for every log output.
    [[maybe_unused]] const ssize_t written = ::write(terminalFd, text, length);
}

bool stdoutIsTerminal() {
    if (!::isatty(STDOUT_FILENO) || terminalFd < 0) return false;
    struct stat out {}, tty {};
    // If either stat fails, the answer stays yes, since stdout is already known to be a terminal.
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(terminalFd, &tty) != 0) return true;
    return out.st_rdev == tty.st_rdev;
}

} // namespace platform
