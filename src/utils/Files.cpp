#include "utils/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace files {

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

namespace {

// A name beside the target that no other writer picks at the same moment.
std::string temporaryName(const std::string& path) {
    static std::mt19937 generator{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(generator()));
    return path + suffix;
}

} // namespace

bool replaceFile(const std::string& path, const void* bytes, std::size_t size, std::string& error) {
    // Only a regular file is replaced: renaming over a device, a pipe or a
    // folder would destroy something that is not ours.
    std::error_code statusError;
    const auto status = std::filesystem::status(path, statusError);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = "'" + path + "' is not a regular file";
        return false;
    }
    const std::string temporary = temporaryName(path);
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (!file) {
        error = "cannot create '" + temporary + "': " + std::strerror(errno);
        return false;
    }
    bool ok = size == 0 || std::fwrite(bytes, 1, size, file) == size;
    int savedErrno = ok ? 0 : errno;
    if (std::fflush(file) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        error = "cannot write '" + temporary + "': " + std::strerror(savedErrno);
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot rename '" + temporary + "' to '" + path + "': " + ec.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace files
