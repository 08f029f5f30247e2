#pragma once
// Where the game's data lies: a folder holding the six data folders (maps,
// models, textures, graphics, shaders, sounds), found from the program's own
// location, never from a path compiled in.

#include <string>

// Whether `dir` holds the six data folders.
bool looksLikeDataDir(const std::string& dir);
// The data folders `dir` lacks, comma-separated in their usual order
// ("shaders, sounds"); empty when it has them all.
std::string missingDataFolders(const std::string& dir);

// The data folder that belongs to a program in `programDir`: "data" beside
// it, "../share/quops/data" (an installed program), or, for a program built
// inside the source tree, the "data" folder of a folder above it. Empty when
// none of them holds the six data folders.
std::string dataDirBeside(const std::string& programDir);

// dataDirBeside for the running program.
std::string installedDataDir();
