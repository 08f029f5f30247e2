/*
 * Tests the table of OpenGL entry points loaded at run time: its 34 names in loading order,
 * loading through an exchangeable lookup function, and the availability checks on the context's
 * version and extension string. tryLoadExtensions returns the name of what is missing, or null
 * when all is present, while loadExtensions reports a missing name through the fatal error path,
 * which logs under the globals channel and throws FatalErrorCalled. Each test that loads with a
 * fake lookup ends by calling tryLoadExtensions with its defaults, so later tests find real
 * pointers in the table.
 */
#include "openGL/GL.h"
#include "openGL/GLContext.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"
#include "utils/Globals.h"

#include <cstring>
#include <string>

namespace {

// Holds the message of the last fatal error passed to the hook; the int argument is ignored.
std::string fatalText;
void recordFatal(const std::string& text, int) { fatalText = text; }

// Every entry point but glCreateShader.
void* withoutCreateShader(const char* name) {
    // Returns null for this one name and defers every other name to the platform lookup.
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
    // With the defaults, nothing is missing and every slot of the table holds a pointer
    // afterwards.
    EXPECT_EQ(gl::tryLoadExtensions(), nullptr);
    for (std::size_t i = 0; i < gl::entryPointCount(); ++i)
        EXPECT_NE(*gl::entryPoints()[i].pointer, nullptr) << gl::entryPoints()[i].name;
}

TEST_F(GLEntryPoints, AMissingEntryPointStopsTheProgramWithItsName) {
    EXPECT_STREQ(gl::tryLoadExtensions(withoutCreateShader), "glCreateShader");
    setFatalErrorHook(recordFatal);
    testsupport::LogCapture capture;
    // With the recording hook set, the fatal path still throws, and the text it reports starts
    // with the missing name.
    EXPECT_THROW(gl::loadExtensions(withoutCreateShader), FatalErrorCalled);
    setFatalErrorHook(nullptr);
    EXPECT_EQ(fatalText.rfind("glCreateShader failed with error ", 0), 0u) << fatalText;
    EXPECT_TRUE(capture.contains("ERROR : globals : glCreateShader failed with error "));
    ASSERT_EQ(gl::tryLoadExtensions(), nullptr);  // restore the real table
}

namespace {

// Like the platform's lookup: a pointer for any name at all.
int dummyEntryPoint = 0;
// Returns the same non-null address for every name, so only the context checks can find something
// missing.
void* answersEveryName(const char*) { return &dummyEntryPoint; }

} // namespace

// Availability comes from the context's version and extension string, since
// the lookup answers even for names the driver lacks.
TEST_F(GLEntryPoints, AvailabilityFollowsTheContextVersionAndExtensions) {
    const struct {
        const char* version;
        const char* extensions;
        const char* missing;
    } cases[] = {
        {"2.1 Mesa 23.2", "GL_ARB_vertex_buffer_object GL_ARB_multitexture GL_EXT_bgra", nullptr},
        {"4.5 (Compatibility Profile) Mesa", "GL_ARB_multitexture", nullptr},
        {"OpenGL ES 3.2 Mesa", "GL_ARB_multitexture", nullptr},
        {"2.0", "GL_ARB_multitexture_extra GL_EXT_ARB_multitexture", "glActiveTextureARB"},
        {"2.0", "", "glActiveTextureARB"},
        {"1.5 Mesa", "GL_ARB_multitexture", "OpenGL 2.0"},
        {"1.2", "GL_ARB_multitexture", "OpenGL 2.0"},
        {"", "GL_ARB_multitexture", "OpenGL 2.0"},
        {"garbage", "GL_ARB_multitexture", "OpenGL 2.0"},
    };
    // The version must parse as 2.0 or higher, and an OpenGL ES version counts; an empty or
    // unparseable version reports "OpenGL 2.0". The multitexture extension must appear as a whole
    // word, so longer names containing it do not count.
    for (const auto& c : cases) {
        const gl::ContextInfo info{c.version, c.extensions};
        const char* missing = gl::tryLoadExtensions(answersEveryName, &info);
        if (c.missing)
            EXPECT_STREQ(missing, c.missing) << c.version << " / " << c.extensions;
        else
            EXPECT_EQ(missing, nullptr) << c.version << " / " << c.extensions << ": " << missing;
    }
    ASSERT_EQ(gl::tryLoadExtensions(), nullptr);  // restore the real table
}

TEST_F(GLEntryPoints, AContextBelowTwoPointZeroStopsStartUp) {
    const gl::ContextInfo old{"1.4 Mesa", "GL_ARB_multitexture"};
    setFatalErrorHook(recordFatal);
    testsupport::LogCapture capture;
    EXPECT_THROW(gl::loadExtensions(answersEveryName, &old), FatalErrorCalled);
    const gl::ContextInfo noMultitexture{"2.1", "GL_EXT_bgra"};
    // Copied before the second call overwrites fatalText.
    const std::string tooOld = fatalText;
    EXPECT_THROW(gl::loadExtensions(answersEveryName, &noMultitexture), FatalErrorCalled);
    setFatalErrorHook(nullptr);
    EXPECT_EQ(tooOld, "OpenGL 2.0 failed with error 0: the context offers OpenGL \"1.4 Mesa\", the game needs 2.0");
    EXPECT_EQ(fatalText, "glActiveTextureARB failed with error 0: the OpenGL context does not offer it");
    ASSERT_EQ(gl::tryLoadExtensions(), nullptr);
}

TEST_F(GLEntryPoints, LogInfoNamesTheDriverAndListsExtensionsTwice) {
    GLContext context;
    testsupport::LogCapture capture;
    // logInfo prints the version, vendor and buffer details; the test context has 8 stencil bits,
    // and the extension list is logged twice, the second list starting with a GL_ name.
    context.logInfo();
    const auto& lines = capture.lines();
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0].rfind("DEBUG : GLContext : Running on OpenGL Version: ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("DEBUG : GLContext : GL_VENDOR: ", 0), 0u);
    EXPECT_EQ(lines[5], "DEBUG : GLContext : Stencil buffer bits: 8\n");
    EXPECT_EQ(lines[7].rfind("DEBUG : GLContext : GL_EXTENSIONS:\n ", 0), 0u);
    EXPECT_EQ(lines[8].rfind("DEBUG : GLContext : GL_EXTENSIONS:\n GL_", 0), 0u);
}
