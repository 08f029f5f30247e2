/*
 * Checks the frame-rate meter's count and its drawing. count() takes a time in milliseconds and
 * sets fps to the frames counted in a half-second window, doubled. draw() paints the figure in the
 * top-right corner, red at 8 and yellow at 10, draws nothing when hidden, and counts a frame
 * either way.
 */
#include "game/FrameRateMeter.h"
#include "openGL/DrawUtils.h"
#include "support/GLTest.h"

TEST(FrameRateMeter, ShowsTheFramesOfTheLastHalfSecondDoubled) {
    FrameRateMeter meter;
    for (int i = 0; i < 29; ++i) meter.count(i * 16);
    EXPECT_EQ(meter.fps, 0);
    // Thirty counts up to 500 ms: 30 x 2 = 60, and the counter restarts at 0.
    meter.count(500);
    EXPECT_EQ(meter.fps, 60);
    EXPECT_EQ(meter.frames, 0);
    for (int i = 0; i < 4; ++i) meter.count(100);
    // Five more counts by 700 ms give 5 x 2 = 10.
    meter.count(700);
    EXPECT_EQ(meter.fps, 10);
}

using FrameRateMeterGL = GLTest;

namespace {
// Counts red-only and yellow pixels where the meter draws (top-right).
void meterColours(int& red, int& yellow) {
    red = yellow = 0;
    // Scans the corner the meter draws in: the 55 rows from 70 to 15 below the top and the columns
    // from 90 to 5 inside the right edge.
    for (int y = testsupport::glWindowHeight - 70; y < testsupport::glWindowHeight - 15; ++y)
        for (int x = testsupport::glWindowWidth - 90; x < testsupport::glWindowWidth - 5; ++x) {
            const auto p = testsupport::readPixel(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] < 60) ++yellow;
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++red;
        }
}
} // namespace

TEST_F(FrameRateMeterGL, LowRatesAreRedAndHiddenMetersDrawNothing) {
    FrameRateMeter meter;
    meter.resize(testsupport::glWindowWidth, testsupport::glWindowHeight);
    meter.visible = true;
    int red = 0, yellow = 0;

    meter.fps = 8;
    draw::setup2D(testsupport::glWindowWidth, testsupport::glWindowHeight);
    meter.draw();
    meterColours(red, yellow);
    EXPECT_GT(red, 10);
    EXPECT_EQ(yellow, 0);

    glClear(GL_COLOR_BUFFER_BIT);
    meter.fps = 10;
    meter.draw();
    meterColours(red, yellow);
    EXPECT_EQ(red, 0);
    EXPECT_GT(yellow, 10);

    glClear(GL_COLOR_BUFFER_BIT);
    meter.visible = false;
    const int framesBefore = meter.frames;
    meter.draw();
    meterColours(red, yellow);
    EXPECT_EQ(red + yellow, 0);
    EXPECT_EQ(meter.frames, framesBefore + 1) << "a hidden meter still counts";
}
