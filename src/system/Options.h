#pragma once
// The game's command line.

#include "utils/DataDir.h"

#include <optional>
#include <string>

struct Options {
    bool help = false;
    bool version = false;
    std::string dataDir;               // empty: choose the default
    std::optional<unsigned> seed;      // instead of the time seed
    int frames = 0;                    // > 0: end normally after this many frames
    int fixedStep = 0;                 // > 0: every update gets this many ms
    std::string screenshot;            // save the last frame here on shut-down
    int level = 1;                     // the level to start at
    bool sound = false;                // switch the sound module on
    bool dialogs = true;               // message boxes on errors
    int windowWidth = 800;             // the window's client size at start
    int windowHeight = 600;
    bool fullscreen = false;           // start on the whole desktop
};

// Parses argv. On error returns false with a one-line reason in `error`.
bool parseOptions(int argc, const char* const argv[], Options& options, std::string& error);
std::string usageText(const char* program);

// The folder to run in: the option's value, else the current directory when
// it holds the six data folders, else the data folder installed beside the
// program (installedDataDir); empty when there is none.
std::string chooseDataDir(const Options& options);

