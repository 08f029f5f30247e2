// Triangulation at six scales, the cell index, the areas with their element
// buffers, per-scale normals, the finest triangle list, the water meshes and
// the choice of scale by distance.

#include "assets/Image.h"
#include "map/Area.h"
#include "map/Map.h"
#include "map/MapUtils.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"
#include "utils/Globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using testsupport::LogCapture;

namespace {

Image plain(int width, int height, std::uint8_t grey) {
    Image image(width, height);
    for (int i = 0; i < width * height; ++i) image.pixels[i] = packPixel(grey, grey, grey, 255);
    return image;
}

// Twice the signed area seen from above (positive: counter-clockwise).
float doubleArea(const cMap& map, const IndexTriple& t) {
    const float* a = map.vertices[t.v[0]].position;
    const float* b = map.vertices[t.v[1]].position;
    const float* c = map.vertices[t.v[2]].position;
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

bool sameTriple(const IndexTriple& t, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return t.v[0] == a && t.v[1] == b && t.v[2] == c;
}

std::vector<IndexTriple> readElements(GLuint buffer, int count) {
    std::vector<IndexTriple> out(static_cast<std::size_t>(count));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    const void* data = glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_READ_ONLY);
    if (data && count > 0) std::memcpy(out.data(), data, out.size() * sizeof(IndexTriple));
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return out;
}

} // namespace

TEST(Triangulation, FiveByFiveCountsAndDegenerateTriplesPerStep) {
    cMap map;
    ASSERT_TRUE(map.buildFromBitmaps(plain(5, 5, 255), plain(5, 5, 0)));
    struct Case {
        int step, triples, withoutArea;
    };
    // The last row and column shrink their step to 0: such cells give two
    // triangles without area, which stay in the lists.
    const Case cases[] = {{1, 50, 18}, {2, 18, 10}, {4, 8, 6}, {8, 2, 0}, {16, 2, 0}, {32, 2, 0}};
    for (const Case& c : cases) {
        const std::vector<IndexTriple> list = map.createScaleTriangles(c.step);
        EXPECT_EQ(static_cast<int>(list.size()), c.triples) << "step " << c.step;
        int flat = 0;
        for (const IndexTriple& t : list) {
            const float area = doubleArea(map, t);
            if (area == 0.0f)
                ++flat;
            else
                EXPECT_GT(area, 0.0f) << "step " << c.step << ": clockwise seen from above";
        }
        EXPECT_EQ(flat, c.withoutArea) << "step " << c.step;
    }
    // Step 4 on 5 x 5: the first cell reaches the far corner exactly.
    const std::vector<IndexTriple> coarse = map.createScaleTriangles(4);
    EXPECT_TRUE(sameTriple(coarse[0], 0, 4, 24));
    EXPECT_TRUE(sameTriple(coarse[1], 0, 24, 20));
    // Step 8 shrinks to the edge from the start: one cell over the whole map.
    const std::vector<IndexTriple> whole = map.createScaleTriangles(8);
    EXPECT_TRUE(sameTriple(whole[0], 0, 4, 24));
}

TEST(CellIndex, GatherListsColumnThenRowThenFilingOrder) {
    cMap map;
    ASSERT_TRUE(map.buildFromBitmaps(plain(3, 3, 255), plain(3, 3, 0)));
    // Vertex index = row * 3 + column.
    const std::vector<IndexTriple> list = {
        {{4, 1, 0}},  // corners (1,1) (1,0) (0,0)
        {{8, 5, 4}},  // (2,2) (2,1) (1,1)
        {{0, 3, 4}},  // (0,0) (0,1) (1,1)
    };
    CellIndex index;
    buildCellIndex(list, map.vertices.data(), map.vertices.size(), 3, 3, index);
    EXPECT_EQ(index.entryCount(), 9u);

    std::vector<IndexTriple> out;
    gatherArea(0, 2, 0, 2, out, index);
    // Cells in order (0,0): T0 T2; (0,1): T2; (1,0): T0; (1,1): T0 T1 T2; (2,1): T1; (2,2): T1.
    const int expected[] = {0, 2, 2, 0, 0, 1, 2, 1, 1};
    ASSERT_EQ(out.size(), std::size(expected));
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_TRUE(sameTriple(out[i], list[expected[i]].v[0], list[expected[i]].v[1], list[expected[i]].v[2]))
            << "entry " << i;

    // A range holding a whole triangle lists it three times, one holding a
    // single corner once; the range is clipped to the grid and appends.
    out.clear();
    gatherArea(1, 5, 1, 7, out, index);
    ASSERT_EQ(out.size(), 5u);  // (1,1): T0 T1 T2; (2,1): T1; (2,2): T1
    int t1 = 0;
    for (const IndexTriple& t : out) t1 += sameTriple(t, 8, 5, 4) ? 1 : 0;
    EXPECT_EQ(t1, 3);
    gatherArea(3, 9, 0, 2, out, index);  // wholly outside: nothing added
    EXPECT_EQ(out.size(), 5u);

    clearCellIndices(&index, 1);
    EXPECT_TRUE(index.empty());
    out.clear();
    gatherArea(0, 2, 0, 2, out, index);
    EXPECT_TRUE(out.empty());
}

TEST(CellIndex, OwnedGatherListsEachTriangleOnceUnderItsFirstCorner) {
    cMap map;
    ASSERT_TRUE(map.buildFromBitmaps(plain(3, 3, 255), plain(3, 3, 0)));
    const std::vector<IndexTriple> list = {
        {{4, 1, 0}},  // first corner (1,1)
        {{8, 5, 4}},  // (2,2)
        {{0, 3, 4}},  // (0,0)
        {{7, 7, 6}},  // (1,2), two corners on one vertex: filed twice under it
    };
    CellIndex index;
    buildCellIndex(list, map.vertices.data(), map.vertices.size(), 3, 3, index);

    // Two halves of the grid, half-open: together each triangle exactly once.
    std::vector<IndexTriple> left, right;
    gatherOwnedArea(0, 1, 0, 3, left, index);   // column 0
    gatherOwnedArea(1, 3, 0, 3, right, index);  // columns 1 and 2
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(sameTriple(left[0], 0, 3, 4));
    ASSERT_EQ(right.size(), 3u);  // column-major: (1,1) T0, (1,2) T3, (2,2) T1
    EXPECT_TRUE(sameTriple(right[0], 4, 1, 0));
    EXPECT_TRUE(sameTriple(right[1], 7, 7, 6));
    EXPECT_TRUE(sameTriple(right[2], 8, 5, 4));

    // A range past the grid is clipped; an empty range adds nothing.
    std::vector<IndexTriple> all;
    gatherOwnedArea(0, 50, 0, 50, all, index);
    EXPECT_EQ(all.size(), list.size());
    gatherOwnedArea(2, 2, 0, 3, all, index);
    EXPECT_EQ(all.size(), list.size());
}

TEST(WaterNeighbour, LooksAlongRowsColumnsAndDiagonalsWithinReach) {
    cMap map;
    ASSERT_TRUE(map.buildFromBitmaps(plain(9, 9, 255), plain(9, 9, 0)));
    map.vertexAt(6, 6).type = cMap::waterType;
    EXPECT_TRUE(hasWaterNeighbour(map.vertices.data(), 9, 9, 3, 3, 3));   // diagonal, t = 3
    EXPECT_FALSE(hasWaterNeighbour(map.vertices.data(), 9, 9, 3, 3, 2));  // out of reach
    EXPECT_TRUE(hasWaterNeighbour(map.vertices.data(), 9, 9, 6, 0, 6));   // same column
    EXPECT_FALSE(hasWaterNeighbour(map.vertices.data(), 9, 9, 4, 1, 8));  // knight's move away
    EXPECT_FALSE(hasWaterNeighbour(map.vertices.data(), 9, 9, 6, 6, 8));  // the vertex itself is not a neighbour
    EXPECT_FALSE(hasWaterNeighbour(map.vertices.data(), 9, 9, 0, 1, 100));  // reach beyond the grid is safe
    map.vertexAt(8, 1).type = cMap::waterType;  // on the row, 8 away
    EXPECT_TRUE(hasWaterNeighbour(map.vertices.data(), 9, 9, 0, 1, 8));
    EXPECT_FALSE(hasWaterNeighbour(map.vertices.data(), 9, 9, 0, 1, 7));
}

TEST(LevelOfDetail, ScaleByDistanceFromTheEye) {
    struct Case {
        float distance;
        int scale;
    };
    const Case cases[] = {{0.0f, 0}, {83.0f, 0}, {84.0f, 1}, {100.0f, 1}, {250.0f, 3},
                          {499.0f, 5}, {500.0f, 5}, {1000.0f, 5}, {1e30f, 5}};
    for (const Case& c : cases) EXPECT_EQ(Area::scaleForDistance(c.distance), c.scale) << c.distance;

    Area area;
    area.centre[0] = 12.5f;
    area.centre[1] = 12.5f;
    area.scale = 2;
    EXPECT_EQ(area.scaleFor(12.5f + 60.0f, 12.5f, 80.0f, true), 1);  // 100 away
    EXPECT_EQ(area.scaleFor(12.5f + 60.0f, 12.5f, 80.0f, false), 2);  // the stored scale
    area.scale = Area::hidden;
    EXPECT_EQ(area.scaleFor(0.0f, 0.0f, 0.0f, true), Area::hidden);
}

class AreaGL : public GLTest {};

TEST_F(AreaGL, CreateLogsItsStepsAndBuildsEveryBuffer) {
    cMap map;
    LogCapture capture;
    ASSERT_TRUE(map.create(plain(5, 5, 128), plain(5, 5, 0)));
    const std::string log = capture.text();
    const int counts[6] = {50, 18, 8, 2, 2, 2};
    for (int s = 0; s < 6; ++s) {
        EXPECT_NE(log.find("vlist[" + std::to_string(s) + "]: " + std::to_string(counts[s]) +
                           ", scale: " + std::to_string(1 << s) + "\n"),
                  std::string::npos)
            << s;
        EXPECT_NE(log.find("ebo[" + std::to_string(s) + "] size: " + std::to_string(counts[s]) + "\n"),
                  std::string::npos);
        EXPECT_EQ(map.scaleTriangleCounts[s], counts[s]);
        EXPECT_NE(map.scaleElementBuffers[s], 0u);
    }
    EXPECT_NE(log.find("DEBUG : map : flatAreas: 1\n"), std::string::npos);
    EXPECT_NE(log.find("DEBUG : map : cMap: creating triangles .. \nDEBUG : map : 0 triangles\n"
                       "DEBUG : map : 32 triangles\nDEBUG : map : cMap: removing triangles .. \n"
                       "DEBUG : map : 32 triangles\nDEBUG : map : 32 triangles\n"),
              std::string::npos);
    EXPECT_EQ(map.scale, 0);
    EXPECT_NE(map.vertexBuffer, 0u);
    EXPECT_NE(map.highlightBuffer, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The vertex buffer is the vertex array byte for byte.
    glBindBuffer(GL_ARRAY_BUFFER, map.vertexBuffer);
    const void* data = glMapBuffer(GL_ARRAY_BUFFER, GL_READ_ONLY);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, map.vertices.data(), 25 * 128), 0);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

TEST_F(AreaGL, FiftyOneSquareHasThreeByThreeAreasAndTheLastCoverOneGridLine) {
    cMap map;
    ASSERT_TRUE(map.create(plain(51, 51, 128), plain(51, 51, 0)));
    EXPECT_EQ(map.areasX, 3);
    EXPECT_EQ(map.areasY, 3);
    EXPECT_EQ(map.areaCount, 9);
    const Area& corner = map.areaRows[2][2];
    EXPECT_EQ(corner.x0, 50u);
    EXPECT_EQ(corner.y0, 50u);
    EXPECT_EQ(corner.centre[0], 62.5f);
    // Only vertex (50, 50) lies in its range: it holds the triangles whose
    // first corner is that vertex, the degenerate corner cell's two among them.
    const std::uint32_t v = 50 * 51 + 50;
    ASSERT_GT(corner.triangleCounts[0], 0);
    const std::vector<IndexTriple> elements =
        readElements(corner.elementBuffers[0], corner.triangleCounts[0]);
    for (const IndexTriple& t : elements) EXPECT_EQ(t.v[0], v);
    EXPECT_TRUE(sameTriple(elements.back(), v, v, v));

    // The areas tile the map: at every scale their lists hold each triangle
    // of the scale exactly once.
    EXPECT_EQ(map.scaleTriangleCounts[0], 2 * 51 * 51);
    for (int s = 0; s < cMap::scaleCount; ++s) {
        std::vector<IndexTriple> everything;
        for (const Area& area : map.areas) {
            const std::vector<IndexTriple> part =
                readElements(area.elementBuffers[s], area.triangleCounts[s]);
            everything.insert(everything.end(), part.begin(), part.end());
        }
        ASSERT_EQ(static_cast<int>(everything.size()), map.scaleTriangleCounts[s]) << "scale " << s;
        std::vector<IndexTriple> expected = map.scaleTriangles[static_cast<std::size_t>(s)];
        const auto key = [](const IndexTriple& t) { return std::make_tuple(t.v[0], t.v[1], t.v[2]); };
        const auto less = [&](const IndexTriple& a, const IndexTriple& b) { return key(a) < key(b); };
        std::sort(everything.begin(), everything.end(), less);
        std::sort(expected.begin(), expected.end(), less);
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(key(everything[i]), key(expected[i])) << "scale " << s << ", triangle " << i;
    }
}

TEST_F(AreaGL, NormalsPerScaleFollowTheSurfaceAndUnusedVerticesKeepTheirs) {
    cMap map;
    ASSERT_TRUE(map.create(plain(5, 5, 255), plain(5, 5, 0)));
    // A slope rising along x: z = x.
    for (MapVertex& vertex : map.vertices) vertex.position[2] = vertex.position[0];
    for (MapVertex& vertex : map.vertices)
        for (auto& n : vertex.normals) n[0] = n[1] = n[2] = 7.0f;  // marker
    map.countAllEBONormals();
    const float k = 1.0f / std::sqrt(2.0f);
    const MapVertex& middle = map.vertexAt(2, 2);
    for (int s : {0, 1}) {
        EXPECT_NEAR(middle.normals[s][0], -k, 1e-5f) << s;
        EXPECT_NEAR(middle.normals[s][1], 0.0f, 1e-5f);
        EXPECT_NEAR(middle.normals[s][2], k, 1e-5f);
    }
    // Step 2 uses columns and rows 0, 2 and 4 only: (1, 1) keeps its marker there.
    EXPECT_EQ(map.vertexAt(1, 1).normals[1][0], 7.0f);
    EXPECT_NEAR(map.vertexAt(1, 1).normals[0][2], k, 1e-5f);
}

TEST_F(AreaGL, FinestListUsesTheOtherDiagonal) {
    cMap map;
    ASSERT_TRUE(map.create(plain(4, 3, 255), plain(4, 3, 0)));
    ASSERT_EQ(map.triangles.size(), 2u * 3u * 2u);
    // r = 0, c = 1: only A = (V[0][1], V[1][0], V[0][0]).
    const MapTriangle& a = map.triangles[0];
    EXPECT_EQ(a.corners[0], &map.vertexAt(1, 0));
    EXPECT_EQ(a.corners[1], &map.vertexAt(0, 1));
    EXPECT_EQ(a.corners[2], &map.vertexAt(0, 0));
    // r = 1, c = 1: A then B = (V[1][1], V[1][0], V[0][1]).
    const MapTriangle& b = map.triangles[4];
    EXPECT_EQ(b.corners[0], &map.vertexAt(1, 1));
    EXPECT_EQ(b.corners[1], &map.vertexAt(0, 1));
    EXPECT_EQ(b.corners[2], &map.vertexAt(1, 0));
}

TEST_F(AreaGL, CyclingTheScaleSixTimesComesBackAndLogsEveryArea) {
    cMap map;
    ASSERT_TRUE(map.create(plain(51, 51, 128), plain(51, 51, 0)));
    for (int n = 1; n <= 6; ++n) {
        LogCapture capture;
        map.cycleScale();
        const int now = n % 6;
        const int before = (n - 1) % 6;
        EXPECT_EQ(map.scale, now);
        ASSERT_EQ(capture.lines().size(), 10u);
        EXPECT_EQ(capture.lines()[0], "DEBUG : Area : 0, 0 scale " + std::to_string(before) + " -> " +
                                          std::to_string(now) + "\n");
        EXPECT_EQ(capture.lines()[8], "DEBUG : Area : 50, 50 scale " + std::to_string(before) + " -> " +
                                          std::to_string(now) + "\n");
        EXPECT_EQ(capture.lines()[9], "INFO : map : scale: " + std::to_string(now) + "\n");
        for (const Area& area : map.areas) EXPECT_EQ(area.scale, now);
    }
}

TEST_F(AreaGL, WaterMeshesCoverTheLakeAndItsShoreAndADryMapHasEmptyOnes) {
    {
        cMap dry;
        ASSERT_TRUE(dry.create(plain(20, 20, 128), plain(20, 20, 0)));
        LogCapture capture;
        dry.createWaterVBO();
        for (int s = 0; s < 6; ++s) {
            EXPECT_NE(dry.waterBuffers[s], 0u);
            EXPECT_EQ(dry.waterVertexCounts[s], 0);
        }
        EXPECT_EQ(capture.lines().size(), 6u);
        EXPECT_EQ(capture.lines()[0], "DEBUG : map : waterVBOSize: 0\n");
    }
    Image heights = plain(13, 13, 128);
    heights.pixels[9 * 13 + 9] = packPixel(0, 0, 255, 255);  // one water vertex at (9, 9)
    cMap lake;
    ASSERT_TRUE(lake.create(heights, plain(13, 13, 0)));
    lake.createWaterVBO();
    // Scale 0 (step 3): cells start at 0, 3, 6 and 9. Besides the cell at the
    // water, (6, 6), (6, 9) and (9, 6) reach it within max(step) + 1 = 4 along
    // a diagonal, a row or a column; (3, 3) would need 6, (6, 3) is off every line.
    EXPECT_EQ(lake.waterVertexCounts[0], 4 * 6);
    glBindBuffer(GL_ARRAY_BUFFER, lake.waterBuffers[0]);
    const auto* p = static_cast<const float*>(glMapBuffer(GL_ARRAY_BUFFER, GL_READ_ONLY));
    ASSERT_NE(p, nullptr);
    // First quad: cell (6, 6), two counter-clockwise triangles at the water level.
    const float first[6][3] = {{6, 6, 1}, {9, 6, 1}, {9, 9, 1}, {9, 9, 1}, {6, 9, 1}, {6, 6, 1}};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(p[i * 3 + k], first[i][k]) << i << "," << k;
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Coarser: step 6 gives cells (0,0) (6,0) (0,6) (6,6), and only (6, 6)
    // sees the water (diagonal, 3 <= 7). From step 12 on one cell of 12 x 12
    // covers the map and reaches (9, 9) on its diagonal.
    const int expected[6] = {4 * 6, 6, 6, 6, 6, 6};
    for (int s = 0; s < 6; ++s) EXPECT_EQ(lake.waterVertexCounts[s], expected[s]) << s;
}
