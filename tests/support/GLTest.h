#pragma once
// Shared OpenGL test support: one hidden window with the game's context
// request (2.0 compatibility, RGBA 8-8-8-8, depth 24, stencil 8), created on
// first use and kept for the whole test program, with the run-time entry
// points loaded. GL tests derive their fixture from GLTest.

#include "openGL/GL.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace testsupport {

// The shared window; its context is current. Size 256 x 256.
platform::Window& glWindow();
constexpr int glWindowWidth = 256;
constexpr int glWindowHeight = 256;

// RGBA of the back-buffer pixel (x, y), y counted from the bottom.
std::array<std::uint8_t, 4> readPixel(int x, int y);

} // namespace testsupport

class GLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::glWindow(); }
    void SetUp() override;
    void TearDown() override;
};

// A GL test that draws with the game's shaders, built once from the data
// folder's sources and kept for the test program.
class ShadedGLTest : public GLTest {
protected:
    static void SetUpTestSuite();
};
