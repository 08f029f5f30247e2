#pragma once
// Directory listing: every entry of one folder with its name (no path) and
// whether it is a folder itself; "." and ".." are not listed. The order is
// the file system's. Any thread.

#include <string>
#include <vector>

namespace platform {

struct DirEntry {
    std::string name;
    bool isDirectory = false;
    // A regular file (after following links): not a folder, pipe or device.
    bool isRegular = false;
};

// False when the folder does not exist or cannot be read.
bool listDirectory(const std::string& path, std::vector<DirEntry>& entries);

} // namespace platform
