/*
 * Builds and reads a per-cell triangle index. buildCellIndex counting-sorts triangle positions
 * into one flat entry array, grouped by column-major cell, and the gather functions walk its
 * offset ranges to copy triangles back out. The index only points at the triangle list, so gathers
 * must run while that list is unchanged and before clearCellIndices drops the arrays.
 * hasWaterNeighbour is separate and reads the vertex grid row-major.
 */
#include "map/MapUtils.h"

#include "utils/Logger.h"

#include <algorithm>

[[maybe_unused]] static const Logger log("MapUtils");

namespace {

// Matches the value 1 that MapVertex::type uses for water.
constexpr std::int32_t waterType = 1;

// Cell of a corner vertex, or false when it is not on the grid.
bool cornerCell(const MapVertex* vertices, std::size_t vertexCount, int width, int height,
                std::uint32_t vertex, std::size_t& cell) {
    if (vertex >= vertexCount) return false;
    const float x = vertices[vertex].position[0];
    const float y = vertices[vertex].position[1];
    // Positions in (-1, 0) still pass and truncate toward zero to column or row 0, e.g. x = -0.5
    // gives column 0. The negated test also rejects NaN, since every comparison with NaN is false.
    if (!(x > -1.0f && x < static_cast<float>(width) && y > -1.0f && y < static_cast<float>(height)))
        return false;
    const int column = static_cast<int>(x);
    const int row = static_cast<int>(y);
    // Column-major, the layout gatherArea's contiguous row runs depend on.
    cell = static_cast<std::size_t>(column) * static_cast<std::size_t>(height) + static_cast<std::size_t>(row);
    return true;
}

} // namespace

void buildCellIndex(const std::vector<IndexTriple>& triangles, const MapVertex* vertices,
                    std::size_t vertexCount, int width, int height, CellIndex& index) {
    index.m_triangles = &triangles;
    index.m_columns = std::max(width, 0);
    index.m_rows = std::max(height, 0);
    const std::size_t cells = static_cast<std::size_t>(index.m_columns) * static_cast<std::size_t>(index.m_rows);
    // One slot more than there are cells, so that after the prefix sum offsets[c] is cell c's
    // start and offsets[c + 1] its end.
    index.m_offsets.assign(cells + 1, 0);
    index.m_entries.clear();

    // Count per cell, turn the counts into starts, then file in list order so
    // that every cell keeps its filing order.
    std::size_t cell = 0;
    for (const IndexTriple& t : triangles)
        for (const std::uint32_t corner : t.v)
            if (cornerCell(vertices, vertexCount, width, height, corner, cell)) ++index.m_offsets[cell + 1];
    // Prefix sum over counts kept one slot ahead, e.g. counts 2, 0, 1, 3 give offsets 0, 2, 2, 3,
    // 6.
    for (std::size_t i = 1; i <= cells; ++i) index.m_offsets[i] += index.m_offsets[i - 1];
    index.m_entries.resize(index.m_offsets[cells]);

    // One write cursor per cell, each starting at that cell's start; filing advances it.
    std::vector<std::uint32_t> next(index.m_offsets.begin(), index.m_offsets.end() - 1);
    constexpr std::uint32_t noHome = ~0u;
    index.m_home.assign(triangles.size(), noHome);
    for (std::size_t n = 0; n < triangles.size(); ++n) {
        for (const std::uint32_t corner : triangles[n].v) {
            if (!cornerCell(vertices, vertexCount, width, height, corner, cell)) continue;
            index.m_entries[next[cell]++] = static_cast<std::uint32_t>(n);
            // Only the first corner on the grid sets the home. Triangles with no corner on the
            // grid keep noHome, so gatherOwnedArea never lists them.
            if (index.m_home[n] == noHome) index.m_home[n] = static_cast<std::uint32_t>(cell);
        }
    }
}

void gatherArea(unsigned x0, unsigned x1, unsigned y0, unsigned y1, std::vector<IndexTriple>& out,
                const CellIndex& index) {
    if (index.empty() || index.m_columns == 0 || index.m_rows == 0) return;
    const unsigned lastColumn = static_cast<unsigned>(index.m_columns - 1);
    const unsigned lastRow = static_cast<unsigned>(index.m_rows - 1);
    // An inverted range, or one starting past the grid, yields nothing; only the upper ends are
    // clamped.
    if (x0 > lastColumn || y0 > lastRow || x0 > x1 || y0 > y1) return;
    x1 = std::min(x1, lastColumn);
    y1 = std::min(y1, lastRow);
    const std::vector<IndexTriple>& triangles = *index.m_triangles;
    for (unsigned column = x0; column <= x1; ++column) {
        const std::size_t base = static_cast<std::size_t>(column) * static_cast<std::size_t>(index.m_rows);
        // Column-major storage makes rows y0..y1 of one column a single entry run. With 4 rows,
        // column 2 and rows 1..2, the run is entries offsets[9] to offsets[11].
        const std::uint32_t begin = index.m_offsets[base + y0];
        const std::uint32_t end = index.m_offsets[base + y1 + 1];
        for (std::uint32_t e = begin; e < end; ++e) out.push_back(triangles[index.m_entries[e]]);
    }
}

void gatherOwnedArea(unsigned x0, unsigned x1, unsigned y0, unsigned y1, std::vector<IndexTriple>& out,
                     const CellIndex& index) {
    if (index.empty() || index.m_columns == 0 || index.m_rows == 0) return;
    // Clamped to the counts rather than the last index, because these ends are exclusive.
    x1 = std::min(x1, static_cast<unsigned>(index.m_columns));
    y1 = std::min(y1, static_cast<unsigned>(index.m_rows));
    if (x0 >= x1 || y0 >= y1) return;
    const std::vector<IndexTriple>& triangles = *index.m_triangles;
    for (unsigned column = x0; column < x1; ++column) {
        for (unsigned row = y0; row < y1; ++row) {
            const std::size_t cell = static_cast<std::size_t>(column) * static_cast<std::size_t>(index.m_rows) + row;
            std::uint32_t previous = ~0u;
            for (std::uint32_t e = index.m_offsets[cell]; e < index.m_offsets[cell + 1]; ++e) {
                const std::uint32_t t = index.m_entries[e];
                // A triangle with two corners on one vertex is filed twice in a row.
                if (index.m_home[t] == cell && t != previous) out.push_back(triangles[t]);
                previous = t;
            }
        }
    }
}

void clearCellIndices(CellIndex* indices, int count) {
    for (int i = 0; i < count; ++i) {
        CellIndex& index = indices[i];
        index.m_triangles = nullptr;
        index.m_columns = 0;
        index.m_rows = 0;
        // Swapping with an empty vector releases the storage, which clear would keep.
        std::vector<std::uint32_t>().swap(index.m_offsets);
        std::vector<std::uint32_t>().swap(index.m_entries);
        std::vector<std::uint32_t>().swap(index.m_home);
    }
}

bool hasWaterNeighbour(const MapVertex* vertices, int width, int height, int column, int row,
                       int maxDistance) {
    static constexpr int directions[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1},
                                             {0, 1}, {0, -1}, {1, 0},  {-1, 0}};
    // Nearer rings are tried first, so the search stops at the closest water found. A maxDistance
    // of zero or less finds nothing.
    for (int t = 1; t <= maxDistance; ++t) {
        for (const auto& d : directions) {
            const int c = column + d[0] * t;
            const int r = row + d[1] * t;
            if (c < 0 || r < 0 || c >= width || r >= height) continue;
            if (vertices[cellIndexOf(c, r, width)].type == waterType) return true;
        }
    }
    return false;
}
