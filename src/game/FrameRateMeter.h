#pragma once
// The frame rate in the top-right corner, drawn with vector digits. Counts
// every drawn frame and shows the count of the last window of at least half
// a second, doubled.

#include "utils/Stopwatch.h"

#include <cstdint>

class FrameRateMeter {
public:
    static constexpr int windowMs = 500;

    FrameRateMeter() = default;

    void resize(int width, int height);
    // Counts the frame; draws when visible. Call after the 2-D set-up.
    void draw();
    // Counting alone, with the elapsed time of the current window given.
    void count(std::int64_t elapsedMs);

    int marginX = 25;
    int marginY = 25;
    int width = 800;
    int height = 600;
    bool visible = false;
    Stopwatch clock{true};
    int frames = 0;
    int fps = 0;
    bool opaque = false;
    std::uint32_t warnBelow = 10;
};
