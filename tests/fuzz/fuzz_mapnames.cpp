// The map file-name grammar and the level list: the input is a list of file
// names, one per line, made into a "maps" folder of empty files. A name that
// passes the grammar must give a number and kind that print back to it, and
// the level list must be numbered 1, 2, 3 ... with both maps of each pair.

#include "FuzzSupport.h"
#include "map/LevelLoader.h"
#include "utils/Logger.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Logger::setGlobalLevel(-1), true);
    (void)quiet;
    const std::filesystem::path root = fuzz::scratch() / "names";
    const std::filesystem::path maps = root / "maps";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(maps);

    std::set<std::string> made;
    fuzz::split(data, size, "\n", 64, [&](const std::string& name) {
        const std::string clean = name.substr(0, std::strlen(name.c_str()));  // up to a NUL
        if (clean.empty() || clean.size() > 64 || clean.find('/') != std::string::npos || clean == "." ||
            clean == "..")
            return;
        if (cLevelLoader::isValidMapName(clean.c_str())) {
            const int id = cLevelLoader::mapIdFromName(clean.c_str());
            const char kind = cLevelLoader::mapTypeFromName(clean.c_str());
            FUZZ_CHECK(id >= 0 && id <= 999);
            FUZZ_CHECK(kind == 'h' || kind == 'o');
            char printed[16];
            std::snprintf(printed, sizeof printed, "map%03d%c.bmp", id, kind);
            FUZZ_CHECK(clean == printed);
        }
        std::FILE* f = std::fopen((maps / clean).c_str(), "wb");
        if (f) {
            std::fclose(f);
            made.insert(clean);
        }
    });

    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(root);
    cLevelLoader loader;
    FUZZ_CHECK(loader.loadLevels());
    for (int id = 1; id <= static_cast<int>(loader.levelCount()); ++id) {
        const MapLevel* level = loader.getLevelById(id);
        FUZZ_CHECK(level != nullptr && level->levelId() == id);
        char h[32], o[32];
        std::snprintf(h, sizeof h, "maps/map%03dh.bmp", id);
        std::snprintf(o, sizeof o, "maps/map%03do.bmp", id);
        FUZZ_CHECK(level->heightMapPath() == h && level->objectMapPath() == o);
        FUZZ_CHECK(made.count(h + 5) == 1 && made.count(o + 5) == 1);
    }
    FUZZ_CHECK(loader.getLevelById(static_cast<int>(loader.levelCount()) + 1) == nullptr);
    std::filesystem::current_path(old);
    return 0;
}
