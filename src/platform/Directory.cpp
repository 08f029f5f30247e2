/*
 * Lists one folder with std::filesystem in its non-throwing form, recording each entry's name and
 * type.
 */
#include "platform/Directory.h"

#include <filesystem>

namespace platform {

bool listDirectory(const std::string& path, std::vector<DirEntry>& entries) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    // When the folder cannot be opened, entries is left as it was; it is cleared only after the
    // open succeeds.
    if (ec) return false;
    entries.clear();
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        // A failed step returns false and keeps the entries gathered so far.
        if (ec) return false;
        std::error_code typeError;
        // A failed type query gives false rather than ending the listing.
        const bool directory = it->is_directory(typeError);
        const bool regular = it->is_regular_file(typeError);
        entries.push_back({it->path().filename().string(), directory, regular});
    }
    return !ec;
}

} // namespace platform
