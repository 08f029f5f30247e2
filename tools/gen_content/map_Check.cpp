// The rules that make a level playable and winnable. The generator refuses to
// write a level that breaks one of them.

#include "map_Layout.h"

#include <cstdio>
#include <string>
#include <vector>

namespace content::maps {
namespace {

// An enemy this close to the start would open fire before the player moves.
constexpr int safeStartDistanceSquared = 10 * 10;

std::string cellText(Cell c) {
    char text[48];
    // 48 bytes hold two formatted ints with room to spare.
    std::snprintf(text, sizeof text, "(%d, %d)", c.x, c.y);
    return text;
}

// Compares only the first three bytes of the pixel with the key, in order.
bool samePixel(const std::uint8_t* pixel, const std::uint8_t (&rgb)[3]) {
    return pixel[0] == rgb[0] && pixel[1] == rgb[1] && pixel[2] == rgb[2];
}

} // namespace

// Returns an empty string when every rule holds; otherwise the message for the first rule broken.
std::string checkLayout(const Layout& layout, const LevelDesc& desc) {
    const std::size_t cells = static_cast<std::size_t>(layout.size) * layout.size;
    // The sizes are checked first because every later index assumes vectors of size × size
    // entries.
    if (layout.size != desc.size || layout.height.size() != cells || layout.water.size() != cells ||
        layout.forest.size() != cells)
        return "the grid does not have the size of the description";

    const Cell s = layout.start;
    // The bounds check must come before index() is used on the start.
    if (!layout.inside(s.x, s.y)) return "the start " + cellText(s) + " is off the map";
    if (layout.water[layout.index(s.x, s.y)]) return "the start " + cellText(s) + " is in water";
    if (layout.forest[layout.index(s.x, s.y)]) return "the start " + cellText(s) + " is in forest";

    if (static_cast<int>(layout.enemies.size()) != desc.enemyCount)
        return "placed " + std::to_string(layout.enemies.size()) + " enemies instead of " +
               std::to_string(desc.enemyCount);

    // reachableFrom floods through four-neighbour cells that are not forest, so water does not
    // block reachability here; enemies in water are caught separately.
    const std::vector<std::uint8_t> reachable = reachableFrom(layout, s);
    std::vector<std::uint8_t> occupied(cells, 0);
    // The start is marked occupied, so an enemy on the start cell is reported as sharing it.
    occupied[layout.index(s.x, s.y)] = 1;
    for (const Cell& e : layout.enemies) {
        if (!layout.inside(e.x, e.y)) return "enemy " + cellText(e) + " is off the map";
        const int i = layout.index(e.x, e.y);
        if (occupied[i]) return "two soldiers share the cell " + cellText(e);
        occupied[i] = 1;
        if (layout.water[i]) return "enemy " + cellText(e) + " stands in water";
        if (layout.forest[i]) return "enemy " + cellText(e) + " stands in forest";
        if (!reachable[i]) return "enemy " + cellText(e) + " cannot be reached from the start";
        const int dx = e.x - s.x;
        const int dy = e.y - s.y;
        // Squared distances avoid sqrt. A distance of exactly ten still fails: dx=6, dy=8 gives
        // 100.
        if (dx * dx + dy * dy <= safeStartDistanceSquared)
            return "enemy " + cellText(e) + " is within ten cells of the start";
    }

    // The bitmaps must say what the layout says: one start, the enemies,
    // forest, water and the season.
    const Image heights = heightMapImage(layout);
    const Image objects = objectMapImage(layout);
    int starts = 0;
    int enemies = 0;
    for (int y = 0; y < layout.size; ++y) {
        for (int x = 0; x < layout.size; ++x) {
            const std::uint8_t* o = objects.at(x, y);
            starts += samePixel(o, startKey);
            enemies += samePixel(o, enemyKey);
            // On winter maps heightMapImage overwrites this corner pixel with the snow marker, so
            // the water comparison skips it.
            const bool winterMarker = x == 0 && y == layout.size - 1 && layout.winter;
            const std::uint8_t* h = heights.at(x, y);
            // Water must match in both directions: a water-key pixel on dry ground fails, and so
            // does a grey pixel over water.
            if (!winterMarker && samePixel(h, waterKey) != (layout.water[layout.index(x, y)] != 0))
                return "the height map's water differs from the layout at " + cellText({x, y});
        }
    }
    // objectMapImage writes the start last, over any other key; the earlier occupancy check means
    // it cannot hide an enemy pixel.
    if (starts != 1) return "the object map has " + std::to_string(starts) + " start pixels";
    if (enemies != desc.enemyCount) return "the object map has " + std::to_string(enemies) + " enemy pixels";
    const bool marked = samePixel(heights.at(0, layout.size - 1), snowMarker);
    if (marked != layout.winter) return layout.winter ? "the snow marker is missing" : "a summer map carries the snow marker";
    return {};
}

} // namespace content::maps
