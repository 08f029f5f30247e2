// The level's drawing in a real GL context: the trees' stencil shadows by
// day and not at night, the picking matrices and visible area a frame
// leaves behind, the mini-map marks of the soldiers, and the FOV switch.

#include "assets/Image.h"
#include "assets/MeshCont.h"
#include "level/Level.h"
#include "openGL/DrawUtils.h"
#include "openGL/RenderSetup.h"
#include "openGL/Shaders.h"
#include "support/GLTest.h"
#include "support/Process.h"
#include "support/TestUtil.h"

#include <array>
#include <cstdint>
#include <memory>

namespace {

constexpr int mapSize = 32;
constexpr int w = testsupport::glWindowWidth;
constexpr int h = testsupport::glWindowHeight;

class LevelDraw : public GLTest {
protected:
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        folder = std::make_unique<testsupport::TempDir>();
        testsupport::makeGameFolder(folder->path());
        testsupport::ScopedCwd cwd(folder->path());
        if (litProgram.program == 0) Shaders::loadShaders();
        meshes = std::make_unique<cMeshCont>();
        meshes->load();
    }
    static void TearDownTestSuite() {
        meshes.reset();
        folder.reset();
    }

    void SetUp() override {
        GLTest::SetUp();
        setup.resize(w, h);
        // A flat map (non-grey height pixels lie at exactly 0), the squad at
        // (10, 12), one enemy at (20, 22).
        Image height(mapSize, mapSize), object(mapSize, mapSize);
        for (int i = 0; i < mapSize * mapSize; ++i) {
            height.pixels[i] = packPixel(10, 20, 30, 255);
            object.pixels[i] = packPixel(0, 0, 0, 255);
        }
        object.pixels[12 * mapSize + 10] = packPixel(255, 255, 0, 255);
        object.pixels[22 * mapSize + 20] = packPixel(255, 0, 0, 255);
        ASSERT_TRUE(height.save(dir.file("h.bmp").c_str()));
        ASSERT_TRUE(object.save(dir.file("o.bmp").c_str()));
        level = std::make_unique<cLevel>(1, dir.file("h.bmp"), dir.file("o.bmp"));
        level->devMode(true);
        level->setAssets(nullptr, nullptr, meshes.get());
        level->setViewportSize(w, h);
        ASSERT_TRUE(level->init(setup));
        level->camera.distance = 30.0f;
    }

    // One conifer standing at (16, 16) on the flat ground, and nothing else.
    void plantOneTree() {
        const cMesh& stem = meshes->treeStem(0);
        ASSERT_FALSE(stem.empty());
        MapTree tree;
        tree.kind = 0;
        tree.position[0] = 16.0f - stem.m_position[0];
        tree.position[1] = 16.0f - stem.m_position[1];
        tree.position[2] = -0.1f - stem.m_position[2];
        level->map.trees = {tree};
        level->map.treeCount = 1;
    }

    void drawFrame() {
        glClearStencil(15);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        draw::setupPerspective(w, h, 45.0f, 1.0f, 1000.0f);
        level->render();
    }

    // The window pixel where ground point (x, y, 0) appears in the last frame.
    std::array<int, 2> windowPixel(float x, float y) const {
        double wx = 0, wy = 0, wz = 0;
        gluProject(x, y, 0, level->settings.modelView, level->settings.projectionMatrix, level->settings.viewport,
                   &wx, &wy, &wz);
        return {static_cast<int>(wx), static_cast<int>(wy)};
    }

    int brightness(float x, float y) const {
        const auto p = windowPixel(x, y);
        const auto c = testsupport::readPixel(p[0], p[1]);
        return c[0] + c[1] + c[2];
    }

    static std::unique_ptr<testsupport::TempDir> folder;
    static std::unique_ptr<cMeshCont> meshes;
    testsupport::TempDir dir;
    RenderSetup setup;
    std::unique_ptr<cLevel> level;
};

std::unique_ptr<testsupport::TempDir> LevelDraw::folder;
std::unique_ptr<cMeshCont> LevelDraw::meshes;

} // namespace

TEST_F(LevelDraw, TreeShadowsDarkenTheGroundByDayOnlyWhenSwitchedOn) {
    plantOneTree();
    level->camera.centreX = level->camera.centreY = 16.0f;
    // The sun stands over the far corner, 45 degrees up: the conifer's shadow
    // falls toward the origin, onto the ground in front of the tree.
    ASSERT_GT(level->sun.position[0], 16.0f);
    ASSERT_GT(level->sun.position[2], 0.0f);
    const float shadowX = 14.6f, shadowY = 14.6f;  // two cells from the trunk, away from the sun
    const float asideX = 19.0f, asideY = 13.0f;    // as far from the trunk, across the sun's line

    drawFrame();
    const int litShadowSpot = brightness(shadowX, shadowY);
    const int litAside = brightness(asideX, asideY);
    ASSERT_GT(litShadowSpot, 60) << "the ground is drawn";

    level->settings.setDynamicShadows(true);
    drawFrame();
    EXPECT_LT(brightness(shadowX, shadowY), litShadowSpot - 20) << "no shadow next to the tree";
    EXPECT_NEAR(brightness(asideX, asideY), litAside, 3) << "ground out of the shadow changed";
    GLint stencilTest = GL_TRUE;
    glGetIntegerv(GL_STENCIL_TEST, &stencilTest);
    EXPECT_EQ(stencilTest, GL_FALSE) << "the pass leaves the stencil test off";

    // At night the terrain is drawn once, without the stencil passes.
    level->dayPhase = cLevel::NIGHT;
    level->settings.setDynamicShadows(false);
    drawFrame();
    const int nightWithout = brightness(shadowX, shadowY);
    level->settings.setDynamicShadows(true);
    drawFrame();
    EXPECT_EQ(brightness(shadowX, shadowY), nightWithout);
}

TEST_F(LevelDraw, AFrameLeavesPickingMatricesAndTheVisibleGround) {
    level->camera.centreX = level->camera.centreY = 16.0f;
    drawFrame();
    EXPECT_EQ(level->settings.viewport[2], w);
    EXPECT_EQ(level->settings.viewport[3], h);
    // The camera looks at its centre, so that lies inside the visible area.
    EXPECT_LT(level->visibleArea[0].x, 16.0f);
    EXPECT_LT(level->visibleArea[0].y, 16.0f);
    EXPECT_GT(level->visibleArea[1].x, 16.0f);
    EXPECT_GT(level->visibleArea[1].y, 16.0f);
    // The box is grown by one around the corner points.
    for (const auto& c : level->visibleCorners) {
        EXPECT_GT(c.x, level->visibleArea[0].x);
        EXPECT_LT(c.x, level->visibleArea[1].x);
    }
    // The mouse in the middle of the window points at the centre's ground.
    level->mouseX = w / 2;
    level->mouseY = h / 2;
    drawFrame();
    EXPECT_NEAR(level->mouseWorld[0], 16.0f, 0.3f);
    EXPECT_NEAR(level->mouseWorld[1], 16.0f, 0.3f);
    // The terrain is seen through the level camera.
    EXPECT_EQ(level->view.focus[0], 16.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(level->view.eye[i], level->camera.eyePosition()[i]);

    // With FOV off the whole scene is drawn and the mouse point is left alone.
    level->settings.setFOV(false);
    level->mouseX = 0;
    level->mouseY = 0;
    drawFrame();
    EXPECT_NEAR(level->mouseWorld[0], 16.0f, 0.3f);
    EXPECT_NEAR(level->mouseWorld[1], 16.0f, 0.3f);
}

TEST_F(LevelDraw, SoldiersMarkTheMiniMapOnlyWhileTheyAreShown) {
    const auto colourAt = [this](int x, int y) {
        const std::uint8_t* p = level->settings.workingMiniMap.at(x, y);
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const std::array<int, 4> green = {0, 255, 30, 255}, red = {255, 0, 0, 255};
    level->settings.setRenderQuops(false);
    drawFrame();
    EXPECT_NE(colourAt(10, 12), green);
    EXPECT_NE(colourAt(20, 22), red);

    level->settings.setRenderQuops(true);
    drawFrame();
    for (const auto& c : {std::array<int, 2>{10, 12}, {11, 12}, {9, 12}, {10, 13}, {10, 11}})
        EXPECT_EQ(colourAt(c[0], c[1]), green) << c[0] << ", " << c[1];
    EXPECT_EQ(colourAt(20, 22), red);
    EXPECT_EQ(colourAt(21, 22), red);

    // A soldier on the map's edge or off the map marks what lies inside.
    level->squad->placeAt(0.0f, 31.5f);
    for (cPlayerQuop* q = level->squad->next.get(); q; q = q->next.get()) q->placeAt(-40.0f, 1e9f);
    drawFrame();
    EXPECT_EQ(colourAt(0, 31), green);
    EXPECT_EQ(colourAt(1, 31), green);
    EXPECT_EQ(colourAt(0, 30), green);

    // A dead enemy leaves no mark.
    level->enemies->hurt(500.0f);
    drawFrame();
    EXPECT_NE(colourAt(20, 22), red);
}

TEST_F(LevelDraw, MouseMovesMarkTheCellUnderTheMouseAndWriteTheStatusLine) {
    level->camera.centreX = level->camera.centreY = 16.0f;
    std::string status;
    level->setStatusOutput([&status](const char* line) { status = line; });
    drawFrame();
    level->mouseMove(0, w / 2, h / 2, 0, 0);
    EXPECT_EQ(level->map.highlightCol, 16);
    EXPECT_EQ(level->map.highlightRow, 16);
    EXPECT_TRUE(level->map.highlightVisible);
    // Cell, ground height, the soldier there (nobody: 0), window position,
    // camera centre and distance, eye.
    EXPECT_EQ(status.rfind("Mouse: [16, 16, 0.000000] = 0; system: [128, 128]; camera: [16.000, 16.000, 30.000]; "
                           "light: [16.000, ",
                           0),
              0u)
        << status;

    // Off the map: the outline goes, the grid answers -1.
    level->mouseMove(0, 2, 2, 0, 0);
    EXPECT_FALSE(level->map.highlightVisible);
    EXPECT_NE(status.find("] = -1; system: [2, 2]"), std::string::npos) << status;

    // Without an output the re-pick still marks the cell (with the last
    // frame's matrices, whatever the wheel did to the camera since).
    level->setStatusOutput(nullptr);
    level->mouseX = w / 2;
    level->mouseY = h / 2;
    level->mouseWheel(1);
    EXPECT_TRUE(level->map.highlightVisible);
    EXPECT_EQ(level->map.highlightCol, 16);
}
