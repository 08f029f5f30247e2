#pragma once
// Grid records shared by the terrain code and the map utilities: the
// per-vertex record the GPU reads, index triples, the cell index that files
// each triangle under the grid cells of its corners, and the water-neighbour
// test of the water meshes. The cell index is built and dropped while a map
// is created; nothing here touches OpenGL. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

// One grid vertex. The vertex buffer holds these records unchanged (stride
// 128), so the byte offsets of waterLevel, type, normals and position are
// fixed; the bytes between them keep the vertex colour and padding.
struct MapVertex {
    static constexpr int scaleCount = 6;

    float waterLevel = 1.0f;         // water surface height here
    float colour[4] = {};            // RGBA of the ground (mini-map colour)
    std::int32_t type = 0;           // 0 ground, 1 water, 2 forest
    float normals[scaleCount][3] = {};  // unit normal per terrain scale
    float reserved0 = 0.0f;
    float position[3] = {};          // x = column, y = row, z = height
    float reserved1[4] = {};
};

static_assert(sizeof(MapVertex) == 128, "the GPU reads MapVertex with stride 128");
static_assert(offsetof(MapVertex, waterLevel) == 0);
static_assert(offsetof(MapVertex, type) == 20);
static_assert(offsetof(MapVertex, normals) == 24);
static_assert(offsetof(MapVertex, position) == 100);

// Three vertex indices (row * width + column); element buffers are arrays of
// these, drawn as GL_UNSIGNED_INT triangles.
struct IndexTriple {
    std::uint32_t v[3];
};
static_assert(sizeof(IndexTriple) == 12);

// For every grid cell (column, row): the triangles filed under it, in filing
// order. A triangle is filed under the cell of each of its three corners.
// Stored column-major, so a column's rows lie next to each other.
class CellIndex {
public:
    bool empty() const { return m_triangles == nullptr; }
    std::size_t entryCount() const { return m_entries.size(); }

private:
    friend void buildCellIndex(const std::vector<IndexTriple>&, const MapVertex*, std::size_t, int, int,
                               CellIndex&);
    friend void gatherArea(unsigned, unsigned, unsigned, unsigned, std::vector<IndexTriple>&,
                           const CellIndex&);

// Like gatherArea, but over the half-open ranges [x0, x1) and [y0, y1), and
// each triangle once: only under the cell of its first corner. Areas that
// tile the grid this way list every triangle exactly once between them.
void gatherOwnedArea(unsigned x0, unsigned x1, unsigned y0, unsigned y1, std::vector<IndexTriple>& out,
                     const CellIndex& index);
    friend void gatherOwnedArea(unsigned, unsigned, unsigned, unsigned, std::vector<IndexTriple>&,
                                const CellIndex&);
    friend void clearCellIndices(CellIndex*, int);

    const std::vector<IndexTriple>* m_triangles = nullptr;  // the filed list, not owned
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::uint32_t> m_offsets;  // m_columns * m_rows + 1 starts into m_entries
    std::vector<std::uint32_t> m_entries;  // positions in *m_triangles
    std::vector<std::uint32_t> m_home;     // per triangle: the cell of its first corner on the grid
};

// Files each triangle of the list under the cells (truncated x and y of the
// corner's position) of its three corners. The list must outlive the index.
// Corners whose index or cell lies outside the grid are not filed.
void buildCellIndex(const std::vector<IndexTriple>& triangles, const MapVertex* vertices,
                    std::size_t vertexCount, int width, int height, CellIndex& index);

// Appends a copy of every triangle filed under a cell of columns [x0, x1] and
// rows [y0, y1] (both inclusive): column ascending, then row ascending, then
// filing order. A triangle appears once per corner inside the range.
void gatherArea(unsigned x0, unsigned x1, unsigned y0, unsigned y1, std::vector<IndexTriple>& out,
                const CellIndex& index);

void clearCellIndices(CellIndex* indices, int count);

// True when a vertex at distance t = 1 ... maxDistance from (column, row)
// along a row, a column or a diagonal, inside the grid, is water.
bool hasWaterNeighbour(const MapVertex* vertices, int width, int height, int column, int row,
                       int maxDistance);

// Row-major index of a grid vertex.
inline std::uint32_t cellIndexOf(int column, int row, int width) {
    return static_cast<std::uint32_t>(row) * static_cast<std::uint32_t>(width) +
           static_cast<std::uint32_t>(column);
}
