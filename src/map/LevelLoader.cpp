/*
 * Finds levels in the map folder, where each needs a height picture and an object picture named
 * like map001h.bmp and map001o.bmp. Valid names are sorted by number into two maps; levels are
 * then built in id order starting at 1. Building stops at the first gap, at a missing object
 * picture or at a failed construction. The loader owns the levels; dispose frees them, and
 * loadLevels calls it only after the folder has been listed.
 */
#include "map/LevelLoader.h"

#include "platform/Directory.h"
#include "utils/Logger.h"

#include <cstring>
#include <map>
#include <string>

static const Logger log("LevelLoader");

namespace {

// "map" (3) + three digits (3) + type (1) + ".bmp" (4) = 11.
constexpr std::size_t nameLength = 11;   // "map001h.bmp"
constexpr const char* prefix = "map";
constexpr std::size_t prefixLength = 3;
constexpr std::size_t numberPos = 3;     // three digits from here
constexpr std::size_t numberLength = 3;
constexpr std::size_t typePos = 6;
// typePos is zero-based.
constexpr int typePosForUser = 7;        // counted from 1 in the warning
constexpr char heightType = 'h';
constexpr char objectType = 'o';
constexpr const char* extension = ".bmp";
constexpr std::size_t extensionPos = 7;
constexpr int firstLevelId = 1;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

cLevelLoader::~cLevelLoader() {
    log.debug("+~cLevelLoader()\n");
    dispose();
    log.debug("-~cLevelLoader()\n");
}

// Checks run in order and the first failure logs a warning. A null name is rejected without a
// warning, and matching is case-sensitive.
bool cLevelLoader::isValidMapName(const char* name) {
    if (!name) return false;
    if (std::strlen(name) != nameLength) {
        log.warn("map name '%s' invalid length\n", name);
        return false;
    }
    if (std::memcmp(name, prefix, prefixLength) != 0) {
        log.warn("map name '%s' doesn't start with 'map'\n", name);
        return false;
    }
    for (std::size_t i = numberPos; i < numberPos + numberLength; ++i) {
        if (!isDigit(name[i])) {
            log.warn("map name '%s' doesn't have number on '%c%c%c'\n", name, name[numberPos],
                     name[numberPos + 1], name[numberPos + 2]);
            return false;
        }
    }
    if (name[typePos] != heightType && name[typePos] != objectType) {
        log.warn("map name '%s' doesn't have correct type ('%c' or '%c') on pos %d\n", name, heightType,
                 objectType, typePosForUser);
        return false;
    }
    // Compares the last four characters, from position 7.
    if (std::memcmp(name + extensionPos, extension, nameLength - extensionPos) != 0) {
        log.warn("map name '%s' doesn't end with '.bmp'\n", name);
        return false;
    }
    return true;
}

// Expects a name that has passed isValidMapName. Digits are read until the first non-digit, e.g.
// "map012h.bmp": 0, 1, 12.
int cLevelLoader::mapIdFromName(const char* name) {
    int id = 0;
    for (std::size_t i = numberPos; i < numberPos + numberLength && isDigit(name[i]); ++i)
        id = id * 10 + (name[i] - '0');
    return id;
}

char cLevelLoader::mapTypeFromName(const char* name) {
    return name[typePos];
}

bool cLevelLoader::loadLevels(const LevelMaker& make) {
    std::vector<platform::DirEntry> entries;
    // If the listing fails, the old levels stay loaded because dispose has not run yet.
    if (!platform::listDirectory(mapFolder, entries)) {
        log.error("Invalid file handle.\n");
        return false;
    }
    dispose();

    std::map<int, std::string> heightMaps;
    std::map<int, std::string> objectMaps;
    for (const platform::DirEntry& entry : entries) {
        if (entry.isDirectory) continue;
        const char* name = entry.name.c_str();
        // A pipe or a device named like a map would block its reading.
        if (!entry.isRegular) {
            log.warn("skipping '%s': not a regular file\n", name);
            continue;
        }
        log.debug("Found file: '%s'\n", name);
        if (!isValidMapName(name)) continue;
        const int id = mapIdFromName(name);
        const char type = mapTypeFromName(name);
        if (type == heightType)
            heightMaps[id] = entry.name;
        else
            objectMaps[id] = entry.name;
        log.debug("OK, id: %d t: %c\n", id, type);
    }

    int expected = firstLevelId;
    // std::map visits ids in ascending order. Id 0 is below 1 and is skipped. With ids 1, 2 and 4,
    // levels 1 and 2 are made and 4 ends the loop.
    for (const auto& [id, heightName] : heightMaps) {
        if (id < expected) {
            log.warn("Level id: %d is greater than maps id: %d - SKIPPING map\n", expected, id);
            continue;
        }
        if (id != expected) {
            log.warn("Level id: %d doesn't match with maps id: %d\n", expected, id);
            break;
        }
        const auto object = objectMaps.find(id);
        if (object == objectMaps.end()) {
            log.warn("No obj part found for map %d\n", expected);
            break;
        }
        log.info("Creating level from '%s' with id: %d\n", heightName.c_str(), id);
        const std::string heightPath = std::string(mapFolder) + "/" + heightName;
        const std::string objectPath = std::string(mapFolder) + "/" + object->second;
        std::unique_ptr<MapLevel> level =
            make ? make(id, heightPath, objectPath) : std::make_unique<MapLevel>(id, heightPath, objectPath);
        if (!level) {
            log.error("No level could be made for map %d\n", id);
            break;
        }
        levels.push_back(std::move(level));
        ++expected;
    }
    log.info("Found %d level(s)\n", static_cast<int>(levels.size()));
    // True even when no level was found.
    return true;
}

MapLevel* cLevelLoader::getLevelById(int id) const {
    // Linear search; null when no level has that id.
    for (const auto& level : levels)
        if (level && level->levelId() == id) return level.get();
    return nullptr;
}

void cLevelLoader::dispose() {
    log.debug("+dispose()\n");
    for (auto& level : levels) level.reset();
    levels.clear();
    log.debug("-dispose()\n");
}
