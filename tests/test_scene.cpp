// Scene set-up (fixed GL state and projection), lights and the sun's arc.

#include "openGL/Light.h"
#include "openGL/RenderSetup.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using testsupport::LogCapture;

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Column-major element (column, row).
float at(const RenderSetup& setup, int column, int row) {
    // Element (column, row) sits at column * 4 + row. For example, (2, 3) is index 11, where a
    // perspective matrix keeps the -1 that copies -z into w.
    return setup.projection[column * 4 + row];
}

} // namespace

TEST(RenderSetupProjection, StartsAsIdentityWithTheLightAtTheOrigin) {
    const RenderSetup setup;
    // i % 5 == 0 holds only for 0, 5, 10 and 15, the diagonal of a 4x4 matrix.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(setup.projection[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    for (const float v : setup.lightPosition) EXPECT_EQ(v, 0.0f);
}

TEST(RenderSetupProjection, PerspectiveOf45DegreesFromOneToAThousand) {
    struct Case {
        int width, height;
        float aspect;
    };
    // In the zero-height case, the expected aspect is the width alone (800 / 1), so a zero height
    // must not divide by zero.
    const Case cases[] = {{800, 600, 800.0f / 600.0f}, {800, 0, 800.0f}, {1024, 768, 4.0f / 3.0f}, {300, 900, 1.0f / 3.0f}};
    for (const Case& c : cases) {
        RenderSetup setup;
        LogCapture capture;
        setup.resize(c.width, c.height);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0],
                  "DEBUG : render : resize " + std::to_string(c.width) + " x " + std::to_string(c.height) + "\n");
        // For a 45 degree field of view, the y scale is 1 / tan(22.5°) = 2.4142134, and the x
        // scale is that divided by the aspect.
        EXPECT_NEAR(at(setup, 1, 1), 2.4142134f, 1e-5f);
        EXPECT_NEAR(at(setup, 0, 0), 2.4142134f / c.aspect, 1e-5f) << c.width << " x " << c.height;
        // With near 1 and far 1000, -(far + near) / (far - near) = -1001 / 999 = -1.002002.
        EXPECT_NEAR(at(setup, 2, 2), -1.002002f, 1e-6f);
        EXPECT_EQ(at(setup, 2, 3), -1.0f);
        // -2 * far * near / (far - near) = -2000 / 999 = -2.002002.
        EXPECT_NEAR(at(setup, 3, 2), -2.002002f, 1e-6f);
        for (const auto& zero : {std::pair{0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 2}, {1, 3}, {2, 0}, {2, 1},
                                 {3, 0}, {3, 1}, {3, 3}})
            EXPECT_EQ(at(setup, zero.first, zero.second), 0.0f);
    }
    RenderSetup setup;
    setup.resize(800, 600);
    // 2.4142134 / (800 / 600) = 1.81066.
    EXPECT_NEAR(at(setup, 0, 0), 1.81066f, 1e-5f);
}

TEST(RenderSetupProjection, AMinimisedWindowKeepsTheLastProjection) {
    RenderSetup setup;
    setup.resize(800, 600);
    float before[16];
    std::copy(setup.projection, setup.projection + 16, before);
    LogCapture capture;
    setup.resize(0, 600);
    setup.resize(-5, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(setup.projection[i], before[i]) << i;
    // Both skipped resizes still log a line, so the log is written before the size is checked.
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "DEBUG : render : resize 0 x 600\n");
}

class RenderSetupGL : public GLTest {};

TEST_F(RenderSetupGL, SetupSceneSetsTheFixedState) {
    RenderSetup setup;
    // The light position and GL state are set away from setupScene's values first, so each check
    // below proves that setupScene wrote them.
    setup.lightPosition[2] = 5.0f;
    glDisable(GL_LIGHT0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    setup.setupScene();

    GLint i = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &i);
    EXPECT_EQ(i, 1);
    GLfloat f[4] = {};
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, f);
    EXPECT_EQ(f[0], 1.0f);  // 1000 clamped
    glGetFloatv(GL_COLOR_CLEAR_VALUE, f);
    // Clear colours are clamped to [0, 1], so a zero sum means every channel is zero.
    EXPECT_EQ(f[0] + f[1] + f[2] + f[3], 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    glGetIntegerv(GL_DEPTH_FUNC, &i);
    EXPECT_EQ(i, GL_LEQUAL);
    glGetIntegerv(GL_SHADE_MODEL, &i);
    EXPECT_EQ(i, GL_SMOOTH);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &i);
    EXPECT_EQ(i, GL_NICEST);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &i);
    EXPECT_EQ(i, GL_FALSE);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, f);
    EXPECT_FLOAT_EQ(f[0], 0.5f);
    EXPECT_FLOAT_EQ(f[3], 1.0f);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, f);
    EXPECT_FLOAT_EQ(f[1], 0.9f);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, f);
    EXPECT_FLOAT_EQ(f[2], 0.5f);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, f);
    EXPECT_FLOAT_EQ(f[0], 0.5f);
    glGetLightfv(GL_LIGHT0, GL_POSITION, f);  // eye space, with an identity model-view
    EXPECT_FLOAT_EQ(f[2], 5.0f);
    // A w of 0 makes LIGHT0 a directional light; it comes from the zero w in lightPosition.
    EXPECT_FLOAT_EQ(f[3], 0.0f);

    // Puts back the state changed by setupScene and by the set-up above.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDisable(GL_LIGHT0);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearDepth(1.0);
}

// The Sun starts at ambient 0.7 and diffuse 0.4. Its diffuse is clamped to [0.2, 0.45], so +1
// gives 0.45, -1 gives 0.2, and +0.1 from there gives 0.3. Ambient is clamped to [0, 1].
TEST(LightLevels, AmbientStaysWithinZeroAndOneAndDiffuseWithinItsBounds) {
    Sun sun;
    EXPECT_FLOAT_EQ(sun.ambient[0], 0.7f);
    EXPECT_FLOAT_EQ(sun.diffuse[2], 0.4f);
    sun.addDiffuse(1.0f);
    EXPECT_FLOAT_EQ(sun.diffuse[0], 0.45f);
    sun.addDiffuse(-1.0f);
    for (const float d : sun.diffuse) EXPECT_FLOAT_EQ(d, 0.2f);
    sun.addDiffuse(0.1f);
    EXPECT_NEAR(sun.diffuse[1], 0.3f, 1e-6f);
    sun.addAmbient(1.0f);
    for (const float a : sun.ambient) EXPECT_FLOAT_EQ(a, 1.0f);
    sun.addAmbient(-3.0f);
    for (const float a : sun.ambient) EXPECT_FLOAT_EQ(a, 0.0f);

    Light bare;
    EXPECT_EQ(bare.position[3], 1.0f);
    EXPECT_EQ(bare.diffuseMax, 1.0f);
    EXPECT_EQ(bare.diffuseMin, 0.0f);
    bare.addDiffuse(0.8f);
    bare.addDiffuse(0.8f);
    // A bare Light clamps diffuse to its bounds of 0 and 1: 0.8 + 0.8 = 1.6 ends at 1.0.
    EXPECT_FLOAT_EQ(bare.diffuse[2], 1.0f);
}

// The radius is half the map diagonal, and the centre x is the integer half of the width. x =
// centre - r·cos(angle), z = r·sin(angle). resetPosition lands at 3π/4: for 100x100, 50 -
// 70.71·(-0.7071) = 100 and z = 50.
TEST(SunArc, PositionsOnTheArcOverTheIntegerCentre) {
    struct Case {
        int width, height;
        float angle;  // negative: resetPosition
        float x, z;
    };
    const float r100 = 70.710678f;
    const float r101x60 = 0.5f * std::sqrt(101.0f * 101.0f + 60.0f * 60.0f);
    const Case cases[] = {
        {100, 100, pi / 2, 50.0f, r100},
        {100, 100, -1.0f, 100.0f, 50.0f},
        {100, 100, 0.0f, 50.0f - r100, 0.0f},
        {100, 100, pi, 50.0f + r100, 0.0f},
        {101, 60, pi / 2, 50.0f, r101x60},  // integer half of 101
        {101, 60, -1.0f, 50.0f + r101x60 * 0.70710678f, r101x60 * 0.70710678f},
    };
    for (const Case& c : cases) {
        Sun sun;
        sun.setMapSize(c.width, c.height);
        if (c.angle < 0)
            sun.resetPosition();
        else
            sun.setAngle(c.angle);
        EXPECT_NEAR(sun.position[0], c.x, 1e-4f) << c.width << " x " << c.height << " at " << c.angle;
        // y always follows x on the arc.
        EXPECT_EQ(sun.position[1], sun.position[0]);
        EXPECT_NEAR(sun.position[2], c.z, 1e-4f);
        EXPECT_EQ(sun.position[3], 1.0f);
    }
    Sun sun;
    sun.setMapSize(100, 100);
    EXPECT_NEAR(sun.radius, 70.7107f, 1e-4f);
}
