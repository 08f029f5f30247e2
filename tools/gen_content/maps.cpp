// The game's levels. Each entry of the table below is one level: the game
// finds them as maps/map001h.bmp + maps/map001o.bmp, map002..., in table
// order. Levels grow in size and in the number of enemies; edit a line, run
// gen_content --only maps, and play.
//
// Coordinates are cells, x to the right and y upwards in the picture (row 0
// is the bottom row of the bitmap). Heights are world units (0 lowest, 25.5
// highest; the game adds up to 3.5 of its own jitter).

#include "Content.h"
#include "map_Layout.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace content {
namespace {

using maps::Lake;
using maps::LevelDesc;
using maps::Stroke;

const std::vector<LevelDesc>& levelTable() {
    static const std::vector<LevelDesc> levels = {
        // 1: a small meadow with a few copses and three lone sentries.
        {.name = "Green meadow", .size = 64, .seed = 0x51A7E001,
         .baseHeight = 4.0, .rolling = 3.0, .rollingScale = 20,
         .hillCount = 4, .hillHeight = 9.0, .hillRadius = 11.0,
         .forestPatches = 5, .patchRadius = 9.0, .patchDensity = 0.55,
         .start = {10, 10}, .enemyCount = 3, .groupSize = 1, .minEnemyDistance = 24},

        // 2: a big lake in the middle and a pond; pairs of enemies around the water.
        {.name = "Lakeside", .size = 96, .seed = 0x51A7E002,
         .baseHeight = 5.0, .rolling = 3.0, .rollingScale = 24,
         .hillCount = 6, .hillHeight = 11.0, .hillRadius = 14.0,
         .lakes = {{{56, 50}, 15}, {{22, 74}, 7}},
         .forestPatches = 8, .patchRadius = 11.0, .patchDensity = 0.55,
         .start = {12, 12}, .enemyCount = 6, .groupSize = 2, .minEnemyDistance = 28},

        // 3: dense woods; glades joined by narrow trails, a pond in one corner.
        {.name = "Deep woods", .size = 128, .seed = 0x51A7E003,
         .baseHeight = 5.0, .rolling = 4.0, .rollingScale = 28,
         .hillCount = 5, .hillHeight = 9.0, .hillRadius = 18.0,
         .lakes = {{{100, 28}, 7}},
         .forestCover = 0.72, .clearings = 7, .clearingRadius = 8.0,
         .start = {16, 110}, .enemyCount = 9, .groupSize = 3, .minEnemyDistance = 30},

        // 4: the first winter: snowy hills behind a long ridge, a frozen-looking lake.
        {.name = "First snow", .size = 160, .seed = 0x51A7E004,
         .baseHeight = 6.0, .rolling = 4.0, .rollingScale = 30,
         .hillCount = 10, .hillHeight = 11.0, .hillRadius = 18.0,
         .strokes = {{Stroke::Ridge, {{16, 118}, {70, 98}, {144, 128}}, 26, 8.0}},
         .lakes = {{{110, 50}, 12}},
         .forestPatches = 14, .patchRadius = 13.0, .patchDensity = 0.55,
         .winter = true,
         .start = {20, 20}, .enemyCount = 12, .groupSize = 3, .minEnemyDistance = 34},

        // 5: a river runs through a broad valley between two ranges of hills.
        {.name = "River valley", .size = 192, .seed = 0x51A7E005,
         .baseHeight = 9.0, .rolling = 4.0, .rollingScale = 32,
         .hillCount = 14, .hillHeight = 10.0, .hillRadius = 20.0,
         .strokes = {{Stroke::Valley, {{0, 100}, {60, 88}, {124, 110}, {192, 96}}, 70, 7.0},
                     {Stroke::River, {{0, 100}, {60, 88}, {124, 110}, {192, 96}}, 6, 0.0, 14}},
         .forestPatches = 16, .patchRadius = 15.0, .patchDensity = 0.55,
         .start = {24, 22}, .enemyCount = 16, .groupSize = 3, .minEnemyDistance = 40},

        // 6: high winter country: two ridges, mountain tarns, pine woods.
        {.name = "Frozen highlands", .size = 224, .seed = 0x51A7E006,
         .baseHeight = 7.0, .rolling = 5.0, .rollingScale = 36,
         .hillCount = 18, .hillHeight = 11.0, .hillRadius = 22.0,
         .strokes = {{Stroke::Ridge, {{20, 70}, {110, 90}, {204, 60}}, 30, 7.0},
                     {Stroke::Ridge, {{30, 170}, {120, 150}, {200, 190}}, 30, 7.0}},
         .lakes = {{{60, 120}, 9}, {{170, 124}, 11}, {{120, 200}, 7}},
         .forestPatches = 18, .patchRadius = 15.0, .patchDensity = 0.6,
         .winter = true,
         .start = {112, 16}, .enemyCount = 20, .groupSize = 4, .minEnemyDistance = 44},

        // 7: the last battle: lakes, woods and hills everywhere, many strong groups.
        {.name = "Last stand", .size = 256, .seed = 0x51A7E007,
         .baseHeight = 5.0, .rolling = 5.0, .rollingScale = 40,
         .hillCount = 22, .hillHeight = 12.0, .hillRadius = 22.0,
         .strokes = {{Stroke::Valley, {{130, 20}, {150, 110}, {120, 236}}, 40, 5.0}},
         .lakes = {{{66, 180}, 18}, {{192, 70}, 14}, {{156, 168}, 9}},
         .forestPatches = 18, .patchRadius = 15.0, .patchDensity = 0.7,
         .forestCover = 0.18,
         .start = {20, 20}, .enemyCount = 26, .groupSize = 4, .minEnemyDistance = 50},
    };
    return levels;
}

int percent(const std::vector<std::uint8_t>& flags) {
    int count = 0;
    for (const std::uint8_t f : flags) count += f ? 1 : 0;
    return flags.empty() ? 0 : static_cast<int>(100.0 * count / static_cast<double>(flags.size()) + 0.5);
}

} // namespace

void generateMaps(const std::string& dataDir) {
    const std::vector<LevelDesc>& levels = levelTable();
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const LevelDesc& desc = levels[k];
        const maps::Layout layout = maps::buildLayout(desc);
        const std::string broken = maps::checkLayout(layout, desc);
        if (!broken.empty()) throw std::runtime_error("level \"" + std::string(desc.name) + "\" breaks a rule: " + broken);

        char name[16];
        std::snprintf(name, sizeof name, "map%03d", static_cast<int>(k + 1));
        const std::string base = dataDir + "/maps/" + name;
        const std::string heightPath = base + "h.bmp";
        const std::string objectPath = base + "o.bmp";
        if (!maps::heightMapImage(layout).save(heightPath.c_str())) throw std::runtime_error("cannot write " + heightPath);
        if (!maps::objectMapImage(layout).save(objectPath.c_str())) throw std::runtime_error("cannot write " + objectPath);
        std::printf("  %s: %-17s %3d x %-3d %2d enemies, forest %2d%%, water %2d%%, %s\n", name, desc.name,
                    desc.size, desc.size, desc.enemyCount, percent(layout.forest), percent(layout.water),
                    desc.winter ? "winter" : "summer");
    }
}

} // namespace content
