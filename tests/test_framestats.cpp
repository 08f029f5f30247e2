// Frame statistics of a run and the draw counters behind them.

#include "openGL/GL.h"
#include "support/GLTest.h"
#include "utils/FrameStats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The braces follow Frame's member order, so the total given first here is stored as the third
// member.
FrameStats::Frame frame(double total, double update = 0.0, double render = 0.0, long calls = 0, long triangles = 0) {
    return {update, render, total, calls, triangles};
}

} // namespace

TEST(FrameStats, PercentilesFollowTheNearestRankRuleWhateverTheOrder) {
    FrameStats stats(1000);
    // 100 frames of 1..100 ms, recorded out of order.
    for (int i = 0; i < 100; ++i) stats.add(frame(static_cast<double>((i * 37) % 100 + 1)));
    EXPECT_DOUBLE_EQ(stats.percentile(&FrameStats::Frame::totalMs, 50.0), 50.0);
    EXPECT_DOUBLE_EQ(stats.percentile(&FrameStats::Frame::totalMs, 95.0), 95.0);
    EXPECT_DOUBLE_EQ(stats.slowest(), 100.0);
    EXPECT_DOUBLE_EQ(stats.average(&FrameStats::Frame::totalMs), 50.5);

    struct Case {
        std::vector<double> values;
        double p;
        double expected;
    };
    // Nearest rank takes the value at rank ceil(p/100 x n) of the sorted frames: of two, 50 gives
    // rank 1 and 51 gives ceil(1.02) = 2; of three, 95 gives ceil(2.85) = 3.
    const Case cases[] = {
        {{7.0}, 50.0, 7.0},               // one frame is every percentile
        {{1.0, 9.0}, 50.0, 1.0},          // the median of two is the lower
        {{1.0, 9.0}, 51.0, 9.0},
        {{3.0, 1.0, 2.0}, 95.0, 3.0},
        {{}, 50.0, 0.0},                  // no frames
    };
    for (const Case& c : cases) {
        FrameStats s(10);
        for (const double v : c.values) s.add(frame(v));
        EXPECT_DOUBLE_EQ(s.percentile(&FrameStats::Frame::totalMs, c.p), c.expected) << c.values.size();
    }
}

// Only the last 4 frames are kept, 7 to 10, while total() still counts all 10 adds. The summary
// names all 10 frames but averages the kept ones: (7+8+9+10)/4 = 8.5, and its median at rank 2 is
// 8; triangles 70..100 also give 80.
TEST(FrameStats, KeepsTheLastFramesOnlyAndSaysSo) {
    FrameStats stats(4);
    for (int i = 1; i <= 10; ++i) stats.add(frame(static_cast<double>(i), 0.5, 1.5, i, 10 * i));
    EXPECT_EQ(stats.total(), 10);
    EXPECT_EQ(stats.count(), 4u);
    // Frames 7..10 remain.
    EXPECT_DOUBLE_EQ(stats.percentile(&FrameStats::Frame::totalMs, 1.0), 7.0);
    EXPECT_DOUBLE_EQ(stats.slowest(), 10.0);
    EXPECT_EQ(stats.percentile(&FrameStats::Frame::triangles, 50.0), 80);

    const std::string text = stats.summary();
    EXPECT_EQ(text.rfind("10 frames, 8.50 ms average, 10.00 ms slowest, 8.00 ms median", 0), 0u) << text;
    EXPECT_NE(text.find("update 0.50 ms, render 1.50 ms"), std::string::npos) << text;
    EXPECT_NE(text.find("8 draw calls, 80 triangles per frame"), std::string::npos) << text;
    EXPECT_NE(text.find("over the last 4 frames"), std::string::npos) << text;

    // With nothing dropped, the summary leaves out the closing phrase about the last frames.
    FrameStats whole(4);
    whole.add(frame(2.0));
    EXPECT_EQ(whole.summary().find("over the last"), std::string::npos);
}

class DrawCounters : public GLTest {};

// The counters are reset just before drawing, so only these six draws count; line drawing adds no
// triangles.
TEST_F(DrawCounters, CountCallsAndTrianglesOfEveryKindOfDraw) {
    static const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    gl::drawCounters() = {};
    glDrawArrays(GL_TRIANGLES, 0, 6);       // 2
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // 2
    glDrawArrays(GL_QUADS, 0, 8);           // 4
    glDrawArrays(GL_LINES, 0, 4);           // 0
    static const GLuint indices[] = {0, 1, 2, 2, 1, 3, 0, 1, 2};
    glDrawElements(GL_TRIANGLES, 9, GL_UNSIGNED_INT, indices);  // 3
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0);
    glVertex2f(1, 0);
    glVertex2f(0, 1);
    glEnd();
    glDisableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(gl::drawCounters().drawCalls, 6);
    EXPECT_EQ(gl::drawCounters().triangles, 11);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A fan needs three vertices, so two make none; a strip of 6 vertices makes two quads, which
    // is four triangles.
    EXPECT_EQ(gl::trianglesOf(GL_TRIANGLE_FAN, 2), 0);
    EXPECT_EQ(gl::trianglesOf(GL_QUAD_STRIP, 6), 4);  // two quads
    EXPECT_EQ(gl::trianglesOf(GL_POINTS, 9), 0);
}
