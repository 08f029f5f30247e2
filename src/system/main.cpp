// Quops: entry point. Parses the command line, moves into the data folder
// and runs the game.

#include "map/LevelLoader.h"
#include "map/MapLevel.h"
#include "platform/MessageBox.h"
#include "system/Options.h"
#include "system/System.h"
#include "utils/Version.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A start level beyond the levels found would never be played: refuse it
// before the window opens, naming the levels there are. Without any level
// the game's own start-up reports the empty folder.
bool startLevelExists(int level) {
    cLevelLoader loader;
    const bool listed = loader.loadLevels([](int id, const std::string& heightMap, const std::string& objectMap) {
        return std::make_unique<MapLevel>(id, heightMap, objectMap);
    });
    const int count = static_cast<int>(loader.levelCount());
    if (!listed || count == 0 || level <= count) return true;
    if (count == 1)
        std::fprintf(stderr, "quops: there is no level %d; the only level found is 1\n", level);
    else
        std::fprintf(stderr, "quops: there is no level %d; the levels found are 1 to %d\n", level, count);
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quops: %s\n%s", error.c_str(), usageText(argv[0]).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText(argv[0]).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(versionTitle);
        return 0;
    }
    platform::setDialogsEnabled(options.dialogs);

    // Screenshots named on the command line are relative to where the player
    // started the game, not to the data folder.
    if (!options.screenshot.empty())
        options.screenshot = std::filesystem::absolute(options.screenshot).string();

    const std::string dataDir = chooseDataDir(options);
    if (dataDir.empty()) {
        std::fprintf(stderr,
                     "quops: no Quops data folder in the current folder or beside the program (the folders maps, "
                     "models, textures, graphics, shaders and sounds); use --datadir DIR\n");
        return 2;
    }
    if (!looksLikeDataDir(dataDir)) {
        std::fprintf(stderr,
                     "quops: '%s' is not a Quops data folder (it needs the folders maps, models, textures, "
                     "graphics, shaders and sounds); use --datadir DIR\n",
                     dataDir.c_str());
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "quops: cannot enter the data folder '%s': %s\n", dataDir.c_str(), ec.message().c_str());
        return 2;
    }
    if (!startLevelExists(options.level)) return 2;
    return runGame(options);
}
