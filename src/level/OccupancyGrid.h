#pragma once
// Which soldier stands on each map cell this frame: one id per cell,
// row-major, 0 for nobody. The level clears it at the start of every update
// and the soldiers mark their cells as they move; hits are looked up here.

#include <cstdint>
#include <vector>

class cOccupancyGrid {
public:
    static constexpr std::int32_t outside = -1;  // the answer for cells off the grid

    // New size; a width or height below 1 keeps the old one. All cells 0.
    void resize(int newWidth, int newHeight);
    void clear();
    // Writes id into the cell when layer is 0 and the cell is inside; later
    // marks overwrite earlier ones.
    void mark(int cellX, int cellY, std::int32_t id, int layer = 0);
    // The id on the cell, `outside` off the grid.
    std::int32_t at(int cellX, int cellY) const;
    // The cell under a map point (integer parts of its coordinates).
    std::int32_t atPoint(float px, float py) const;
    void markPoint(float px, float py, std::int32_t id);

    bool inside(int cellX, int cellY) const {
        return cellX >= 0 && cellY >= 0 && cellX < width && cellY < height;
    }

    std::int32_t width = 0;
    std::int32_t height = 0;

private:
    std::vector<std::int32_t> cells;
};
