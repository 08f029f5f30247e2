// The level camera: glides, lift, zoom limits, its transform and handedness.

#include "level/Camera.h"
#include "map/TerrainView.h"
#include "openGL/RenderSetup.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>

namespace {

// Single-precision pi, so the expected radians are computed in float like the camera's own
// yawRadians, which is compared within 1e-6.
constexpr float pi = 3.14159265f;

// Reads m column-major, as glm::make_mat4 does, and applies it to the point with w = 1. The result
// is left undivided so callers can check w before a perspective divide.
glm::vec4 transform(const float m[16], float x, float y, float z) {
    return glm::make_mat4(m) * glm::vec4(x, y, z, 1.0f);
}

} // namespace

// Every field touched here, and both glides, must return to the starting record: centre at the
// origin, distance 10 within limits 1 to 500, pitch -35, yaw 0 in both units and glide speed
// 0.008.
TEST(Camera, ResetRestoresTheStartingRecord) {
    cCamera camera;
    camera.centreX = 4;
    camera.distance = 150;
    camera.setYaw(90);
    camera.pitch = 10;
    camera.glideTo(3, 3);
    camera.liftTo(9);
    camera.reset();
    EXPECT_EQ(camera.centreX, 0.0f);
    EXPECT_EQ(camera.centreY, 0.0f);
    EXPECT_EQ(camera.distance, 10.0f);
    EXPECT_EQ(camera.pitch, -35.0f);
    EXPECT_EQ(camera.yawDegrees, 0.0f);
    EXPECT_EQ(camera.yawRadians, 0.0f);
    EXPECT_FALSE(camera.gliding);
    EXPECT_FALSE(camera.liftGliding);
    EXPECT_EQ(camera.minDistance, 1.0f);
    EXPECT_EQ(camera.maxDistance, 500.0f);
    EXPECT_FLOAT_EQ(camera.glideSpeed, 0.008f);
}

// At 0.008 cells per millisecond a 1000 ms step covers 8 cells. The target lies 50 cells off along
// (0.6, 0.8), so each step adds 4.8 to x and 6.4 to y.
TEST(Camera, CentreGlidesAtEightCellsPerSecondAndStopsOnTheTarget) {
    cCamera camera;
    camera.glideTo(30, 40);  // 50 cells away
    camera.step(1000);       // 8 cells
    EXPECT_NEAR(camera.centreX, 8 * 0.6f, 1e-4);
    EXPECT_NEAR(camera.centreY, 8 * 0.8f, 1e-4);
    EXPECT_TRUE(camera.gliding);
    for (int i = 0; i < 5; ++i) camera.step(1000);  // 48 cells: still short
    EXPECT_TRUE(camera.gliding);
    // Seven steps would make 56 cells against 50, so the seventh clamps onto the target and ends
    // the glide.
    camera.step(1000);  // would pass the target: lands on it
    EXPECT_FLOAT_EQ(camera.centreX, 30.0f);
    EXPECT_FLOAT_EQ(camera.centreY, 40.0f);
    EXPECT_FALSE(camera.gliding);
    camera.step(1000);  // no glide: nothing moves
    EXPECT_FLOAT_EQ(camera.centreX, 30.0f);
}

// Each step moves the lift by s = dt x 0.008 while s is below the whole part of the remaining
// distance's size, and otherwise lands on the target. 100 ms gives 0.8, 130 ms gives 1.04, and 1
// ms gives 0.008 against a whole part of 0.
TEST(Camera, LiftMovesWholeCellsAndSnapsOnTheLastFraction) {
    const struct {
        float target;
        int dt;
        float lift;
        bool stillGliding;
    } cases[] = {
        {5.0f, 100, 0.8f, true},     // 0.8 < 5: moves by s
        {-5.0f, 100, -0.8f, true},   // downwards too
        {0.9f, 1, 0.9f, false},      // less than a whole cell left: snaps at once
        {1.5f, 130, 1.5f, false},    // s = 1.04 is not below the whole part 1: snaps
        {2.5f, 100, 0.8f, true},     // s = 0.8 < 2
    };
    for (const auto& c : cases) {
        cCamera camera;
        camera.liftTo(c.target);
        camera.step(c.dt);
        EXPECT_NEAR(camera.lift, c.lift, 1e-5) << c.target;
        EXPECT_EQ(camera.liftGliding, c.stillGliding) << c.target;
    }
}

// Zoom adds its argument to the distance and clamps it: -1000 pins it at 1, 1 + 5.33 gives 6.33,
// and +1000 pins it at 500.
TEST(Camera, ZoomStaysWithinItsLimitsAndPanningMovesTheGlideTargetToo) {
    cCamera camera;
    camera.zoom(-1000);
    EXPECT_EQ(camera.distance, 1.0f);
    camera.zoom(5.33f);
    EXPECT_FLOAT_EQ(camera.distance, 6.33f);
    camera.zoom(1000);
    EXPECT_EQ(camera.distance, 500.0f);

    camera.glideTo(50, 50);
    // The centre moves from the origin by (2, -3), and the glide target lands on that new centre
    // rather than shifting to (52, 47).
    camera.panBy(2, -3);
    EXPECT_EQ(camera.centreX, 2.0f);
    EXPECT_EQ(camera.centreY, -3.0f);
    EXPECT_EQ(camera.glideX, 2.0f);
    EXPECT_EQ(camera.glideY, -3.0f);
}

TEST(Camera, ViewPutsTheCentreOnTheAxisAndTheEyeAboveTheGroundBehindIt) {
    RenderSetup setup;
    setup.resize(800, 600);
    cCamera camera;
    camera.centreX = 10;
    camera.centreY = 20;
    camera.distance = 10;
    // The lift adds to the distance, so the centre sits 12 units along the view axis.
    camera.lift = 2;
    const struct {
        float yaw;
        float eyeX, eyeY;
    } cases[] = {
        // Pitch -35 puts the eye d sin 35 behind the centre (toward -y at yaw 0).
        {0.0f, 10.0f, 20.0f - 12.0f * std::sin(35.0f * pi / 180.0f)},
        {90.0f, 10.0f - 12.0f * std::sin(35.0f * pi / 180.0f), 20.0f},
    };
    for (const auto& c : cases) {
        // The same camera is rebuilt for each yaw. Yaw 90 turns the eye's ground offset from -y to
        // -x, about 6.88 away, while its height stays 12 cos 35, about 9.83.
        camera.setYaw(c.yaw);
        EXPECT_NEAR(camera.yawRadians, c.yaw * pi / 180.0f, 1e-6);
        camera.build(setup.projection);
        const glm::vec4 centre = transform(camera.viewMatrix(), 10, 20, 0);
        EXPECT_NEAR(centre.x, 0.0f, 1e-4);
        EXPECT_NEAR(centre.y, 0.0f, 1e-4);
        EXPECT_NEAR(centre.z, -12.0f, 1e-4);  // distance + lift
        const float* eye = camera.eyePosition();
        EXPECT_NEAR(eye[0], c.eyeX, 1e-4) << c.yaw;
        EXPECT_NEAR(eye[1], c.eyeY, 1e-4) << c.yaw;
        EXPECT_NEAR(eye[2], 12.0f * std::cos(35.0f * pi / 180.0f), 1e-4) << c.yaw;
        // The view-projection is projection x view.
        const glm::mat4 expected = glm::make_mat4(setup.projection) * glm::make_mat4(camera.viewMatrix());
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(camera.viewProjectionMatrix()[i], glm::value_ptr(expected)[i], 1e-5);
    }
}

TEST(Camera, GroundWoundCounterClockwiseFromAboveFacesTheCamera) {
    // The terrain winds counter-clockwise seen from above and culls the back
    // faces: a mirrored camera would show the underside of every hill.
    RenderSetup setup;
    setup.resize(800, 600);
    cCamera camera;
    camera.centreX = 32;
    camera.centreY = 32;
    camera.distance = 40;
    for (const float yaw : {0.0f, 77.0f, 200.0f}) {
        camera.setYaw(yaw);
        camera.build(setup.projection);
        const float* m = camera.viewProjectionMatrix();
        glm::vec2 p[3];
        const float corners[3][2] = {{32, 32}, {33, 32}, {32, 33}};
        for (int i = 0; i < 3; ++i) {
            const glm::vec4 c = transform(m, corners[i][0], corners[i][1], 0);
            // A positive w puts the corner in front of the camera, so the divide below yields its
            // normalized device position.
            ASSERT_GT(c.w, 0.0f);
            p[i] = glm::vec2(c.x / c.w, c.y / c.w);
        }
        // Twice the signed area of the projected triangle. The corners (32,32), (33,32), (32,33)
        // run counter-clockwise seen from above, so a positive value means they still do on
        // screen.
        const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        EXPECT_GT(area, 0.0f) << "yaw " << yaw;
    }
}

TEST(Camera, TerrainViewGetsTheCombinedMatrixTheEyeAndTheCentre) {
    RenderSetup setup;
    setup.resize(640, 480);
    cCamera camera;
    camera.centreX = 5;
    camera.centreY = 7;
    camera.build(setup.projection);
    TerrainView view;
    camera.fillTerrainView(view);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(view.mvp[i], camera.viewProjectionMatrix()[i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view.eye[i], camera.eyePosition()[i]);
    EXPECT_EQ(view.focus[0], 5.0f);
    EXPECT_EQ(view.focus[1], 7.0f);
}
