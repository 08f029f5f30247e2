// Terrain grid from bitmaps: heights and types per pixel kind, mini-map
// colours, the three queries and their inside tests, smoothing and trees.
// None of this needs OpenGL.

#include "assets/Image.h"
#include "assets/MeshCont.h"
#include "map/Map.h"
#include "support/TestUtil.h"
#include "utils/Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using testsupport::LogCapture;

namespace {

// Three colour bytes; picture adds alpha 255 when packing them.
struct Rgb {
    std::uint8_t r, g, b;
};

// Key colours: blue marks water in the height map, green marks forest in the object map, and black
// marks no object.
constexpr Rgb waterKey{0, 0, 255};
constexpr Rgb forestKey{0, 255, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb none{0, 0, 0};

// An image of the given pixels (row-major, rows from 0), alpha 255 as a
// 24-bit file would give.
Image picture(int width, int height, const std::vector<Rgb>& pixels) {
    // pixels must hold width * height entries, indexed row * width + column.
    Image image(width, height);
    for (int i = 0; i < width * height; ++i) {
        const Rgb p = pixels[static_cast<std::size_t>(i)];
        image.pixels[i] = packPixel(p.r, p.g, p.b, 255);
    }
    return image;
}

Image plain(int width, int height, Rgb colour) {
    return picture(width, height, std::vector<Rgb>(static_cast<std::size_t>(width * height), colour));
}

// Copies the four bytes of one image pixel, alpha last, so whole pixels can be compared as
// vectors.
std::vector<std::uint8_t> rgba(const Image& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

// Each case is a plain one-row height map plus the band every vertex height must fall in. The grey
// lower bounds fit (255 - grey) / 10: 255 gives 0, 155 gives 10 and 0 gives 25.5. Each grey band
// is 3.5 wide, which leaves room for the random part. A colour that is neither grey nor the water
// key gives exactly 0, and the water key gives a bed between -3 and -2.8.
TEST(MapBuild, HeightAndTypeFollowThePixelKind) {
    struct Case {
        Rgb height;
        float low, high;
        int type;
    };
    const Case cases[] = {
        {{0, 0, 0}, 25.5f, 29.0f, cMap::groundType},       // black: the highest ground
        {{255, 255, 255}, 0.0f, 3.5f, cMap::groundType},   // white: the lowest
        {{155, 155, 155}, 10.0f, 13.5f, cMap::groundType},
        {{10, 20, 30}, 0.0f, 0.0f, cMap::groundType},      // neither grey nor water: flat 0
        {{0, 0, 255}, -3.0f, -2.8f, cMap::waterType},      // lake bed
    };
    // A fixed seed makes the random part the same on every run, and 64 samples per case spread it.
    seedRandom(7);
    constexpr int samples = 64;
    for (const Case& c : cases) {
        cMap map;
        ASSERT_TRUE(map.buildFromBitmaps(plain(samples, 1, c.height), plain(samples, 1, none)));
        for (int x = 0; x < samples; ++x) {
            const MapVertex& v = map.vertexAt(x, 0);
            EXPECT_GE(v.position[2], c.low);
            EXPECT_LE(v.position[2], c.high);
            EXPECT_EQ(v.type, c.type);
            // Every vertex has water level 1 and lies at x = column, y = row.
            EXPECT_EQ(v.waterLevel, 1.0f);
            EXPECT_EQ(v.position[0], static_cast<float>(x));
            EXPECT_EQ(v.position[1], 0.0f);
        }
    }
}

TEST(MapBuild, ForestComesFromTheObjectMapAndWaterWinsOverIt) {
    cMap map;
    const Image heights = picture(3, 1, {{100, 100, 100}, waterKey, {100, 100, 100}});
    const Image objects = picture(3, 1, {forestKey, forestKey, {255, 0, 0}});
    ASSERT_TRUE(map.buildFromBitmaps(heights, objects));
    EXPECT_EQ(map.vertexAt(0, 0).type, cMap::forestType);
    EXPECT_EQ(map.vertexAt(1, 0).type, cMap::waterType);
    EXPECT_EQ(map.vertexAt(2, 0).type, cMap::groundType);  // soldiers' red is not terrain
}

TEST(MapBuild, MiniMapColoursPerSeasonAndKind) {
    // Row 1 column 0 of the height map (the last row) carries the snow marker.
    struct Case {
        bool winter;
        std::vector<std::uint8_t> ground;
    };
    // The expected ground colours for summer and winter. The marker decides the season: white
    // gives winter, and 254 grey gives summer.
    const Case cases[] = {{false, {138, 198, 57, 255}}, {true, {232, 232, 255, 255}}};
    for (const Case& c : cases) {
        Image miniMap;
        TerrainSettings settings;
        settings.miniMap = &miniMap;
        cMap map;
        map.setSettings(&settings);
        // The marker is the height pixel at index 3 of the list, that is row 1, column 0.
        const Rgb marker = c.winter ? white : Rgb{254, 254, 254};
        const Image heights = picture(3, 2, {{80, 80, 80}, waterKey, {80, 80, 80}, marker, {80, 80, 80}, {80, 80, 80}});
        const Image objects = picture(3, 2, {none, none, forestKey, none, none, none});
        ASSERT_TRUE(map.buildFromBitmaps(heights, objects));
        EXPECT_EQ(map.winter, c.winter);
        ASSERT_EQ(miniMap.width, 3);
        ASSERT_EQ(miniMap.height, 2);
        EXPECT_EQ(rgba(miniMap, 0, 0), c.ground);
        EXPECT_EQ(rgba(miniMap, 1, 1), c.ground);
        // Water (22, 15, 220) and forest (58, 167, 31) are the same in both seasons. Mini map
        // pixels keep the height map's columns and rows, without flipping.
        EXPECT_EQ(rgba(miniMap, 1, 0), (std::vector<std::uint8_t>{22, 15, 220, 255}));
        EXPECT_EQ(rgba(miniMap, 2, 0), (std::vector<std::uint8_t>{58, 167, 31, 255}));
    }
}

TEST(MapBuild, MismatchedOrEmptyBitmapsAreRefusedAndLeaveTheMapAlone) {
    cMap map;
    ASSERT_TRUE(map.buildFromBitmaps(plain(2, 2, white), plain(2, 2, none)));
    {
        LogCapture capture;
        // The widths and heights are crossed, so the build is refused with one ERROR line naming
        // both sizes, and the 2 x 2 map stays.
        EXPECT_FALSE(map.buildFromBitmaps(plain(4, 3, white), plain(3, 4, none)));
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0], "ERROR : map : hMap size (4x3) doesn match oMap (3x4)\n");
    }
    EXPECT_EQ(map.width, 2);  // untouched
    EXPECT_EQ(map.height, 2);

    Image empty;
    empty.clear();
    Image emptyToo;
    emptyToo.clear();
    // Two empty images also fail the build and keep the old size.
    EXPECT_FALSE(map.buildFromBitmaps(empty, emptyToo));
    EXPECT_EQ(map.width, 2);
}

TEST(MapBuild, ResizeRaisesSizesToOneAndLogs) {
    cMap map;
    LogCapture capture;
    // Sizes below 1 become 1. The log shows the order of steps: the resize line is left open,
    // dispose logs its own line, then OK closes the first.
    map.resize(0, -3);
    EXPECT_EQ(map.width, 1);
    EXPECT_EQ(map.height, 1);
    EXPECT_EQ(map.vertexCount, 1);
    ASSERT_TRUE(map.hasRows());
    const std::vector<std::string> expected = {"DEBUG : map : cMap: resize to [0 x -3] .. ",
                                               "DEBUG : map : cMap::dispose()\n", "OK\n"};
    EXPECT_EQ(capture.lines(), expected);
}

TEST(MapQueries, AnEmptyMapAnswersZero) {
    const cMap map;
    // A default map has no grid. Every query answers 0, and getTypeAndHeight overwrites both
    // outputs with 0.
    EXPECT_EQ(map.getHeight(1.0f, 1.0f), 0.0f);
    EXPECT_EQ(map.getType(1.0f, 1.0f), 0);
    int type = 9;
    float h = 9.0f;
    map.getTypeAndHeight(1.0f, 1.0f, type, h);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(h, 0.0f);
}

TEST(MapQueries, OneVertexMapAndTheDifferentInsideTests) {
    cMap map;
    // A one-vertex map: grey 200 ground with forest on it.
    ASSERT_TRUE(map.buildFromBitmaps(plain(1, 1, {200, 200, 200}), plain(1, 1, forestKey)));
    const float z = map.vertexAt(0, 0).position[2];

    EXPECT_EQ(map.getHeight(0.5f, 0.5f), z);
    EXPECT_EQ(map.getType(0.5f, 0.5f), cMap::forestType);
    int type = -1;
    float h = -1.0f;
    map.getTypeAndHeight(0.5f, 0.5f, type, h);
    EXPECT_EQ(type, cMap::forestType);
    EXPECT_EQ(h, z);

    // At 0 (and just below it) the height query still finds column 0, the
    // type queries call it off the map.
    for (const float edge : {0.0f, -0.5f}) {
        EXPECT_EQ(map.getHeight(edge, edge), z) << edge;
        EXPECT_EQ(map.getType(edge, edge), cMap::offMapType) << edge;
        map.getTypeAndHeight(edge, 0.5f, type, h);
        EXPECT_EQ(type, cMap::offMapType);
        EXPECT_EQ(h, 0.0f);
    }
}

TEST(MapQueries, PointsOffTheGridIncludingAbsurdOnes) {
    cMap map;
    ASSERT_TRUE(map.buildFromBitmaps(plain(4, 6, white), plain(4, 6, none)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Points at x = width 4 and y = height 6, below 0, far out, and NaN in either axis.
    const float points[][2] = {{4.0f, 1.0f}, {1.0f, 6.0f}, {-1.0f, 1.0f}, {1.0f, -1.5f},
                               {1e30f, 1.0f}, {1.0f, -1e30f}, {nan, 1.0f}, {1.0f, nan}};
    for (const auto& p : points) {
        // Off the grid, getHeight answers -3, the type queries answer offMapType, and
        // getTypeAndHeight gives a height of 0.
        EXPECT_EQ(map.getHeight(p[0], p[1]), -3.0f) << p[0] << ", " << p[1];
        EXPECT_EQ(map.getType(p[0], p[1]), cMap::offMapType) << p[0] << ", " << p[1];
        int type = 0;
        float h = 1.0f;
        map.getTypeAndHeight(p[0], p[1], type, h);
        EXPECT_EQ(type, cMap::offMapType);
        EXPECT_EQ(h, 0.0f);
    }
    // Column 0 of row 5: the type query refuses x = 0, the height query does not.
    EXPECT_EQ(map.getType(0.0f, 5.0f), cMap::offMapType);
    EXPECT_EQ(map.getHeight(0.0f, 5.0f), map.vertexAt(0, 5).position[2]);
    // No interpolation: the truncated vertex answers.
    EXPECT_EQ(map.getHeight(2.99f, 3.99f), map.vertexAt(2, 3).position[2]);
}

// The queries read compact copies of the ground: they must agree with the
// vertices after the build, after smoothing, and after a refresh.
TEST(MapQueries, TheQueriesFollowTheVerticesThroughBuildAndSmoothing) {
    cMap map;
    ASSERT_TRUE(map.buildFromBitmaps(picture(3, 2, {{90, 90, 90}, waterKey, white, white, {10, 10, 10}, white}),
                                     picture(3, 2, {none, none, forestKey, none, none, none})));
    // Probes the centre of every cell, (c + 0.5, r + 0.5). Water cells must answer their water
    // level, and all others their vertex height.
    const auto expectAgreement = [&](const char* when) {
        for (int r = 0; r < map.height; ++r)
            for (int c = 0; c < map.width; ++c) {
                const MapVertex& v = map.vertexAt(c, r);
                const float ground = v.type == cMap::waterType ? v.waterLevel : v.position[2];
                const float x = static_cast<float>(c) + 0.5f, y = static_cast<float>(r) + 0.5f;
                EXPECT_EQ(map.getHeight(x, y), ground) << when << " at " << c << ", " << r;
                EXPECT_EQ(map.getType(x, y), v.type) << when << " at " << c << ", " << r;
                int type = -1;
                float h = -1.0f;
                map.getTypeAndHeight(x, y, type, h);
                EXPECT_EQ(type, v.type) << when;
                EXPECT_EQ(h, ground) << when;
            }
    };
    expectAgreement("after the build");
    EXPECT_EQ(map.getType(1.5f, 0.5f), cMap::waterType);
    EXPECT_EQ(map.getType(2.5f, 0.5f), cMap::forestType);
    // Two passes change the heights, and the queries must report the new ones with no extra call.
    map.makeSmooth(2);
    expectAgreement("after smoothing");
    // A direct vertex write followed by refreshGroundCopies must show up in all three queries.
    map.vertexAt(2, 1).position[2] = 42.0f;
    map.refreshGroundCopies();
    expectAgreement("after a refresh");
    EXPECT_EQ(map.getHeight(2.5f, 1.5f), 42.0f);
}

TEST(MapQueries, WaterAnswersItsSurfaceNotItsBed) {
    cMap map;
    // A water key next to white: the bed lies below -2.7, but both height queries answer the
    // surface, 1.
    ASSERT_TRUE(map.buildFromBitmaps(picture(2, 1, {waterKey, white}), plain(2, 1, none)));
    EXPECT_LT(map.vertexAt(0, 0).position[2], -2.7f);
    EXPECT_EQ(map.getHeight(0.5f, 0.0f), 1.0f);
    int type = 0;
    float h = 0.0f;
    map.getTypeAndHeight(0.5f, 0.5f, type, h);
    EXPECT_EQ(type, cMap::waterType);
    EXPECT_EQ(h, 1.0f);
}

namespace {

// A map of the given size whose heights are all 0.
void flatMap(cMap& map, int width, int height) {
    ASSERT_TRUE(map.buildFromBitmaps(plain(width, height, white), plain(width, height, none)));
    // Zeroing every height makes smoothing results exact, since only the spike contributes.
    for (MapVertex& v : map.vertices) v.position[2] = 0.0f;
}

} // namespace

// One pass sets each vertex to the mean of its 3 x 3 block, clipped to the grid, using the heights
// from before the pass, so the spike is not spread twice.
TEST(MapSmoothing, OnePassOverASpikeUsesOnlyTheOldHeights) {
    struct Case {
        int col, row;
        float spike;
        std::vector<std::vector<float>> expected;  // [row][col] of the 5 x 5 result
    };
    const float n = 1.0f;
    // With 36 at a corner, the corner's block has 4 vertices (giving 9), an edge neighbour's has 6
    // (giving 6) and the inner neighbour's has 9 (giving 4). With 18 on an edge, the edge
    // neighbours get 18 / 6 = 3 and the inner ones 18 / 9 = 2.
    const Case cases[] = {
        // Interior: the 3 x 3 block around the spike gets 9 / 9.
        {2, 2, 9.0f, {{0, 0, 0, 0, 0}, {0, n, n, n, 0}, {0, n, n, n, 0}, {0, n, n, n, 0}, {0, 0, 0, 0, 0}}},
        // Corner: the corner itself takes a quarter, edge neighbours a sixth,
        // the inner neighbour a ninth.
        {0, 0, 36.0f, {{9, 6, 0, 0, 0}, {6, 4, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        // Edge: the spike and its edge neighbours a sixth, inner ones a ninth.
        {2, 0, 18.0f, {{0, 3, 3, 3, 0}, {0, 2, 2, 2, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        cMap map;
        flatMap(map, 5, 5);
        map.vertexAt(c.col, c.row).position[2] = c.spike;
        const std::int32_t typeBefore = map.vertexAt(c.col, c.row).type;
        map.makeSmooth(1);
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 5; ++col)
                EXPECT_FLOAT_EQ(map.vertexAt(col, r).position[2], c.expected[r][col])
                    << "spike at " << c.col << ", " << c.row << "; vertex " << col << ", " << r;
        // Smoothing leaves the vertex type as it was.
        EXPECT_EQ(map.vertexAt(c.col, c.row).type, typeBefore);
    }
}

TEST(MapSmoothing, ZeroPassesAndSingleRowsOrColumnsChangeNothing) {
    for (const auto& size : {std::pair{5, 5}, std::pair{1, 6}, std::pair{6, 1}, std::pair{1, 1}}) {
        cMap map;
        flatMap(map, size.first, size.second);
        map.vertexAt(0, 0).position[2] = 9.0f;
        // The 5 x 5 map gets zero passes and the one-wide maps get three; the spike stays 9 in
        // every case.
        map.makeSmooth(size.first > 1 && size.second > 1 ? 0 : 3);
        EXPECT_EQ(map.vertexAt(0, 0).position[2], 9.0f) << size.first << " x " << size.second;
    }
}

TEST(MapSmoothing, LogsEachPass) {
    cMap map;
    flatMap(map, 3, 3);
    LogCapture capture;
    map.makeSmooth(2);
    // Each pass line is left open and then closed by OK.
    const std::vector<std::string> expected = {"DEBUG : map : makeSmooth(2) .. \n", "DEBUG : map : makeSmooth.pass(0) .. ",
                                               "OK\n", "DEBUG : map : makeSmooth.pass(1) .. ", "OK\n"};
    EXPECT_EQ(capture.lines(), expected);
}

TEST(MapTrees, TreesGrowOnlyOnForestAboutOneInFourAndStandOnTheStemNode) {
    cMeshCont meshes;
    // Stem node offsets for the three tree kinds.
    const float nodes[3][3] = {{0.5f, -0.25f, 2.0f}, {0.0f, 0.0f, 0.0f}, {-1.0f, 1.0f, -0.5f}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) meshes.treeStem(k).m_position[i] = nodes[k][i];

    constexpr int side = 40;
    std::vector<Rgb> objects(side * side, none);
    // The first half of the pixel list, rows 0 to 19, is forest: 800 vertices.
    for (int i = 0; i < side * side / 2; ++i) objects[static_cast<std::size_t>(i)] = forestKey;  // lower half
    cMap map;
    map.setMeshes(&meshes);
    seedRandom(11);
    ASSERT_TRUE(map.buildFromBitmaps(plain(side, side, {120, 120, 120}), picture(side, side, objects)));
    LogCapture capture;
    map.generateTrees();

    EXPECT_EQ(map.treeCount, static_cast<int>(map.trees.size()));
    // One in four of 800 forest vertices gives 200. In integer steps the bounds come to 400 / 3 =
    // 133 and 800 / 3 = 266.
    EXPECT_GT(map.treeCount, side * side / 2 / 4 * 2 / 3);  // 200 expected of 800 forest vertices
    EXPECT_LT(map.treeCount, side * side / 2 / 4 * 4 / 3);
    bool kindSeen[3] = {};
    for (const MapTree& tree : map.trees) {
        ASSERT_GE(tree.kind, 0);
        ASSERT_LT(tree.kind, 3);
        kindSeen[tree.kind] = true;
        const float* node = nodes[tree.kind];
        // A tree's position plus its kind's node gives the stem, truncated to the vertex it stands
        // on. That vertex must be forest, and the tree's z is the vertex height minus 0.1 and
        // minus the node's z.
        const int c = static_cast<int>(tree.position[0] + node[0]);
        const int r = static_cast<int>(tree.position[1] + node[1]);
        const MapVertex& v = map.vertexAt(c, r);
        EXPECT_EQ(v.type, cMap::forestType);
        EXPECT_FLOAT_EQ(tree.position[2], v.position[2] - 0.1f - node[2]);
    }
    EXPECT_TRUE(kindSeen[0] && kindSeen[1] && kindSeen[2]);
    // Seed 11 yields all three kinds. The first log line is left open, and the second carries the
    // count and OK.
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "DEBUG : map : generating trees .. ");
    EXPECT_EQ(capture.lines()[1], std::to_string(map.treeCount) + " trees .. OK\n");

    // Planting again replaces the trees instead of adding to them.
    map.generateTrees();
    EXPECT_EQ(map.treeCount, static_cast<int>(map.trees.size()));
    EXPECT_LT(map.treeCount, side * side / 2 / 4 * 4 / 3);
}

TEST(MapTrees, NoForestNoTrees) {
    cMap map;
    ASSERT_TRUE(map.buildFromBitmaps(plain(8, 8, white), plain(8, 8, none)));
    LogCapture capture;
    map.generateTrees();
    EXPECT_EQ(map.treeCount, 0);
    EXPECT_TRUE(map.trees.empty());
    EXPECT_TRUE(capture.contains("0 trees .. OK\n"));
}

TEST(MapTrees, UpdateFollowsGroundWaterAndTheMapEdge) {
    cMeshCont meshes;
    meshes.treeStem(1).m_position[0] = 0.5f;
    meshes.treeStem(1).m_position[2] = 2.0f;
    cMap map;
    map.setMeshes(&meshes);
    ASSERT_TRUE(map.buildFromBitmaps(picture(3, 1, {white, waterKey, white}), plain(3, 1, none)));
    map.vertexAt(0, 0).position[2] = 4.0f;
    // Trees drawn at (x - node x): their stems stand on columns 0, 1 and off the map.
    map.trees = {MapTree{1, {-0.5f, 0.0f, 0.0f}}, MapTree{1, {0.5f, 0.0f, 0.0f}}, MapTree{1, {5.0f, 0.0f, 0.0f}}};
    map.treeCount = 3;
    map.updateTrees();
    // Column 0 was raised to 4, so 4 - 0.1 - 2 = 1.9. Column 1 is water, so its surface 1 gives
    // -1.1. x 5.5 is off the map, so the off-grid height -3 gives -5.1.
    EXPECT_FLOAT_EQ(map.trees[0].position[2], 4.0f - 0.1f - 2.0f);
    EXPECT_FLOAT_EQ(map.trees[1].position[2], 1.0f - 0.1f - 2.0f);  // on the water surface
    EXPECT_FLOAT_EQ(map.trees[2].position[2], -3.1f - 2.0f);
    EXPECT_EQ(map.trees[0].position[0], -0.5f);  // x and y stay

    // Without a grid every tree goes to -0.1.
    cMap empty;
    // An empty map answers height 0, so the tree goes to 0 - 0.1 - 2.
    empty.setMeshes(&meshes);
    empty.trees = {MapTree{1, {0.0f, 0.0f, 7.0f}}};
    empty.updateTrees();
    EXPECT_FLOAT_EQ(empty.trees[0].position[2], -0.1f - 2.0f);
}

TEST(MapLife, DisposeEmptiesEverythingAndTheDestructorLogs) {
    LogCapture capture;
    {
        cMap map;
        ASSERT_TRUE(map.buildFromBitmaps(plain(3, 3, white), plain(3, 3, forestKey)));
        map.generateTrees();
        // After dispose, the map answers queries like a default one.
        map.dispose();
        EXPECT_FALSE(map.hasRows());
        EXPECT_EQ(map.width, 0);
        EXPECT_EQ(map.vertexCount, 0);
        EXPECT_TRUE(map.trees.empty());
        EXPECT_EQ(map.treeCount, 0);
        EXPECT_EQ(map.getType(1.0f, 1.0f), 0);  // safe on an emptied map
        // Clearing here leaves only the destructor's lines, and the destructor disposes between
        // its entry and exit lines.
        capture.clear();
    }
    const std::vector<std::string> expected = {"DEBUG : map : +~cMap()\n", "DEBUG : map : cMap::dispose()\n",
                                               "DEBUG : map : -~cMap()\n"};
    EXPECT_EQ(capture.lines(), expected);
}
