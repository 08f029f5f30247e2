#pragma once
// One level of the game: its two map bitmaps, its terrain and, in time, its
// soldiers and state machine. The level loader creates one per numbered pair
// of map files; the game controller initialises the level it plays.

#include <string>

class cLevel {
public:
    cLevel(int id, const std::string& heightMapName, const std::string& objectMapName);
    virtual ~cLevel();
    cLevel(const cLevel&) = delete;
    cLevel& operator=(const cLevel&) = delete;

    int levelId() const { return id; }
    const std::string& heightMapPath() const { return heightMapFile; }
    const std::string& objectMapPath() const { return objectMapFile; }

private:
    int id;
    std::string heightMapFile;  // "maps/<name>"
    std::string objectMapFile;
};
