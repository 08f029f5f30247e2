#pragma once
// Finds the levels on disk. Every pair of bitmaps named "map", three digits,
// 'h' (height map) or 'o' (object map) and ".bmp" in the folder "maps" of
// the working directory is one level; levels are numbered 1, 2, 3 ... with
// no gap. The loader owns the levels; the game controller asks for them by
// number. Main thread only.

#include "map/MapLevel.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Makes the level of one map pair; the paths are "maps/<file name>".
using LevelMaker =
    std::function<std::unique_ptr<MapLevel>(int id, const std::string& heightMapPath, const std::string& objectMapPath)>;

class cLevelLoader {
public:
    static constexpr const char* mapFolder = "maps";

    cLevelLoader() = default;
    ~cLevelLoader();
    cLevelLoader(const cLevelLoader&) = delete;
    cLevelLoader& operator=(const cLevelLoader&) = delete;

    // The map file-name grammar; logs the first rule a name breaks.
    static bool isValidMapName(const char* name);
    // Number and kind ('h' or 'o') of a name that passed isValidMapName.
    static int mapIdFromName(const char* name);
    static char mapTypeFromName(const char* name);

    // Scans "maps" and rebuilds the level list, each level made by `make`
    // (a plain MapLevel when it is empty). False only when the folder cannot
    // be listed; the old list is then kept.
    bool loadLevels(const LevelMaker& make = {});
    // The level with this id, or null.
    MapLevel* getLevelById(int id) const;
    // Deletes every level.
    void dispose();

    std::size_t levelCount() const { return levels.size(); }

private:
    std::vector<std::unique_ptr<MapLevel>> levels;  // ascending id
};
