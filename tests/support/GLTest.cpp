#include "support/GLTest.h"

#include "openGL/OffscreenGL.h"
#include "openGL/Shaders.h"
#include "support/TestUtil.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {

platform::Window& glWindow() {
    static platform::Window* window = [] {
        // Mesa's software renderer draws on threads of its own by default;
        // the leak checker's stopping of every thread at exit crashed now and
        // then on them ("Tracer caught signal 11"), failing tests that had
        // passed. Drawing on the caller's thread alone, without the shader
        // cache's disk-writer thread, avoids that. Read when the context is
        // made; a value set from outside is kept.
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        auto* w = new platform::Window;
        std::string error;
        if (!gl::openHiddenWindow(*w, "quops tests", glWindowWidth, glWindowHeight, error)) {
            std::fprintf(stderr, "GL test window: %s\n", error.c_str());
            std::abort();
        }
        return w;
    }();
    return *window;
}

std::array<std::uint8_t, 4> readPixel(int x, int y) {
    std::array<std::uint8_t, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace testsupport

void GLTest::SetUp() {
    testsupport::glWindow();
    glViewport(0, 0, testsupport::glWindowWidth, testsupport::glWindowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GLTest::TearDown() {
    // Each test leaves the matrix stacks as it found them.
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "model-view stack left unbalanced";
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1) << "projection stack left unbalanced";
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void ShadedGLTest::SetUpTestSuite() {
    GLTest::SetUpTestSuite();
    if (litProgram.program == 0) {
        testsupport::ScopedCwd cwd(testsupport::dataDir());
        Shaders::loadShaders();
    }
}
