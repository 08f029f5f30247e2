#pragma once
// What the level loader knows of a level: its number and the paths of its
// two map bitmaps. The game's levels derive from it; the loader owns them
// and makes each through the maker the game hands it, so the terrain layer
// never depends on the level above it. Main thread only.

#include <string>
#include <utility>

class MapLevel {
public:
    // The paths are "maps/<file name>".
    MapLevel(int levelNumber, std::string heightMapPath, std::string objectMapPath)
        : number(levelNumber), heightMapFile(std::move(heightMapPath)), objectMapFile(std::move(objectMapPath)) {}
    virtual ~MapLevel() = default;
    MapLevel(const MapLevel&) = delete;
    MapLevel& operator=(const MapLevel&) = delete;

    int levelId() const { return number; }
    const std::string& heightMapPath() const { return heightMapFile; }
    const std::string& objectMapPath() const { return objectMapFile; }

private:
    int number;
    std::string heightMapFile;
    std::string objectMapFile;
};
