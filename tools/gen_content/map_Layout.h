#pragma once
// Level layouts for the map generator: the readable description of a level
// (what a designer edits), the grid it turns into (heights, water, forest,
// soldiers) and the two bitmaps the game reads.
//
// Coordinates are map cells: x = column, y = row in the game's row order
// (row 0 is the first row of the bitmap file, the bottom of the picture).
// Heights are in world units: the height map stores 255 - 10 * height as a
// grey level, so 0 is white (lowest) and 25.5 is black (highest).

#include "assets/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content::maps {

struct Cell {
    int x = 0;
    int y = 0;
};

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// A lake: water inside a slightly wobbly circle, the ground around it sinks
// to the shore level so the water sits in a hollow.
struct Lake {
    Point centre;
    double radius = 0.0;
};

// A line feature along a polyline: a ridge raises the ground, a valley
// lowers it, a river is water `width` cells wide between low banks.
struct Stroke {
    enum Kind { Ridge, Valley, River };
    Kind kind = Ridge;
    std::vector<Point> points{};
    double width = 0.0;   // cells across the whole feature
    double height = 0.0;  // world units raised (ridge) or lowered (valley)
    double bank = 0.0;    // river: cells over which the banks climb back to the land
    double meander = 0.15; // sideways wander of the course, share of a segment's length
};

struct LevelDesc {
    const char* name = "";
    int size = 64;             // the map is size x size cells
    std::uint64_t seed = 1;

    // Ground.
    double baseHeight = 4.0;   // the plain, world units
    double rolling = 3.0;      // amplitude of the broad undulation
    double rollingScale = 24;  // cells between undulation crests
    int hillCount = 0;
    double hillHeight = 0.0;   // tallest hill, world units
    double hillRadius = 0.0;   // typical hill radius, cells
    std::vector<Stroke> strokes{};
    std::vector<Lake> lakes{};

    // Forest.
    int forestPatches = 0;
    double patchRadius = 0.0;  // cells
    double patchDensity = 0.0; // 0 none, 1 solid core
    double forestCover = 0.0;  // share of the whole map under forest (dense woods)
    int clearings = 0;         // open glades cut into the cover, joined by trails
    double clearingRadius = 0.0;

    bool winter = false;

    // Soldiers.
    Cell start;
    int enemyCount = 0;
    int groupSize = 1;         // enemies stand in groups of up to this many
    double minEnemyDistance = 20.0;  // no group closer to the start than this
};

// The level as a grid, ready to be checked and written.
struct Layout {
    int size = 0;
    bool winter = false;
    std::vector<double> height;      // world units, size * size
    std::vector<std::uint8_t> water; // 1 = lake or river
    std::vector<std::uint8_t> forest;
    Cell start;
    std::vector<Cell> enemies;

    int index(int x, int y) const { return x + y * size; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size; }
};

// Builds the grid of a level. Throws std::runtime_error when the description
// cannot be laid out (start in water, no room for the enemies).
Layout buildLayout(const LevelDesc& desc);

// Cells the squad can walk to from the cell given: 4-connected steps over
// every cell that is not forest (water can be waded). 1 = reachable.
std::vector<std::uint8_t> reachableFrom(const Layout& layout, Cell from);

// The rules every level keeps; an empty result when they hold, else the
// first broken rule in words.
std::string checkLayout(const Layout& layout, const LevelDesc& desc);

// The two bitmaps of a layout.
Image heightMapImage(const Layout& layout);
Image objectMapImage(const Layout& layout);

// Key colours of the two bitmaps, as the game reads them.
inline constexpr std::uint8_t waterKey[3] = {0, 0, 255};
inline constexpr std::uint8_t forestKey[3] = {0, 255, 0};
inline constexpr std::uint8_t enemyKey[3] = {255, 0, 0};
inline constexpr std::uint8_t startKey[3] = {255, 255, 0};
inline constexpr std::uint8_t snowMarker[3] = {255, 255, 255};
inline constexpr std::uint8_t openGround[3] = {0, 0, 0};

} // namespace content::maps
