/*
 * Keeps one soldier id per map cell in a flat row-major vector and answers lookups by cell or by
 * map point. The point forms reject coordinates that would not truncate onto the grid before
 * converting them, then pass the cell to the cell forms, which check bounds again.
 */
#include "level/OccupancyGrid.h"

#include <algorithm>

void cOccupancyGrid::resize(int newWidth, int newHeight) {
    if (newWidth >= 1) width = newWidth;
    if (newHeight >= 1) height = newHeight;
    // Every cell is reset to 0 even when the size is unchanged. Two invalid arguments on a fresh
    // grid leave it 0 by 0 and empty.
    cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

void cOccupancyGrid::clear() { std::fill(cells.begin(), cells.end(), 0); }

void cOccupancyGrid::mark(int cellX, int cellY, std::int32_t id, int layer) {
    if (layer != 0 || !inside(cellX, cellY)) return;
    // Row-major: cell (3, 2) on a 10-wide grid is index 23.
    cells[static_cast<std::size_t>(cellY) * static_cast<std::size_t>(width) + static_cast<std::size_t>(cellX)] = id;
}

std::int32_t cOccupancyGrid::at(int cellX, int cellY) const {
    if (!inside(cellX, cellY)) return outside;
    return cells[static_cast<std::size_t>(cellY) * static_cast<std::size_t>(width) + static_cast<std::size_t>(cellX)];
}

namespace {
// The point truncates into [0, size) exactly when it lies in (-1, size); the
// check comes first so that huge or NaN coordinates are never converted.
bool truncatesInto(float v, int size) { return v > -1.0f && v < static_cast<float>(size); }
} // namespace

std::int32_t cOccupancyGrid::atPoint(float px, float py) const {
    if (!truncatesInto(px, width) || !truncatesInto(py, height)) return outside;
    return at(static_cast<int>(px), static_cast<int>(py));
}

void cOccupancyGrid::markPoint(float px, float py, std::int32_t id) {
    if (!truncatesInto(px, width) || !truncatesInto(py, height)) return;
    mark(static_cast<int>(px), static_cast<int>(py), id);
}
