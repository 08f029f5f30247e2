#include "openGL/GL.h"
#include "openGL/GLContext.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"
#include "utils/Globals.h"

#include <cstring>
#include <string>

namespace {

std::string fatalText;
void recordFatal(const std::string& text, int) { fatalText = text; }

// Every entry point but glCreateShader.
void* withoutCreateShader(const char* name) {
    if (std::strcmp(name, "glCreateShader") == 0) return nullptr;
    return platform::glProcAddress(name);
}

} // namespace

using GLEntryPoints = GLTest;

TEST_F(GLEntryPoints, TableListsTheRunTimeEntryPointsInLoadingOrder) {
    ASSERT_EQ(gl::entryPointCount(), 34u);
    EXPECT_STREQ(gl::entryPoints()[0].name, "glGenBuffers");
    EXPECT_STREQ(gl::entryPoints()[6].name, "glActiveTextureARB");
    EXPECT_STREQ(gl::entryPoints()[33].name, "glGetUniformLocation");
    EXPECT_EQ(gl::tryLoadExtensions(), nullptr);
    for (std::size_t i = 0; i < gl::entryPointCount(); ++i)
        EXPECT_NE(*gl::entryPoints()[i].pointer, nullptr) << gl::entryPoints()[i].name;
}

TEST_F(GLEntryPoints, AMissingEntryPointStopsTheProgramWithItsName) {
    EXPECT_STREQ(gl::tryLoadExtensions(withoutCreateShader), "glCreateShader");
    setFatalErrorHook(recordFatal);
    testsupport::LogCapture capture;
    EXPECT_THROW(gl::loadExtensions(withoutCreateShader), FatalErrorCalled);
    setFatalErrorHook(nullptr);
    EXPECT_EQ(fatalText.rfind("glCreateShader failed with error ", 0), 0u) << fatalText;
    EXPECT_TRUE(capture.contains("ERROR : globals : glCreateShader failed with error "));
    ASSERT_EQ(gl::tryLoadExtensions(), nullptr);  // restore the real table
}

TEST_F(GLEntryPoints, LogInfoNamesTheDriverAndListsExtensionsTwice) {
    GLContext context;
    testsupport::LogCapture capture;
    context.logInfo();
    const auto& lines = capture.lines();
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0].rfind("DEBUG : GLContext : Running on OpenGL Version: ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("DEBUG : GLContext : GL_VENDOR: ", 0), 0u);
    EXPECT_EQ(lines[5], "DEBUG : GLContext : Stencil buffer bits: 8\n");
    EXPECT_EQ(lines[7].rfind("DEBUG : GLContext : GL_EXTENSIONS:\n ", 0), 0u);
    EXPECT_EQ(lines[8].rfind("DEBUG : GLContext : GL_EXTENSIONS:\n GL_", 0), 0u);
}
