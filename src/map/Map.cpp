/*
 * Builds and keeps the terrain grid of one level from a height bitmap and an object bitmap. create
 * runs buildFromBitmaps (vertex grid, ground types, heights, colours, mini-map), then triangulates
 * every scale with a doubling step. It turns those triangles into per-scale cell indices to set up
 * the areas, uploads one element buffer per scale, plants trees, computes per-scale normals and
 * uploads the vertex buffer. Height and type queries read the compact copies cellTypes and
 * cellHeights, which refreshGroundCopies keeps in step with the vertices. smooth redoes heights,
 * trees, normals and the vertex buffer in that order, and resize calls dispose first, so every
 * rebuild starts from an empty map.
 */
#include "map/Map.h"

#include "assets/Image.h"
#include "assets/MeshCont.h"
#include "utils/Globals.h"
#include "utils/Logger.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

static const Logger logger("map");

namespace {

using Rgba = std::uint8_t[4];
// Ground colours as RGBA bytes: copied as bytes into the mini-map and as 0..1 floats into each
// vertex colour; the constructor also keeps float copies for the drawing materials.
constexpr Rgba trunkBytes = {165, 121, 78, 255};
constexpr Rgba forestBytes = {58, 167, 31, 255};
constexpr Rgba snowBytes = {232, 232, 255, 255};
constexpr Rgba grassBytes = {138, 198, 57, 255};
constexpr Rgba waterBytes = {22, 15, 220, 255};

// Key colours of the bitmaps, all four bytes compared.
constexpr Rgba forestKey = {0, 255, 0, 255};
// A height-map pixel of exactly this colour, alpha included, turns its vertex into water on the
// lake bed.
constexpr Rgba waterKey = {0, 0, 255, 255};
// When the height-map pixel at column 0 of the last row is exactly this colour, the level is a
// winter level.
constexpr Rgba snowMarker = {255, 255, 255, 255};

constexpr float startWaterLevel = 1.0f;
constexpr float lakeBed = -3.0f;
constexpr float lakeBedJitter = 0.2f;
// A grey height-map pixel of value g gets height 0.1 * (255 - g) plus up to 3.5 of jitter, so
// darker means higher: g = 205 gives 5.0 to 8.5.
constexpr float heightPerGreyStep = 0.1f;
constexpr float groundJitter = 3.5f;
constexpr float treeSink = 0.1f;          // trees stand a little into the ground
constexpr float treeOffMap = -3.1f;       // a tree beside the grid sits at lake-bed depth
// Height given to every tree while the map has no rows.
constexpr float treeNoRows = -0.1f;
// What getHeight answers for a point beyond the grid.
constexpr float outsideHeight = -3.0f;
// Neighbourhood sizes in makeSmooth: a full 3 x 3 block inside the grid, a 2 x 3 or 3 x 2 block on
// an edge; a corner's 2 x 2 block is the remaining case.
constexpr int edgeCount = 6;
constexpr int interiorCount = 9;

// Maps each byte 0..255 onto 0..1, e.g. 165 becomes about 0.647.
void toFloats(const Rgba bytes, float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(bytes[i]) / 255.0f;
}

// All four bytes must match, alpha too, so the pixel must point at a full RGBA texel.
bool samePixel(const std::uint8_t* pixel, const Rgba key) {
    return std::memcmp(pixel, key, 4) == 0;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// The float colours are filled once here; dispose never touches them, so they survive every
// rebuild.
cMap::cMap() {
    toFloats(trunkBytes, trunkColour);
    toFloats(forestBytes, forestColour);
    toFloats(snowBytes, snowColour);
    toFloats(grassBytes, grassColour);
    toFloats(waterBytes, waterColour);
}

// dispose deletes any GL buffers that are still held, so the GL context has to be current whenever
// a map that has drawn is destroyed.
cMap::~cMap() {
    logger.debug("+~cMap()\n");
    dispose();
    logger.debug("-~cMap()\n");
}

// Sizes below 1 are raised to 1, so the grid is never empty after a resize.
void cMap::resize(int newWidth, int newHeight) {
    logger.debug("cMap: resize to [%d x %d] .. ", newWidth, newHeight);
    const int w = std::max(newWidth, 1);
    const int h = std::max(newHeight, 1);
    // Everything (areas, trees, triangles, GL buffers) goes before the new grid is made, so
    // nothing can point into the old vertices.
    dispose();
    width = w;
    height = h;
    vertexCount = w * h;
    vertices.assign(static_cast<std::size_t>(vertexCount), MapVertex{});
    rows.resize(static_cast<std::size_t>(h));
    // Each row pointer addresses vertices directly, so vertexAt(c, r) is vertices[r * w + c]: with
    // w = 4, row 2 starts at index 8. Any reallocation of vertices would leave these pointers
    // dangling.
    for (int r = 0; r < h; ++r) rows[static_cast<std::size_t>(r)] = vertices.data() + static_cast<std::size_t>(r) * w;
    logger.debugRaw("OK\n");
}

bool cMap::buildFromBitmaps(const Image& heightMap, const Image& objectMap) {
    // Both checks return before resize, so a rejected pair leaves the current map as it was.
    if (heightMap.width != objectMap.width || heightMap.height != objectMap.height) {
        logger.error("hMap size (%dx%d) doesn match oMap (%dx%d)\n", heightMap.width, heightMap.height,
                  objectMap.width, objectMap.height);
        return false;
    }
    if (heightMap.empty() || objectMap.empty() || heightMap.width < 1 || heightMap.height < 1) {
        logger.error("hMap or oMap has no pixels\n");
        return false;
    }
    resize(heightMap.width, heightMap.height);
    Image* miniMap = settings->miniMap;
    // The mini-map gets one pixel per vertex, written in the second pass below.
    if (miniMap) miniMap->resize(width, height, false);

    // Read after resize so that height is already the bitmap's height and height - 1 is its bottom
    // row.
    winter = samePixel(heightMap.at(0, height - 1), snowMarker);

    // First pass: every vertex starts as ground at its own column and row, height 0 and the
    // starting water level.
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            MapVertex& v = vertexAt(c, r);
            v.position[0] = static_cast<float>(c);
            v.position[1] = static_cast<float>(r);
            v.position[2] = 0.0f;
            v.type = groundType;
            v.waterLevel = startWaterLevel;
        }
    }

    logger.debug("generating water .. ");
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            MapVertex& v = vertexAt(c, r);
            const std::uint8_t* h = heightMap.at(c, r);
            const std::uint8_t* o = objectMap.at(c, r);
            const float jitter = static_cast<float>(randomRange(0.0f, lakeBedJitter));
            // The colour starts as snow or grass; forest and then water override it, so water wins
            // over forest.
            const std::uint8_t* colour = winter ? snowBytes : grassBytes;
            if (samePixel(o, forestKey)) {
                v.type = forestType;
                colour = forestBytes;
            }
            // Water sinks the vertex to the lake bed with a little jitter and keeps the starting
            // water level as its surface.
            if (samePixel(h, waterKey)) {
                colour = waterBytes;
                v.type = waterType;
                v.waterLevel = startWaterLevel;
                v.position[2] = jitter + lakeBed;
            }
            // Only grey pixels set a height. The water key is not grey, so water keeps its lake
            // bed. Any other coloured pixel keeps height 0: grey 155 gives 10.0 plus up to 3.5.
            if (h[0] == h[1] && h[1] == h[2])
                v.position[2] = heightPerGreyStep * static_cast<float>(255 - h[0]) +
                                static_cast<float>(randomRange(0.0f, groundJitter));
            toFloats(colour, v.colour);
            if (miniMap) std::memcpy(miniMap->at(c, r), colour, 4);
        }
    }
    // Built last so the copies hold the final types and heights.
    refreshGroundCopies();
    logger.debugRaw("OK\n");
    return true;
}

// One byte of type and one float of height per vertex, in the order of vertices. On water the
// height is the surface (waterLevel), not the lake bed under it.
void cMap::refreshGroundCopies() {
    cellTypes.resize(vertices.size());
    cellHeights.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const MapVertex& v = vertices[i];
        cellTypes[i] = static_cast<std::uint8_t>(v.type);
        cellHeights[i] = v.type == waterType ? v.waterLevel : v.position[2];
    }
}

void cMap::makeSmooth(int passes) {
    logger.debug("makeSmooth(%d) .. \n", passes);
    // The edge and corner rules need a neighbouring row and column.
    if (width < 2 || height < 2 || passes <= 0) return;
    // New heights go to scratch, so a pass reads only the heights of the previous pass; writing in
    // place would mix neighbours that were already averaged.
    std::vector<float> scratch(static_cast<std::size_t>(vertexCount));
    for (int p = 0; p < passes; ++p) {
        logger.debug("makeSmooth.pass(%d) .. ", p);
        for (int r = 0; r < height; ++r) {
            // Clamping r0..r1 and c0..c1 to the grid shrinks the block at the borders.
            const int r0 = std::max(r - 1, 0);
            const int r1 = std::min(r + 1, height - 1);
            for (int c = 0; c < width; ++c) {
                const int c0 = std::max(c - 1, 0);
                const int c1 = std::min(c + 1, width - 1);
                float sum = 0.0f;
                for (int rr = r0; rr <= r1; ++rr)
                    for (int cc = c0; cc <= c1; ++cc) sum += vertexAt(cc, rr).position[2];
                // After the early return the count is only 9, 6 or 4: corner (0, 0) averages
                // (0,0), (1,0), (0,1) and (1,1), so it divides by 4.
                const int count = (r1 - r0 + 1) * (c1 - c0 + 1);
                float mean;
                if (count == interiorCount)
                    mean = sum / 9.0f;
                else if (count == edgeCount)
                    mean = sum / 6.0f;
                else  // a corner: its 2 x 2 block
                    mean = sum * 0.25f;
                scratch[static_cast<std::size_t>(r) * width + c] = mean;
            }
        }
        for (std::size_t i = 0; i < scratch.size(); ++i) vertices[i].position[2] = scratch[i];
        logger.debugRaw("OK\n");
    }
    // Heights changed, so the copies used by getHeight and getType must follow.
    refreshGroundCopies();
}

// Order matters: heights first, then trees re-seated on them, then normals from the new heights,
// then the upload. The normal lines are only marked stale, so drawSurface rebuilds them on next
// use.
void cMap::smooth(int passes) {
    if (!hasRows()) return;
    if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
    vertexBuffer = 0;
    deleteNormalLines();
    makeSmooth(passes);
    updateTrees();
    countAllEBONormals();
    normalLinesBuilt = false;
    uploadVertexBuffer();
}

// Gives the stem mesh's own position offset, or zeros with false when there are no meshes or the
// kind is out of range; callers ignore the flag and work with the zeros.
bool cMap::stemNode(int kind, float out[3]) const {
    out[0] = out[1] = out[2] = 0.0f;
    if (!meshes || kind < 0 || kind >= cMeshCont::treeKinds) return false;
    const cMesh& stem = meshes->treeStem(kind);
    std::copy(stem.m_position, stem.m_position + 3, out);
    return true;
}

void cMap::generateTrees() {
    logger.debug("generating trees .. ");
    struct Planted {
        int kind;
        float at[3];
    };
    std::vector<Planted> planted;
    for (const MapVertex& v : vertices) {
        if (v.type != forestType) continue;
        if ((std::rand() & 3) != 0) continue;  // one forest vertex in four
        const int kind = std::rand() % cMeshCont::treeKinds;
        // Each tree is aimed 0.1 below its vertex.
        planted.push_back({kind, {v.position[0], v.position[1], v.position[2] - treeSink}});
    }
    trees.clear();
    trees.reserve(planted.size());
    for (const Planted& p : planted) {
        float node[3];
        stemNode(p.kind, node);
        MapTree tree;
        tree.kind = p.kind;
        // Subtracting the stem's offset lets the model's stem land on the aimed point: vertex (10,
        // 20, 5) and node (0, 0, 1) give position (10, 20, 3.9).
        for (int i = 0; i < 3; ++i) tree.position[i] = p.at[i] - node[i];
        trees.push_back(tree);
    }
    treeCount = static_cast<int>(trees.size());
    logger.debugRaw("%d trees .. OK\n", treeCount);
}

// Keeps each tree's x and y and re-seats only its height on the current ground, e.g. after
// smoothing.
void cMap::updateTrees() {
    logger.debug("updating trees .. ");
    for (MapTree& tree : trees) {
        float node[3];
        stemNode(tree.kind, node);
        // Adding the node back recovers the point the stem stands on, the inverse of the
        // subtraction in generateTrees.
        const float px = tree.position[0] + node[0];
        const float py = tree.position[1] + node[1];
        float ground;
        if (!hasRows()) {
            ground = treeNoRows;
        } else if (!(px > -1.0f && px < static_cast<float>(width) && py > -1.0f &&
                     py < static_cast<float>(height))) {
            ground = treeOffMap;
        } else {
            // Reads the vertex itself, not the ground copies, so it does not depend on the copies
            // being current; x in (-1, 0) truncates to column 0.
            const MapVertex& v = vertexAt(static_cast<int>(px), static_cast<int>(py));
            ground = (v.type == waterType ? v.waterLevel : v.position[2]) - treeSink;
        }
        // Ground 4.9 and stem offset z 1 give a drawn height of 3.9.
        tree.position[2] = ground - node[2];
    }
    logger.debugRaw("%d trees .. OK\n", treeCount);
}

// On water it answers the water surface, beyond the grid -3 (lake-bed depth), and 0 while the map
// is empty.
float cMap::getHeight(float x, float y) const {
    if (!hasRows()) return 0.0f;
    // Truncation first: anything above -1 truncates to column 0.
    if (!(x > -1.0f && x < static_cast<float>(width) && y > -1.0f && y < static_cast<float>(height)))
        return outsideHeight;
    return groundAt(static_cast<int>(x), static_cast<int>(y));
}

// Without rows every point is ground; off the map it answers offMapType.
int cMap::getType(float x, float y) const {
    if (!hasRows()) return groundType;
    // Coordinates not above 0 count as off the map here.
    if (!(x > 0.0f && y > 0.0f && x < static_cast<float>(width) && y < static_cast<float>(height)))
        return offMapType;
    return typeAt(static_cast<int>(x), static_cast<int>(y));
}

// Every soldier asks for the ground under it a few times a step: the
// compact copies stay in the cache where the whole vertices (128 bytes
// each) would not.
int cMap::typeAt(int column, int row) const {
    // No bounds check: the caller must pass a vertex inside the grid. The copy is used only when
    // it covers every vertex, e.g. not between a resize and the first refresh.
    if (cellTypes.size() == vertices.size()) return cellTypes[static_cast<std::size_t>(row) * width + column];
    return vertexAt(column, row).type;
}

float cMap::groundAt(int column, int row) const {
    // Same rule as typeAt; the fallback likewise picks the water surface on water.
    if (cellHeights.size() == vertices.size()) return cellHeights[static_cast<std::size_t>(row) * width + column];
    const MapVertex& v = vertexAt(column, row);
    return v.type == waterType ? v.waterLevel : v.position[2];
}

// Uses the same bounds as getType, so x = 0 or y = 0 counts as off the map, and an off-map point
// gets height 0 rather than getHeight's -3.
void cMap::getTypeAndHeight(float x, float y, int& type, float& heightOut) const {
    if (!hasRows()) {
        type = groundType;
        heightOut = 0.0f;
        return;
    }
    if (!(x > 0.0f && y > 0.0f && x < static_cast<float>(width) && y < static_cast<float>(height))) {
        type = offMapType;
        heightOut = 0.0f;
        return;
    }
    const int c = static_cast<int>(x), r = static_cast<int>(y);
    type = typeAt(c, r);
    heightOut = groundAt(c, r);
}

// Covers the grid with step x step quads, two triangles each; a quad's indices are row * width +
// column.
std::vector<IndexTriple> cMap::createScaleTriangles(int step) const {
    std::vector<IndexTriple> list;
    if (step < 1 || width < 1 || height < 1) return list;
    // Rounded up: width 10 and step 4 give quads at columns 0, 4 and 8.
    const std::size_t perRow = static_cast<std::size_t>((width + step - 1) / step);
    const std::size_t rowCount = static_cast<std::size_t>((height + step - 1) / step);
    list.reserve(perRow * rowCount * 2);
    const std::uint32_t w = static_cast<std::uint32_t>(width);
    for (int r = 0; r < height; r += step) {
        const int d = r + step >= height ? height - 1 - r : step;
        for (int c = 0; c < width; c += step) {
            // The last quad of a row shrinks to reach the edge: at c = 8 with width 10, k = 10 - 1
            // - 8 = 1, ending on column 9; at c = 4, k stays 4.
            const int k = c + step >= width ? width - 1 - c : step;
            const std::uint32_t here = static_cast<std::uint32_t>(r) * w + static_cast<std::uint32_t>(c);
            const std::uint32_t below = static_cast<std::uint32_t>(r + d) * w + static_cast<std::uint32_t>(c);
            const std::uint32_t right = static_cast<std::uint32_t>(k);
            // Both triangles share the diagonal from here to below + right.
            list.push_back({{here, here + right, below + right}});
            list.push_back({{here, below + right, below}});
        }
    }
    return list;
}

// Fills normals[s] of each vertex used at scale s with the normalized sum of the face normals of
// the triangles around it. Every face counts equally, whatever its size, and vertices not used at
// that scale keep their earlier values.
void cMap::countAllEBONormals() {
    logger.debug("countAllEBONormals .. ");
    for (int s = 0; s < scaleCount; ++s) {
        const std::vector<IndexTriple>& list = scaleTriangles[static_cast<std::size_t>(s)];
        std::vector<float> faces(list.size() * 3);
        for (std::size_t t = 0; t < list.size(); ++t) {
            const IndexTriple& tri = list[t];
            triangleNormal(vertices[tri.v[0]].position, vertices[tri.v[1]].position, vertices[tri.v[2]].position,
                           &faces[t * 3]);
        }
        // Zeroing first is needed because the sum below accumulates; without it a second call
        // (from smooth) would add onto the old normals.
        for (const IndexTriple& tri : list)
            for (const std::uint32_t v : tri.v) std::fill_n(vertices[v].normals[s], 3, 0.0f);
        for (std::size_t t = 0; t < list.size(); ++t)
            for (const std::uint32_t v : list[t].v)
                for (int i = 0; i < 3; ++i) vertices[v].normals[s][i] += faces[t * 3 + i];
        for (const IndexTriple& tri : list)
            for (const std::uint32_t v : tri.v) normalize(vertices[v].normals[s]);
    }
    logger.debugRaw("OK\n");
}

// The finest triangles of the immediate-mode path, two per cell, holding pointers into vertices
// that stay valid until resize or dispose.
void cMap::buildTriangleList() {
    triangles.clear();
    if (width < 2) return;
    // The loops produce exactly (width - 1) * (height - 1) * 2 triangles: 8 for a 3 x 3 grid.
    triangles.reserve(static_cast<std::size_t>(width - 1) * static_cast<std::size_t>(std::max(height - 1, 0)) * 2);
    for (int r = 0; r < height; ++r) {
        for (int c = 1; c < width; ++c) {
            if (r < height - 1)
                triangles.push_back({{&vertexAt(c, r), &vertexAt(c - 1, r + 1), &vertexAt(c - 1, r)}});
            if (r >= 1) triangles.push_back({{&vertexAt(c, r), &vertexAt(c - 1, r), &vertexAt(c, r - 1)}});
        }
    }
}

// Sends the whole vertex array, normals of every scale included. The buffer name is made once and
// its contents are replaced on each call.
void cMap::uploadVertexBuffer() {
    if (vertexBuffer == 0) glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MapVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool cMap::create(const Image& heightMap, const Image& objectMap) {
    using clock = std::chrono::steady_clock;
    // Timings are reset first, so a failed build leaves them zero rather than stale.
    createTimes = CreateTimes{};
    auto start = clock::now();
    if (!buildFromBitmaps(heightMap, objectMap)) return false;
    createTimes.grid = msSince(start);

    start = clock::now();
    logger.debug("creating EBO scales .. \n");
    std::array<std::vector<IndexTriple>, scaleCount> lists;
    for (int s = 0; s < scaleCount; ++s) {
        // Scale s uses a step of 2^s cells: 1, 2, 4, and so on.
        const int step = 1 << s;
        lists[static_cast<std::size_t>(s)] = createScaleTriangles(step);
        logger.debug("vlist[%d]: %d, scale: %d\n", s, static_cast<int>(lists[static_cast<std::size_t>(s)].size()), step);
    }
    createTimes.triangulation = msSince(start);

    start = clock::now();
    // Built from the triangle lists and the vertices, used only by the areas' init below, and
    // freed right after.
    CellIndex indices[scaleCount];
    for (int s = 0; s < scaleCount; ++s)
        buildCellIndex(lists[static_cast<std::size_t>(s)], vertices.data(), vertices.size(), width, height, indices[s]);
    createTimes.cellIndex = msSince(start);

    start = clock::now();
    // One more area than full areas fit: with 25-wide areas, width 100 gives 5 columns of areas
    // and width 90 gives 4.
    areasX = width / Area::sizeX + 1;
    areasY = height / Area::sizeY + 1;
    areaCount = areasX * areasY;
    areas.assign(static_cast<std::size_t>(areaCount), Area{});
    areaRows.resize(static_cast<std::size_t>(areasY));
    // Row pointers into areas, like rows into vertices; areas must not be reallocated while they
    // are used.
    for (int j = 0; j < areasY; ++j) areaRows[static_cast<std::size_t>(j)] = areas.data() + static_cast<std::size_t>(j) * areasX;
    logger.debug("flatAreas: %d\n", areaCount);
    for (int j = 0; j < areasY; ++j)
        for (int i = 0; i < areasX; ++i)
            areaRows[static_cast<std::size_t>(j)][i].init(i, j, static_cast<unsigned>(width), indices);
    clearCellIndices(indices, scaleCount);
    createTimes.areas = msSince(start);

    start = clock::now();
    for (int s = 0; s < scaleCount; ++s) {
        // The lists move into the map only now: they stayed local while the cell indices and areas
        // were built from them.
        scaleTriangles[static_cast<std::size_t>(s)] = std::move(lists[static_cast<std::size_t>(s)]);
        scaleTriangleCounts[s] = static_cast<int>(scaleTriangles[static_cast<std::size_t>(s)].size());
    }
    for (int s = 0; s < scaleCount; ++s) {
        logger.debug("ebo[%d] size: %d\n", s, scaleTriangleCounts[s]);
        if (scaleElementBuffers[s] == 0) glGenBuffers(1, &scaleElementBuffers[s]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scaleElementBuffers[s]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(scaleTriangles[static_cast<std::size_t>(s)].size() * sizeof(IndexTriple)),
                     scaleTriangles[static_cast<std::size_t>(s)].data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    makeSmooth(0);
    generateTrees();
    // Must come after the lists are stored in scaleTriangles, since countAllEBONormals reads them
    // there.
    countAllEBONormals();

    // Uploaded after the normals so the GPU copy holds them.
    uploadVertexBuffer();
    if (highlightBuffer == 0) glGenBuffers(1, &highlightBuffer);

    scale = 1;
    logger.debug("cMap: creating triangles .. \n");
    logger.debug("%d triangles\n", static_cast<int>(triangles.size()));
    // Built once the vertices are final; its pointers stay valid until the next resize or dispose.
    buildTriangleList();
    logger.debug("%d triangles\n", static_cast<int>(triangles.size()));
    logger.debug("cMap: removing triangles .. \n");
    logger.debug("%d triangles\n", static_cast<int>(triangles.size()));
    logger.debug("%d triangles\n", static_cast<int>(triangles.size()));
    scale = 0;
    createTimes.rest = msSince(start);
    return true;
}

void cMap::cycleScale() {
    // Wraps around: the last scale goes back to 0, and every area is switched with it.
    scale = (scale + 1) % scaleCount;
    for (Area& area : areas) area.setScale(scale);
    logger.info("scale: %d\n", scale);
}

// Distance is the horizontal offset from eye to focus combined with the eye's height: eye (0, 0,
// 30) and focus (40, 0, ·) give 50.
int cMap::waterScaleFor(const float eye[3], const float focus[3], bool dynamicLOD) const {
    if (!dynamicLOD) return scale;
    const float dx = focus[0] - eye[0];
    const float dy = focus[1] - eye[1];
    const float dz = eye[2];
    return Area::scaleForDistance(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// One water mesh per scale, on cells of 3, 6, 12 ... vertices; only blocks that are water or near
// water get a quad.
void cMap::createWaterVBO() {
    std::vector<float> quads;
    for (int s = 0; s < scaleCount; ++s) {
        const int g = 3 << s;
        quads.clear();
        for (int r = 0; r < height; r += g) {
            const int d = r + g >= height ? height - 1 - r : g;
            // When the last start row is height - 1 itself, d is 0 and the loop ends: width 10
            // with g = 3 starts columns at 0, 3 and 6 (k = 3), then stops at 9.
            if (d == 0) break;
            for (int c = 0; c < width; c += g) {
                const int k = c + g >= width ? width - 1 - c : g;
                if (k == 0) break;
                const bool wet = vertexAt(c, r).type == waterType ||
                                 hasWaterNeighbour(vertices.data(), width, height, c, r, std::max(k, d) + 1);
                if (!wet) continue;
                const auto corner = [&](int cc, int rr) {
                    quads.push_back(static_cast<float>(cc));
                    quads.push_back(static_cast<float>(rr));
                    quads.push_back(vertexAt(cc, rr).waterLevel);
                };
                // Two triangles of the block, each corner at the water level of its own vertex.
                corner(c, r);
                corner(c + k, r);
                corner(c + k, r + d);
                corner(c + k, r + d);
                corner(c, r + d);
                corner(c, r);
            }
        }
        waterVertexCounts[s] = static_cast<int>(quads.size() / 3);
        logger.debug("waterVBOSize: %d\n", waterVertexCounts[s]);
        if (waterBuffers[s] == 0) glGenBuffers(1, &waterBuffers[s]);
        glBindBuffer(GL_ARRAY_BUFFER, waterBuffers[s]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(float)),
                     quads.empty() ? nullptr : quads.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Zeroed names and counts let buildNormalLines make fresh buffers on next use.
void cMap::deleteNormalLines() {
    for (int s = 0; s < scaleCount; ++s) {
        if (normalLineBuffers[s] != 0) glDeleteBuffers(1, &normalLineBuffers[s]);
        normalLineBuffers[s] = 0;
        normalLineCounts[s] = 0;
    }
}

void cMap::dispose() {
    logger.debug("cMap::dispose()\n");
    // Rows go first, so hasRows() turns false and the queries stop reading the vertices.
    rows.clear();
    // Each area releases its own resources before the vector drops it.
    for (Area& area : areas) area.release();
    areas.clear();
    areaRows.clear();
    areaCount = areasX = areasY = 0;
    // Swapping with an empty vector frees the capacity too, which clear would keep.
    std::vector<MapVertex>().swap(vertices);
    std::vector<std::uint8_t>().swap(cellTypes);
    std::vector<float>().swap(cellHeights);
    width = height = vertexCount = 0;
    std::vector<MapTree>().swap(trees);
    treeCount = 0;
    std::vector<MapTriangle>().swap(triangles);

    // Zeroing each name is what later checks rely on to know a buffer must be made again.
    const auto drop = [](GLuint& buffer) {
        if (buffer != 0) glDeleteBuffers(1, &buffer);
        buffer = 0;
    };
    drop(vertexBuffer);
    deleteNormalLines();
    normalLinesBuilt = false;
    drop(highlightBuffer);
    // The new highlight buffer starts empty, so no old cell may count as written.
    highlightVisible = false;
    highlightCol = highlightRow = -1;
    for (int s = 0; s < scaleCount; ++s) {
        drop(waterBuffers[s]);
        waterVertexCounts[s] = 0;
        drop(scaleElementBuffers[s]);
        scaleTriangleCounts[s] = 0;
        std::vector<IndexTriple>().swap(scaleTriangles[static_cast<std::size_t>(s)]);
    }
}
