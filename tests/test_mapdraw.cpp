// Drawing of the terrain: the lit surface seen from above and through the
// level's tilted camera, water over a lake, the immediate-mode path, the
// shadow pass, lifted areas, normal lines, the cell outline and the trees.

#include "assets/Image.h"
#include "assets/MeshCont.h"
#include "map/Map.h"
#include "map/TerrainView.h"
#include "openGL/Light.h"
#include "openGL/Shaders.h"
#include "platform/Window.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"
#include "utils/Globals.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using testsupport::readPixel;

namespace {

// The window is square, so one side length turns a map fraction into a pixel column or row;
// pixelOver and depthOver both rely on this.
constexpr int side = testsupport::glWindowWidth;  // square window

// Fills every pixel with the same opaque grey. The tests pass it as the height picture (grey 128
// for level ground) and, with grey 0, as the object picture.
Image picture(int width, int height, std::uint8_t grey) {
    Image image(width, height);
    for (int i = 0; i < width * height; ++i) image.pixels[i] = packPixel(grey, grey, grey, 255);
    return image;
}

// Row-major index y * width + x with no bounds check, so callers keep x and y inside the image.
void setPixel(Image& image, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    image.pixels[y * image.width + x] = packPixel(r, g, b, 255);
}

// Looks straight down on [0, w] x [0, h] of the map (orthographic).
TerrainView topView(float w, float h) {
    TerrainView view;
    // With near -100 and far 100 and no view matrix, depth = (1 - z / 100) / 2; for example z = 0
    // gives 0.5 and z = 1 gives 0.495. The cascade test inverts this formula. Map y = 0 lands on
    // the bottom window row, which is where glReadPixels counts from.
    const glm::mat4 m = glm::ortho(0.0f, w, 0.0f, h, -100.0f, 100.0f);
    // Copies as many bytes as mvp holds from glm's column-major storage.
    std::memcpy(view.mvp, glm::value_ptr(m), sizeof view.mvp);
    // The eye sits straight above the centre of the viewed rectangle, 100 units up. The
    // level-of-detail tests later change only eye[2].
    view.eye[0] = view.focus[0] = w / 2;
    view.eye[1] = view.focus[1] = h / 2;
    view.eye[2] = 100.0f;
    return view;
}

// The level camera: back by distance, pitched, turned, centred.
TerrainView levelCamera(float cx, float cy, float distance, float pitch, float yaw) {
    // glm multiplies on the right, so points are moved in the reverse order of these calls: first
    // shifted so (cx, cy) is at the origin, then turned by yaw about z, tilted by pitch about x,
    // and pushed back by distance.
    glm::mat4 view(1.0f);
    view = glm::translate(view, glm::vec3(0.0f, 0.0f, -distance));
    view = glm::rotate(view, glm::radians(pitch), glm::vec3(1.0f, 0.0f, 0.0f));
    view = glm::rotate(view, glm::radians(yaw), glm::vec3(0.0f, 0.0f, 1.0f));
    view = glm::translate(view, glm::vec3(-cx, -cy, 0.0f));
    // Aspect 1 matches the square window. The near and far planes of 1 and 1000 keep a map 60
    // units away well inside the view volume.
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 1.0f, 1.0f, 1000.0f);
    TerrainView result;
    result.set(glm::value_ptr(projection), glm::value_ptr(view), cx, cy);
    return result;
}

// Fixed-function matrices for the immediate-mode and tree drawing.
void loadFixedFunction(const TerrainView& view) {
    // The whole mvp is loaded as the projection with an identity modelview, so fixed-function
    // geometry in map coordinates lands on the same pixels as the shader path.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(view.mvp);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Window pixel over map point (x, y) of a top view of [0, w] x [0, h].
std::array<std::uint8_t, 4> pixelOver(float x, float y, float w, float h) {
    // For example, map x = 6 in a view 31 wide reads window column 6 / 31 of side, truncated.
    return readPixel(static_cast<int>(x / w * side), static_cast<int>(y / h * side));
}

float depthOver(float x, float y, float w, float h) {
    float depth = 0.0f;
    // Reads the single depth value, from 0 to 1, that the last draw left at that pixel.
    glReadPixels(static_cast<int>(x / w * side), static_cast<int>(y / h * side), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT,
                 &depth);
    return depth;
}

// A grass colour lit by the sun's ambient 0.7 plus at most its diffuse 0.4.
void expectLitGrass(const std::array<std::uint8_t, 4>& p, const char* where) {
    // The lower bound allows ambient light only (0.7) and the upper bound allows ambient plus full
    // diffuse (1.1), with 2 levels for rounding. For green 198 that gives 136 to 219.
    const int grass[3] = {138, 198, 57};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(p[i], static_cast<int>(grass[i] * 0.7) - 2) << where << " channel " << i;
        EXPECT_LE(p[i], static_cast<int>(grass[i] * 1.1) + 2) << where << " channel " << i;
    }
}

bool isBlack(const std::array<std::uint8_t, 4>& p) {
    // Only red, green and blue are compared; alpha is ignored.
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

} // namespace

class MapDraw : public ShadedGLTest {
protected:
    // The sun is placed 200 units above the centre of a 32 x 32 map, so the lighting thresholds
    // below assume overhead light. settings holds pointers to the fixture's sun and view, so
    // assigning to view later changes what render sees. The seed makes any random choices repeat
    // from run to run.
    void SetUp() override {
        GLTest::SetUp();
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        sun.setMapSize(32, 32);
        sun.position[0] = sun.position[1] = 16.0f;
        sun.position[2] = 200.0f;  // overhead
        settings.sun = &sun;
        settings.view = &view;
        seedRandom(3);
    }

    void TearDown() override {
        // Undoes the state the tests switch on (culling, lighting, stencil, colour mask, loaded
        // matrices), so every test starts from the same context.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        GLTest::TearDown();
    }

    void build(cMap& map, const Image& heights, const Image& objects) {
        // The fixture's settings are attached before create, and creation from the two pictures
        // must succeed.
        map.setSettings(&settings);
        ASSERT_TRUE(map.create(heights, objects));
    }

    // All heights to 0 and uploaded again.
    static void flatten(cMap& map) {
        for (MapVertex& v : map.vertices) v.position[2] = 0.0f;
        // smooth(0) is used to upload the vertices again. The normal-lines test shows that smooth
        // rewrites the vertex buffer from vertices.
        map.smooth(0);
    }

    // The stencil is cleared too, because the tree shadow test counts stencil values.
    void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

    Sun sun;
    TerrainView view;
    TerrainSettings settings;
};

TEST_F(MapDraw, FromAboveTheGroundIsLitGrassAndTheLakeIsWater) {
    Image heights = picture(32, 32, 128);
    // Columns 18 to 31 and rows 8 to 23 are marked pure blue, which the test expects to become a
    // lake.
    for (int y = 8; y < 24; ++y)
        for (int x = 18; x < 32; ++x) setPixel(heights, x, y, 0, 0, 255);
    cMap map;
    build(map, heights, picture(32, 32, 0));
    // A 32-pixel picture spans 31 map units, from vertex 0 to vertex 31, so the view is 31 wide.
    view = topView(31.0f, 31.0f);
    clear();
    map.render(nullptr, false);
    // Water is drawn after the ground, so the depth test can hide it wherever the ground is
    // higher.
    map.drawWater();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    expectLitGrass(pixelOver(6.0f, 6.0f, 31.0f, 31.0f), "ground");
    // The water colour (0.2, 0.2, 0.9) over the lake bed.
    const auto water = pixelOver(26.0f, 16.0f, 31.0f, 31.0f);
    // 0.2 x 255 = 51 and 0.9 x 255 = 229.5, hence 51, 51 and about 230.
    EXPECT_NEAR(water[0], 51, 2);
    EXPECT_NEAR(water[1], 51, 2);
    EXPECT_NEAR(water[2], 230, 2);
    // The water surface stays under the high ground by its shore.
    const auto shore = pixelOver(16.0f, 16.0f, 31.0f, 31.0f);
    EXPECT_GT(shore[1], shore[2]);
}

TEST_F(MapDraw, TheLevelCameraSeesTheUpperSideWithFacesCulled) {
    cMap map;
    build(map, picture(64, 64, 200), picture(64, 64, 0));
    // Three yaws, including 200, which is not a quarter turn. The centre pixel must show grass
    // from each side while the camera looks down 35 degrees.
    for (const float yaw : {0.0f, 90.0f, 200.0f}) {
        view = levelCamera(32.0f, 32.0f, 60.0f, -35.0f, yaw);
        clear();
        map.render(nullptr, false);
        const auto centre = readPixel(side / 2, side / 2);
        EXPECT_FALSE(isBlack(centre)) << "yaw " << yaw;
        // Green above blue tells a lit grass surface apart from a blue-tinted or empty pixel.
        EXPECT_GT(centre[1], centre[2]) << "yaw " << yaw;
    }
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));  // render leaves culling off
}

TEST_F(MapDraw, ShadowPassAndSwitchedOffTerrainDrawNothing) {
    cMap map;
    build(map, picture(16, 16, 128), picture(16, 16, 0));
    view = topView(15.0f, 15.0f);
    // The triangle-list path draws in immediate mode, so it needs the fixed-function matrices.
    loadFixedFunction(view);
    map.showTriangleList = true;
    clear();
    // The second argument true requests the shadow pass, which must leave the centre black even
    // with the triangle list on.
    map.render(nullptr, true);
    EXPECT_TRUE(isBlack(readPixel(side / 2, side / 2)));

    map.drawTerrain = false;
    map.showTriangleList = false;
    map.render(nullptr, false);
    EXPECT_TRUE(isBlack(readPixel(side / 2, side / 2)));

    // The immediate-mode path alone: yellow without lighting.
    map.showTriangleList = true;
    // Only the immediate-mode path is on now, with lighting disabled in SetUp, so its flat yellow
    // shows unchanged.
    map.render(nullptr, false);
    const auto p = readPixel(side / 2, side / 2);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);
}

TEST_F(MapDraw, WinterShaderSurfaceStaysGrassWhileTheTriangleListTurnsSnow) {
    struct Case {
        bool winter;
        int r, g, b;  // immediate-mode colour under a white ambient light
    };
    // The second case expects the immediate-mode colour to turn to snow, while the shader surface
    // stays grass in both cases.
    const Case cases[] = {{false, 138, 198, 57}, {true, 232, 232, 255}};
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat black[4] = {0, 0, 0, 1};
    for (const Case& c : cases) {
        Image heights = picture(16, 16, 128);
        // A single white pixel in the corner of the height picture is enough for create to set
        // winter.
        if (c.winter) setPixel(heights, 0, 15, 255, 255, 255);
        cMap map;
        build(map, heights, picture(16, 16, 0));
        ASSERT_EQ(map.winter, c.winter);
        view = topView(15.0f, 15.0f);
        clear();
        map.render(nullptr, false);
        expectLitGrass(pixelOver(8.0f, 8.0f, 15.0f, 15.0f), c.winter ? "winter" : "summer");

        loadFixedFunction(view);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // Only the light's white ambient term contributes (diffuse, specular and the global
        // ambient are black), so the reading does not depend on normals or the light's direction.
        glLightfv(GL_LIGHT0, GL_AMBIENT, white);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, black);
        glLightfv(GL_LIGHT0, GL_SPECULAR, black);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        map.drawTerrain = false;
        map.showTriangleList = true;
        clear();
        map.render(nullptr, false);
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        const auto fixed = pixelOver(8.0f, 8.0f, 15.0f, 15.0f);
        EXPECT_NEAR(fixed[0], c.r, 2) << c.winter;
        EXPECT_NEAR(fixed[1], c.g, 2) << c.winter;
        EXPECT_NEAR(fixed[2], c.b, 2) << c.winter;
    }
}

TEST_F(MapDraw, CascadedAreasAreLiftedUpOnEvenRowsAndDownOnOddRows) {
    cMap map;
    build(map, picture(76, 51, 128), picture(76, 51, 0));
    flatten(map);
    view = topView(76.0f, 51.0f);
    // depth = (1 - z / 100) / 2 for this view, so z = 100 (1 - 2 depth).
    const auto heightOver = [](float x, float y) { return 100.0f * (1.0f - 2.0f * depthOver(x, y, 76.0f, 51.0f)); };
    struct Case {
        float x, y, lift;
    };
    // Points 12, 37 and 62 across and 12 and 37 up each fall in a different area. The expected
    // lifts are 0, 1, 2 along the first row and -1, -2, -3 along the second.
    const Case cases[] = {{12, 12, 0}, {37, 12, 1}, {62, 12, 2}, {12, 37, -1}, {37, 37, -2}, {62, 37, -3}};

    settings.cascadeAreas = true;
    clear();
    map.render(nullptr, false);
    for (const Case& c : cases) EXPECT_NEAR(heightOver(c.x, c.y), c.lift, 0.05f) << c.x << ", " << c.y;

    settings.cascadeAreas = false;
    clear();
    map.render(nullptr, false);
    // With cascading off, every area must lie at the flattened height 0, within 0.05.
    for (const Case& c : cases) EXPECT_NEAR(heightOver(c.x, c.y), 0.0f, 0.05f) << c.x << ", " << c.y;
}

TEST_F(MapDraw, NormalLinesAreBuiltOnceAndDroppedBySmoothing) {
    cMap map;
    build(map, picture(5, 5, 128), picture(5, 5, 0));
    view = topView(4.0f, 4.0f);
    settings.normals = true;
    map.render(nullptr, false);
    ASSERT_TRUE(map.normalLinesBuilt);
    // On a 5 x 5 map, scale 0 uses all 25 vertices, scale 1 (step 2) uses 3 x 3 = 9, and each
    // coarser scale uses only the 2 x 2 corners.
    const int used[6] = {25, 9, 4, 4, 4, 4};  // distinct vertices per scale
    for (int s = 0; s < 6; ++s) EXPECT_EQ(map.normalLineCounts[s], used[s]) << s;

    // Scale 1 (step 2) uses rows and columns 0, 2, 4: its second segment starts at (2, 0).
    glBindBuffer(GL_ARRAY_BUFFER, map.normalLineBuffers[1]);
    const auto* p = static_cast<const float*>(glMapBuffer(GL_ARRAY_BUFFER, GL_READ_ONLY));
    ASSERT_NE(p, nullptr);
    const MapVertex& v = map.vertexAt(2, 0);
    for (int i = 0; i < 3; ++i) {
        // Each segment is two points of three floats, so floats 6 to 11 are the second segment.
        // Its start is the vertex's exact position and its end adds normals[0]; FLOAT_EQ allows
        // for the rounding of that sum.
        EXPECT_EQ(p[6 + i], v.position[i]);
        EXPECT_FLOAT_EQ(p[9 + i], v.position[i] + v.normals[0][i]);
    }
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // The element buffer's name is remembered so the test can check that smoothing keeps the index
    // buffers while it deletes the normal-line buffers and clears their flag.
    const GLuint indexBuffer = map.scaleElementBuffers[0];
    map.smooth(1);
    EXPECT_FALSE(map.normalLinesBuilt);
    EXPECT_EQ(map.normalLineBuffers[0], 0u);
    EXPECT_EQ(map.scaleElementBuffers[0], indexBuffer);  // index buffers are kept
    // The new vertex buffer holds the smoothed heights.
    glBindBuffer(GL_ARRAY_BUFFER, map.vertexBuffer);
    const void* data = glMapBuffer(GL_ARRAY_BUFFER, GL_READ_ONLY);
    ASSERT_NE(data, nullptr);
    // A byte-for-byte comparison checks that the uploaded buffer holds exactly the smoothed
    // vertices.
    EXPECT_EQ(std::memcmp(data, map.vertices.data(), map.vertices.size() * sizeof(MapVertex)), 0);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // settings.normals is still true, so the next render builds the lines again.
    map.render(nullptr, false);
    EXPECT_TRUE(map.normalLinesBuilt);
}

TEST_F(MapDraw, HighlightOutlineFollowsTheCellAndSkipsRepeats) {
    cMap none;
    // A map that was never created cannot show an outline for any cell.
    none.setHighlight(1, 1);
    EXPECT_FALSE(none.highlightVisible);

    cMap map;
    build(map, picture(6, 4, 128), picture(6, 4, 0));
    const auto readOutline = [&] {
        // Filled with -99 so that a failed mapping shows up as wrong values instead of leftover
        // memory.
        std::vector<float> out(12, -99.0f);
        glBindBuffer(GL_ARRAY_BUFFER, map.highlightBuffer);
        const auto* p = static_cast<const float*>(glMapBuffer(GL_ARRAY_BUFFER, GL_READ_ONLY));
        if (p) std::copy(p, p + 12, out.begin());
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    };

    map.setHighlight(2, 1);
    ASSERT_TRUE(map.highlightVisible);
    const std::vector<float> outline = readOutline();
    // The corners go (col, row), (col, row + 1), (col + 1, row + 1), (col + 1, row), and each one
    // is raised 0.01 above the surface.
    const int corners[4][2] = {{2, 1}, {2, 2}, {3, 2}, {3, 1}};
    for (int i = 0; i < 4; ++i) {
        const MapVertex& v = map.vertexAt(corners[i][0], corners[i][1]);
        EXPECT_EQ(outline[i * 3], v.position[0]);
        EXPECT_EQ(outline[i * 3 + 1], v.position[1]);
        EXPECT_FLOAT_EQ(outline[i * 3 + 2], v.position[2] + 0.01f);
    }

    // Overwrite the buffer: asking for the same cell must not write it again.
    const std::vector<float> marker(12, 5.0f);
    glBindBuffer(GL_ARRAY_BUFFER, map.highlightBuffer);
    // 48 bytes is 12 floats of 5.0. If setHighlight wrote the buffer again for the same cell, this
    // marker would be gone.
    glBufferData(GL_ARRAY_BUFFER, 48, marker.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    map.setHighlight(2, 1);
    EXPECT_EQ(readOutline(), marker);

    // The last column and row have no cell; the stored one is kept and shown again.
    for (const auto& cell : {std::pair{5, 1}, {2, 3}, {-1, 0}, {0, -1}}) {
        map.setHighlight(2, 1);
        map.setHighlight(cell.first, cell.second);
        EXPECT_FALSE(map.highlightVisible) << cell.first << ", " << cell.second;
        EXPECT_EQ(map.highlightCol, 2);
    }
    map.setHighlight(2, 1);
    EXPECT_TRUE(map.highlightVisible);
    // Coming back to the stored cell shows the outline again without writing the buffer, so the
    // marker is still there.
    EXPECT_EQ(readOutline(), marker);

    map.setHighlight(4, 2);  // the last cell that exists
    EXPECT_TRUE(map.highlightVisible);
    // Float 6 is the x of the third corner, col + 1 = 5.
    EXPECT_FLOAT_EQ(readOutline()[6], 5.0f);  // (col + 1, row + 1)
}

TEST_F(MapDraw, WaterFollowsItsSwitchAndScale) {
    cMap dry;
    build(dry, picture(16, 16, 128), picture(16, 16, 0));
    view = topView(15.0f, 15.0f);
    clear();
    dry.drawWater();
    EXPECT_TRUE(isBlack(readPixel(side / 2, side / 2)));
    // A map with no lake draws nothing, yet the first drawWater still creates its buffers.
    EXPECT_NE(dry.waterBuffers[0], 0u);  // made at the first draw, empty

    Image heights = picture(16, 16, 0);
    // All 256 pixels of the 16 x 16 picture are blue, so the centre of the view is water.
    for (int i = 0; i < 256; ++i) heights.pixels[i] = packPixel(0, 0, 255, 255);
    cMap lake;
    build(lake, heights, picture(16, 16, 0));
    lake.showWater = false;
    clear();
    lake.drawWater();
    EXPECT_TRUE(isBlack(readPixel(side / 2, side / 2)));
    lake.showWater = true;
    lake.drawWater();
    EXPECT_NEAR(readPixel(side / 2, side / 2)[2], 230, 2);

    const float eye[3] = {0.0f, 0.0f, 100.0f};
    const float focus[3] = {0.0f, 0.0f, 0.0f};
    lake.scale = 3;
    // With the third argument false, the map's own scale 3 is returned. With true, the eye's 100
    // units of height choose scale 1, as in the level-of-detail test below.
    EXPECT_EQ(lake.waterScaleFor(eye, focus, false), 3);
    EXPECT_EQ(lake.waterScaleFor(eye, focus, true), 1);  // 100 units away
}

namespace {

// A flat square of half-size 0.4 at height 1, standing for a tree model.
void squareMesh(cMesh& mesh) {
    ASSERT_TRUE(mesh.allocate(4, 2, 1));
    // Animation, vertex normals and texture faces are dropped, so only the faces and face normals
    // remain.
    mesh.m_anim.reset();
    mesh.m_normal.reset();
    mesh.m_tface.reset();
    // Two triangles of three points each (18 floats), wound counter-clockwise when seen from +z,
    // all at height 1.
    const float faces[18] = {-0.4f, -0.4f, 1, 0.4f, -0.4f, 1, 0.4f, 0.4f, 1,
                             -0.4f, -0.4f, 1, 0.4f, 0.4f,  1, -0.4f, 0.4f, 1};
    std::copy(faces, faces + 18, mesh.m_face.get());
    for (int f = 0; f < 2; ++f) {
        mesh.m_faceNormal[f * 3] = 0.0f;
        mesh.m_faceNormal[f * 3 + 1] = 0.0f;
        mesh.m_faceNormal[f * 3 + 2] = 1.0f;
    }
    // The shadow buffer is made so the tree shadow pass below has something to draw.
    mesh.allocateShadowBuffer();
}

} // namespace

TEST_F(MapDraw, TreesInsideTheRectangleAtTheChosenDensity) {
    cMeshCont meshes;
    squareMesh(meshes.treeStem(0));
    cMap map;
    map.setMeshes(&meshes);
    build(map, picture(16, 16, 255), picture(16, 16, 0));
    const float at[4] = {2.0f, 5.0f, 8.0f, 12.0f};
    map.trees.clear();
    // The trees stand on the diagonal, so each one is tested at the window pixel over (p, p).
    // treeCount is set to match the four entries.
    for (const float p : at) map.trees.push_back(MapTree{0, {p, p, 0.0f}});
    map.treeCount = 4;
    view = topView(16.0f, 16.0f);
    loadFixedFunction(view);
    const float light[3] = {8.0f, 8.0f, 100.0f};

    struct Case {
        bool useRect;
        Point2D<float> rect[2];
        int density;
        bool drawn[4];
    };
    const Case cases[] = {
        {true, {{5.0f, 5.0f}, {8.0f, 8.0f}}, 1, {false, true, true, false}},  // bounds inclusive
        {false, {}, 1, {true, true, true, true}},                             // no rectangle: all
        {false, {}, 2, {true, false, true, false}},                           // every second one
        {true, {{3.0f, 3.0f}, {16.0f, 16.0f}}, 2, {false, true, false, true}},
        {true, {{0.0f, 0.0f}, {16.0f, 16.0f}}, 0, {true, true, true, true}},  // density below 1 counts as 1
    };
    for (const Case& c : cases) {
        clear();
        // Drawn trees take the current white colour, so any tree pixel reads as not black.
        glColor3f(1.0f, 1.0f, 1.0f);
        map.drawTrees(c.useRect ? c.rect : nullptr, light, c.density, false);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(!isBlack(pixelOver(at[i], at[i], 16.0f, 16.0f)), c.drawn[i])
                << "tree " << i << ", density " << c.density;
    }

    settings.renderTrees = false;
    clear();
    map.drawTrees(nullptr, light, 1, false);
    EXPECT_TRUE(isBlack(pixelOver(at[0], at[0], 16.0f, 16.0f)));
    settings.renderTrees = true;

    // Shadow pass: volumes counted in the stencil, no model drawn.
    clear();
    // Colour and depth writes are off and the stencil test always passes, adding 1 wherever a
    // fragment passes the depth test. A non-zero stencil over tree 1 shows that its shadow volume
    // covered that pixel.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    map.drawTrees(nullptr, light, 1, true);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLubyte stencil = 0;
    glReadPixels(static_cast<int>(at[1] / 16.0f * side), static_cast<int>(at[1] / 16.0f * side), 1, 1,
                 GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_GT(stencil, 0);
    glColor3f(1.0f, 1.0f, 1.0f);
    clear();
    // The same shadow pass with colour writes on must leave a visible pixel over tree 1.
    map.drawTrees(nullptr, light, 1, true);
    EXPECT_FALSE(isBlack(pixelOver(at[1], at[1], 16.0f, 16.0f)));  // the volume's cap, drawn white by the mesh
}

TEST_F(MapDraw, DisposeDeletesEveryBuffer) {
    // The game never asks whether a buffer exists; the test fetches the query itself.
    const auto glIsBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(platform::glProcAddress("glIsBuffer"));
    ASSERT_NE(glIsBuffer, nullptr);
    cMap map;
    Image heights = picture(30, 30, 128);
    // One blue pixel makes a small lake, so water buffers exist for dispose to delete.
    setPixel(heights, 3, 3, 0, 0, 255);
    build(map, heights, picture(30, 30, 0));
    view = topView(29.0f, 29.0f);
    settings.normals = true;
    // Rendering with normals on, drawing water and setting a highlight make sure every kind of
    // buffer has been created before the names are collected.
    map.render(nullptr, false);
    map.drawWater();
    map.setHighlight(1, 1);
    std::vector<GLuint> names = {map.vertexBuffer, map.highlightBuffer};
    for (int s = 0; s < 6; ++s) {
        names.push_back(map.scaleElementBuffers[s]);
        names.push_back(map.waterBuffers[s]);
        names.push_back(map.normalLineBuffers[s]);
        names.push_back(map.areas[0].elementBuffers[s]);
    }
    for (const GLuint name : names) ASSERT_TRUE(glIsBuffer(name)) << name;
    map.dispose();
    // After dispose, every collected name must be gone, the stored fields must be reset, and the
    // area list must be empty.
    for (const GLuint name : names) EXPECT_FALSE(glIsBuffer(name)) << name;
    EXPECT_EQ(map.vertexBuffer, 0u);
    EXPECT_EQ(map.waterBuffers[0], 0u);
    EXPECT_EQ(map.highlightCol, -1);
    EXPECT_TRUE(map.areas.empty());
}

namespace {

// Every vertex's normal of every scale points down (away from the overhead
// sun) except the normals of scale `lit`, which point up.
void lightOnlyScale(cMap& map, int lit) {
    // The normals of every scale are overwritten and the whole vertex array is uploaded again, so
    // the drawing uses these normals at once.
    for (MapVertex& v : map.vertices)
        for (int s = 0; s < MapVertex::scaleCount; ++s) {
            v.normals[s][0] = v.normals[s][1] = 0.0f;
            v.normals[s][2] = s == lit ? 1.0f : -1.0f;
        }
    glBindBuffer(GL_ARRAY_BUFFER, map.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(map.vertices.size() * sizeof(MapVertex)),
                 map.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Full sun gives 198 x 1.1, about 218, and ambient alone gives 198 x 0.7, about 139; the two
// cut-offs sit between them with a margin.
bool sunlit(const std::array<std::uint8_t, 4>& p) { return p[1] > 180; }  // grass green 198 x (0.7 + 0.4)
bool inShade(const std::array<std::uint8_t, 4>& p) { return p[1] < 150; }  // 198 x 0.7

} // namespace

// The surface is lit with the normals of the scale it is drawn at, whether
// that scale is chosen with the cycle or by the eye's distance.
TEST_F(MapDraw, EachScaleIsLitWithItsOwnNormals) {
    cMap map;
    build(map, picture(51, 51, 128), picture(51, 51, 0));
    flatten(map);
    view = topView(50.0f, 50.0f);
    for (const int drawn : {0, 2, 5}) {
        while (map.scale != drawn) map.cycleScale();
        // The second lit value is the next scale, which wraps around for 5: (5 + 1) % 6 = 0.
        // Lighting that scale must leave the surface in shade.
        for (const int lit : {drawn, (drawn + 1) % MapVertex::scaleCount}) {
            lightOnlyScale(map, lit);
            clear();
            map.render(nullptr, false);
            const auto p = pixelOver(25.0f, 25.0f, 50.0f, 50.0f);
            if (lit == drawn)
                EXPECT_TRUE(sunlit(p)) << "scale " << drawn << ": green " << int(p[1]);
            else
                EXPECT_TRUE(inShade(p)) << "scale " << drawn << " lit with scale " << lit << ": green " << int(p[1]);
        }
    }

    // Dynamic level of detail: an eye 450 units up picks the coarsest scale
    // for every area, one 100 units up scale 1, whatever the cycle says.
    while (map.scale != 0) map.cycleScale();
    settings.dynamicLOD = true;
    const struct {
        float eyeHeight;
        int expected;
    } eyes[] = {{450.0f, 5}, {100.0f, 1}};
    for (const auto& eye : eyes) {
        // view is the object settings points to, so raising eye[2] alone changes the distance the
        // level of detail is chosen by.
        view.eye[2] = eye.eyeHeight;
        for (const int lit : {eye.expected, 0}) {
            lightOnlyScale(map, lit);
            clear();
            map.render(nullptr, false);
            // (12, 12) and (37, 37) lie in different areas, so both areas must pick the same
            // scale.
            for (const float x : {12.0f, 37.0f}) {
                const auto p = pixelOver(x, x, 50.0f, 50.0f);
                if (lit == eye.expected)
                    EXPECT_TRUE(sunlit(p)) << "eye " << eye.eyeHeight << " at " << x << ": green " << int(p[1]);
                else
                    EXPECT_TRUE(inShade(p)) << "eye " << eye.eyeHeight << " at " << x << ": green " << int(p[1]);
            }
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// An area binds the element buffer and the normal offset of the scale it is
// drawn at.
TEST_F(MapDraw, AnAreaDrawsWithTheElementsAndNormalsOfItsScale) {
    cMap map;
    build(map, picture(51, 51, 128), picture(51, 51, 0));
    using GetPointer = void (*)(GLuint, GLenum, void**);
    // The pointer query is fetched by address, like glIsBuffer above.
    const auto getAttributePointer = reinterpret_cast<GetPointer>(platform::glProcAddress("glGetVertexAttribPointerv"));
    ASSERT_NE(getAttributePointer, nullptr);
    ASSERT_GE(litProgram.normal, 0);

    glUseProgram(litProgram.program);
    // With an array buffer bound, the attribute pointer that draw sets is a byte offset into the
    // vertex buffer, which the check below reads back.
    glBindBuffer(GL_ARRAY_BUFFER, map.vertexBuffer);
    Area& area = map.areas[4];
    const struct {
        int scale;
        float eyeHeight;
        bool dynamicLOD;
        int expected;
    } cases[] = {{0, 0.0f, false, 0}, {3, 0.0f, false, 3}, {5, 0.0f, false, 5}, {0, 450.0f, true, 5},
                 {4, 10.0f, true, 0}, {2, 200.0f, true, 2}};
    for (const auto& c : cases) {
        area.scale = c.scale;
        area.draw(area.centre[0], area.centre[1], c.eyeHeight, c.dynamicLOD);
        GLint bound = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), area.elementBuffers[c.expected]) << c.scale << " " << c.eyeHeight;
        void* pointer = nullptr;
        getAttributePointer(static_cast<GLuint>(litProgram.normal), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // Each scale's normal follows the previous one by three floats; for example, scale 3
        // starts 36 bytes after offsetof(MapVertex, normals).
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer),
                  offsetof(MapVertex, normals) + sizeof(float) * 3 * static_cast<std::size_t>(c.expected))
            << c.scale << " " << c.eyeHeight;
    }
    // A hidden area binds nothing new.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    area.scale = Area::hidden;
    area.draw(0, 0, 0, true);
    GLint bound = -1;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    // The binding was set to 0 first, so it still being 0 shows that the hidden area bound no
    // element buffer.
    EXPECT_EQ(bound, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
