// Quops: entry point. Parses the command line, moves into the data folder
// and runs the game.

#include "map/LevelLoader.h"
#include "map/MapLevel.h"
#include "platform/MessageBox.h"
#include "system/Options.h"
#include "system/ReplaySession.h"
#include "system/System.h"
#include "utils/Version.h"

#include <cstdio>
#include <ctime>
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

    // A replay file is read and checked before anything starts; its settings
    // replace the command line's.
    ReplaySession replay;
    if (!options.replay.empty()) {
        if (!replay.startPlaying(options.replay, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        const Replay& recorded = replay.replay();
        options.seed = recorded.seed;
        options.fixedStep = recorded.step;
        options.level = recorded.level;
        options.windowWidth = recorded.windowWidth;
        options.windowHeight = recorded.windowHeight;
        options.fullscreen = recorded.fullscreen;
    }
    // A recorded run must replay the same: it has a seed and a fixed step.
    Replay recordSettings;
    if (!options.record.empty()) {
        options.record = std::filesystem::absolute(options.record).string();
        if (!options.seed) options.seed = static_cast<unsigned>(std::time(nullptr));
        if (options.fixedStep <= 0) {
            options.fixedStep = Replay::recordStepMs;
            recordSettings.stepChosenByRecorder = true;
        }
        recordSettings.seed = *options.seed;
        recordSettings.step = options.fixedStep;
        recordSettings.level = options.level;
        recordSettings.windowWidth = options.windowWidth;
        recordSettings.windowHeight = options.windowHeight;
        recordSettings.fullscreen = options.fullscreen;
    }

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
    if (const std::string missing = missingDataFolders(dataDir); !missing.empty()) {
        std::fprintf(stderr,
                     "quops: '%s' is not a Quops data folder: it has no %s (it needs the folders maps, models, "
                     "textures, graphics, shaders and sounds); use --datadir DIR\n",
                     dataDir.c_str(), missing.c_str());
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "quops: cannot enter the data folder '%s': %s\n", dataDir.c_str(), ec.message().c_str());
        return 2;
    }
    if (!startLevelExists(options.level)) return 2;
    if (!options.record.empty() && !replay.startRecording(options.record, recordSettings, error)) {
        std::fprintf(stderr, "quops: %s\n", error.c_str());
        return 2;
    }
    return runGame(options, options.record.empty() && options.replay.empty() ? nullptr : &replay);
}
