// Terrain from two fuzzed bitmaps: the input is cut at "\n--next--\n" into a
// height map and an object map, read by the bitmap reader and built into a
// map grid. The grid must match the pictures, and the queries must answer
// with known ground types and finite heights anywhere, on the map or off it.

#include "FuzzSupport.h"
#include "assets/Image.h"
#include "map/Map.h"
#include "utils/Logger.h"

#include <cmath>
#include <limits>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Logger::setGlobalLevel(-1), true);
    (void)quiet;
    std::vector<std::string> parts;
    fuzz::split(data, size, "\n--next--\n", 2, [&](const std::string& part) { parts.push_back(part); });
    if (parts.size() != 2) return 0;
    Image heights, objects;
    const auto bytes = [](const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); };
    if (!heights.load(fuzz::writeFile(fuzz::scratch() / "h.bmp", bytes(parts[0]), parts[0].size()).c_str())) return 0;
    if (!objects.load(fuzz::writeFile(fuzz::scratch() / "o.bmp", bytes(parts[1]), parts[1].size()).c_str())) return 0;
    // Keep each run small: the reader already bounds what a file can ask for.
    if (static_cast<long>(heights.width) * heights.height > 4096) return 0;

    cMap map;
    const bool built = map.buildFromBitmaps(heights, objects);
    const bool sameSize = heights.width == objects.width && heights.height == objects.height;
    FUZZ_CHECK(built == sameSize);
    if (!built) return 0;
    FUZZ_CHECK(map.width == heights.width && map.height == heights.height);
    FUZZ_CHECK(map.vertexCount == map.width * map.height);

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float probes[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 2.5f, static_cast<float>(map.width) - 1.0f,
                            static_cast<float>(map.width), 1e9f, -1e9f, inf, -inf, nan};
    for (const float x : probes) {
        for (const float y : probes) {
            const int type = map.getType(x, y);
            FUZZ_CHECK(type == 0 || type == 1 || type == 2 || type == 5);
            int t2 = -1;
            float h = nan;
            map.getTypeAndHeight(x, y, t2, h);
            FUZZ_CHECK(t2 == 0 || t2 == 1 || t2 == 2 || t2 == 5);
            FUZZ_CHECK(std::isfinite(map.getHeight(x, y)));
        }
    }
    return 0;
}
