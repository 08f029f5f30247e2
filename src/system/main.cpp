// Quops: entry point. Parses the command line, moves into the data folder
// and runs the game.

#include "platform/MessageBox.h"
#include "system/Options.h"
#include "system/System.h"

#include <cstdio>
#include <filesystem>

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
        std::puts("Quops  v.0.0.4.0001");
        return 0;
    }
    platform::setDialogsEnabled(options.dialogs);

    // Screenshots named on the command line are relative to where the player
    // started the game, not to the data folder.
    if (!options.screenshot.empty())
        options.screenshot = std::filesystem::absolute(options.screenshot).string();

    const std::string dataDir = chooseDataDir(options);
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
    return runGame(options);
}
