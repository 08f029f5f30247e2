#pragma once
// File helpers shared by the readers and writers. Readers open only regular
// files: a named pipe or a device named like a map, model or cache would
// otherwise block the game in its open for ever. Writers replace a file
// whole: the new contents go to a temporary file in the same folder, which is
// then renamed over the old one, so a kill, a full disk or a file-size limit
// during the write leaves the previous file as it was.

#include <cstdint>
#include <string>
#include <vector>

namespace files {

// True when `path` names a regular file (after following links).
bool isRegularFile(const std::string& path);

// Replaces the file at `path` with `bytes`. False with a reason in `error`
// when any step fails, or when `path` names something that is not a regular
// file (a device, a pipe, a folder); the previous file is then untouched and
// no temporary file is left behind.
bool replaceFile(const std::string& path, const void* bytes, std::size_t size, std::string& error);
inline bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    return replaceFile(path, bytes.data(), bytes.size(), error);
}

} // namespace files
