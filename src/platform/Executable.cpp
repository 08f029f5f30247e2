/*
 * Resolves the program's own path from the /proc/self/exe link; any error gives an empty string.
 */
#include "platform/Executable.h"

#include <filesystem>

namespace platform {

std::string executablePath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

} // namespace platform
