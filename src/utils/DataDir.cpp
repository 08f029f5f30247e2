/*
 * Finds the game's data folder from the running program's location. A folder counts as the data
 * folder only when all six listed subfolders exist in it. The search tries the folder beside the
 * program, then the share/quops layout one level up, then "data" in up to three parent folders.
 * installedDataDir feeds the executable's own folder into that search.
 */
#include "utils/DataDir.h"

#include "platform/Executable.h"

#include <filesystem>

namespace {
constexpr const char* dataFolders[] = {"maps", "models", "textures", "graphics", "shaders", "sounds"};
} // namespace

bool looksLikeDataDir(const std::string& dir) { return missingDataFolders(dir).empty(); }

std::string missingDataFolders(const std::string& dir) {
    std::string missing;
    std::error_code ec;
    for (const char* folder : dataFolders) {
        // With the error_code overload, a path that is unreadable or absent counts as a missing
        // folder instead of throwing.
        if (std::filesystem::is_directory(std::filesystem::path(dir) / folder, ec)) continue;
        if (!missing.empty()) missing += ", ";
        missing += folder;
    }
    return missing;
}

std::string dataDirBeside(const std::string& programDir) {
    namespace fs = std::filesystem;
    if (programDir.empty()) return {};
    // A build tree puts programs up to this many folders below the source
    // folder (build/, build/tests/, build/tools/...).
    constexpr int buildTreeDepth = 3;
    const fs::path dir = fs::path(programDir).lexically_normal();
    for (const fs::path& candidate : {dir / "data", (dir.parent_path() / "share" / "quops" / "data")})
        if (looksLikeDataDir(candidate.string())) return candidate.string();
    fs::path above = dir;
    // At the root, parent_path returns the same path, so the loop stops there before climbing
    // three levels. For "/a/build/tests" it tries /a/build/data, then /a/data, then /data.
    for (int up = 0; up < buildTreeDepth && above.has_parent_path() && above != above.parent_path(); ++up) {
        above = above.parent_path();
        const fs::path candidate = above / "data";
        if (looksLikeDataDir(candidate.string())) return candidate.string();
    }
    return {};
}

std::string installedDataDir() {
    const std::string program = platform::executablePath();
    // Without a known executable path there is no folder to start from, so nothing is found.
    return program.empty() ? std::string() : dataDirBeside(std::filesystem::path(program).parent_path().string());
}

