/*
 * Tests the drawing helpers: the pure-math ones (heading between two points, seven-segment digit
 * strips) run without GL, while the GLTest cases check the 2D and perspective set-ups against the
 * fixed-pipeline matrices and the scene projection, recover a ground point by unprojecting onto
 * the plane and by reading depth, and time the target marker's spin.
 */
#include "openGL/DrawUtils.h"
#include "openGL/SceneProjection.h"
#include "support/GLTest.h"

#include <glm/gtc/type_ptr.hpp>

#include <cmath>

TEST(DrawUtils, HeadingAngle) {
    constexpr float pi = 3.14159265f;
    // A point coincident with its target, or a target along -x, gives 0; +x gives pi, and the sign
    // of the y offset decides between -pi/2 and pi/2.
    EXPECT_FLOAT_EQ(draw::headingAngle(3, 4, 3, 4), 0.0f);
    EXPECT_FLOAT_EQ(draw::headingAngle(0, 0, -1, 0), 0.0f);
    EXPECT_NEAR(draw::headingAngle(0, 0, 1, 0), pi, 1e-6);
    EXPECT_NEAR(draw::headingAngle(0, 0, 0, 1), -pi / 2, 1e-6);
    EXPECT_NEAR(draw::headingAngle(0, 1, 0, 0), pi / 2, 1e-6);
}

TEST(DrawUtils, DigitStripsFollowTheSevenSegmentShapes) {
    const struct {
        char c;
        int points;
        float first[2];
        float last[2];
    } cases[] = {{'0', 5, {0, 1}, {0, 1}},     {'1', 2, {0.5f, 1}, {0.5f, 0}}, {'4', 4, {0.5f, 1}, {0, 0}},
                 {'7', 3, {0.5f, 1}, {0, 0}},  {'8', 7, {0.5f, 0.5f}, {0, 0.5f}}, {'x', 5, {0, 1}, {0, 1}},
                 {'9', 6, {0, 1}, {0.5f, 0.5f}}};
    // Only the point count and the first and last points are checked, in unit-cell coordinates;
    // 'x', not a digit, yields the same strip as '0'.
    for (const auto& c : cases) {
        const auto s = draw::digitStrip(c.c);
        ASSERT_EQ(s.count, c.points) << c.c;
        EXPECT_FLOAT_EQ(s.points[0][0], c.first[0]) << c.c;
        EXPECT_FLOAT_EQ(s.points[0][1], c.first[1]) << c.c;
        EXPECT_FLOAT_EQ(s.points[s.count - 1][0], c.last[0]) << c.c;
        EXPECT_FLOAT_EQ(s.points[s.count - 1][1], c.last[1]) << c.c;
    }
}

using DrawUtilsGL = GLTest;

TEST_F(DrawUtilsGL, Setup2DPutsTheOriginTopLeftWithYDownwards) {
    draw::setup2D(256, 256);
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);  // the top-left quarter in window pixels
    glVertex2f(0, 0);
    glVertex2f(128, 0);
    glVertex2f(128, 128);
    glVertex2f(0, 128);
    glEnd();
    // readPixel counts y from the bottom, so row 250 of 256 lies in the quad drawn at the top.
    EXPECT_EQ(testsupport::readPixel(10, 250)[0], 255);  // top-left (read-back y is from the bottom)
    EXPECT_EQ(testsupport::readPixel(10, 10)[0], 0);
    EXPECT_EQ(testsupport::readPixel(250, 250)[0], 0);
}

TEST_F(DrawUtilsGL, PerspectiveWithZeroHeightUsesTheWidthAsAspect) {
    draw::setupPerspective(800, 0, 45.0f, 1.0f, 1000.0f);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    const float f = 1.0f / std::tan(22.5f * 3.14159265f / 180.0f);
    // With zero height the aspect becomes 800, so m[0] is f / 800.
    EXPECT_NEAR(m[0], f / 800.0f, 1e-6);
    EXPECT_NEAR(m[5], f, 1e-5);
    draw::beginPerspective(800, 600);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[0], f / (800.0f / 600.0f), 1e-5);
    // The scene set-up's matrix is the same projection: near 1, far 1000.
    const glm::mat4 scene = sceneProjection::matrix(800, 600);
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(m[k], glm::value_ptr(scene)[k], 1e-5) << k;
    EXPECT_NEAR(m[10], -(1000.0f + 1.0f) / (1000.0f - 1.0f), 1e-6);
    EXPECT_NEAR(m[14], -2.0f * 1000.0f * 1.0f / (1000.0f - 1.0f), 1e-5);
    // These pops balance what beginPerspective is expected to have pushed on both stacks.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

TEST_F(DrawUtilsGL, PickingUnderAStraightDownCameraFindsTheGroundPoint) {
    // Camera 50 units above (20, 30), looking straight down, y up on screen.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(20, 30, 50, 20, 30, 0, 0, 1, 0);
    double modelView[16], projection[16];
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    // Where does ground point (25, 27) appear? Pick there and get it back.
    double wx, wy, wz;
    gluProject(25, 27, 0, modelView, projection, viewport, &wx, &wy, &wz);
    // GL window y runs from the bottom while the pick takes a mouse y from the top, hence viewport
    // height minus wy.
    const float mouseX = static_cast<float>(wx), mouseY = static_cast<float>(viewport[3] - wy);
    float x = 0, y = 0;
    draw::pickOnPlane(mouseX, mouseY, x, y, modelView, projection, viewport);
    EXPECT_NEAR(x, 25.0f, 1e-3);
    EXPECT_NEAR(y, 27.0f, 1e-3);

    // With the ground drawn, the depth buffer gives the same point.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glVertex3f(-100, -100, 0);
    glVertex3f(200, -100, 0);
    glVertex3f(200, 200, 0);
    glVertex3f(-100, 200, 0);
    glEnd();
    glDisable(GL_DEPTH_TEST);
    float dx = 0, dy = 0;
    // Depth is read at a whole pixel, so the point is rounded first and checked with a looser 0.3
    // tolerance.
    draw::pickByDepth(static_cast<float>(std::round(wx)), static_cast<float>(viewport[3] - std::round(wy)), dx, dy,
                      modelView, projection, viewport);
    EXPECT_NEAR(dx, 25.0f, 0.3f);
    EXPECT_NEAR(dy, 27.0f, 0.3f);
}

TEST_F(DrawUtilsGL, TargetMarkerTurnsHalfADegreePerMillisecond) {
    const float before = draw::targetMarkerAngle();
    // The third argument is taken as elapsed milliseconds: 10 calls of 100 ms at 0.5 degrees each
    // give 500 degrees.
    for (int i = 0; i < 10; ++i) draw::drawTargetMarker(0, 0, 100);
    EXPECT_FLOAT_EQ(draw::targetMarkerAngle() - before, 500.0f);
}
