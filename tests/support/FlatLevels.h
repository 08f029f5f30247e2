#pragma once
// A working folder for the game controller: the six data folders and
// `levels` tiny flat levels (8 x 8, mid-grey ground, nothing on it). Header
// only, so that the fuzz targets can use it as the tests do. False when a
// map cannot be written.

#include "assets/Image.h"

#include <cstdio>
#include <filesystem>

namespace testsupport {

inline bool writeFlatLevels(const std::filesystem::path& dir, int levels) {
    for (const char* f : {"maps", "models", "textures", "graphics", "shaders", "sounds"})
        std::filesystem::create_directories(dir / f);
    for (int id = 1; id <= levels; ++id) {
        Image heights(8, 8), objects(8, 8);
        for (int i = 0; i < 64; ++i) {
            heights.pixels[i] = packPixel(128, 128, 128, 255);
            objects.pixels[i] = packPixel(0, 0, 0, 255);
        }
        char name[32];
        std::snprintf(name, sizeof name, "maps/map%03dh.bmp", id);
        if (!heights.save((dir / name).string().c_str())) return false;
        std::snprintf(name, sizeof name, "maps/map%03do.bmp", id);
        if (!objects.save((dir / name).string().c_str())) return false;
    }
    return true;
}

} // namespace testsupport
