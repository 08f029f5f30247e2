/*
 * Tests the Shaders module: GL error names and exception text, building the game's programs, and
 * failures in compiling, linking and reading files. ShaderFolder copies the game's shader sources
 * into a temporary folder, and ScopedCwd makes that folder current, so the relative "shaders/..."
 * paths used by loadShaders resolve there. GLTest provides the GL context these program checks
 * need.
 */
#include "openGL/Shaders.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"

#include <filesystem>
#include <string>

namespace {

// A working folder with a copy of the game's shader sources.
struct ShaderFolder {
    // dir is a member, so it is built before this body runs, even though it is declared below.
    ShaderFolder() {
        std::filesystem::create_directory(dir.path() / "shaders");
        for (const auto& entry : std::filesystem::directory_iterator(testsupport::dataDir() / "shaders"))
            std::filesystem::copy_file(entry.path(), dir.path() / "shaders" / entry.path().filename());
    }
    testsupport::TempDir dir;
};

} // namespace

TEST(Shaders, ErrorNamesAndTheExceptionText) {
    EXPECT_STREQ(Shaders::errorName(0), "GL_NO_ERROR");
    EXPECT_STREQ(Shaders::errorName(0x0500), "GL_INVALID_ENUM");
    EXPECT_STREQ(Shaders::errorName(0x0501), "GL_INVALID_VALUE");
    EXPECT_STREQ(Shaders::errorName(0x0502), "GL_INVALID_OPERATION");
    // A code the table does not name, such as 0x0503, gives UNKNOWN_GL_ERROR.
    EXPECT_STREQ(Shaders::errorName(0x0503), "UNKNOWN_GL_ERROR");
    EXPECT_STREQ(Shaders::errorName(0x0505), "GL_OUT_OF_MEMORY");
    EXPECT_STREQ(Shaders::errorName(0x0506), "GL_INVALID_FRAMEBUFFER_OPERATION");
    // The message reads "OpenGL : <text> : <error name>".
    EXPECT_EQ(std::string(GL_Exception("glCreateShader failed", 0x0502).what()),
              "OpenGL : glCreateShader failed : GL_INVALID_OPERATION");
}

using ShaderPrograms = GLTest;

TEST_F(ShaderPrograms, GameShadersBuildWithEveryLocationFound) {
    ShaderFolder folder;
    testsupport::ScopedCwd cwd(folder.dir.path());
    testsupport::LogCapture capture;
    ASSERT_NO_THROW(Shaders::loadShaders());
    // Every attribute and uniform location must be found; -1 would mean a name is missing from the
    // linked program.
    for (GLint location : {litProgram.position, litProgram.normal, litProgram.ka, litProgram.kd, litProgram.la,
                           litProgram.ld, litProgram.lightPos, litProgram.mvp})
        EXPECT_GE(location, 0);
    for (const ColorProgram* p : {&lineProgram, &waterProgram}) {
        EXPECT_NE(p->program, 0u);
        EXPECT_GE(p->position, 0);
        EXPECT_GE(p->color, 0);
        EXPECT_GE(p->mvp, 0);
    }
    // The colour vertex stage is compiled once for each colour program.
    EXPECT_NE(lineProgram.vertexShader, waterProgram.vertexShader);
    EXPECT_TRUE(capture.contains("loading: shaders/tnlTransform.vs .. OK\n"));

    // The ids are saved first because deleteShaders sets the fields to 0. They are then checked
    // against GL itself.
    const GLuint lit = litProgram.program, litVs = litProgram.vertexShader;
    Shaders::deleteShaders();
    EXPECT_EQ(litProgram.program, 0u);
    EXPECT_FALSE(glIsProgram(lit));
    EXPECT_FALSE(glIsShader(litVs));
}

// A fragment file missing or broken: the vertex stage has been compiled, the
// message names the file, and nothing half-built is left behind.
TEST_F(ShaderPrograms, ABrokenShaderFileStopsTheBuildNamingTheFile) {
    const struct {
        const char* what;
        bool remove;
        const char* message;
        const char* logged;
    } cases[] = {
        {"missing", true, "Can't open 'shaders/tnlColor.fs'", "compiling: 35633 .. "},  // GL_VERTEX_SHADER
        {"not compiling", false,
         "shader compilation failed in 'shaders/tnlColor.fs' (the log holds the compiler's words)", "brokenThing"},
    };
    // Each case gets a fresh folder, so removing or overwriting tnlColor.fs does not affect the
    // other case.
    for (const auto& c : cases) {
        ShaderFolder folder;
        const auto file = folder.dir.path() / "shaders" / "tnlColor.fs";
        if (c.remove)
            std::filesystem::remove(file);
        else
            testsupport::writeText(file.string(), "#version 110\nvoid main() { gl_FragColor = brokenThing; }\n");
        testsupport::ScopedCwd cwd(folder.dir.path());
        testsupport::LogCapture capture;
        try {
            Shaders::loadShaders();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
        // The missing-file case shows the vertex stage was compiled before the fragment file was
        // read. The broken case shows the compiler log, with the bad identifier, reached the log.
        EXPECT_TRUE(capture.contains(c.logged)) << c.what;
        EXPECT_EQ(litProgram.program, 0u) << c.what << ": a failed build leaves no program behind";
    }
}

TEST_F(ShaderPrograms, SourceThatDoesNotCompileThrowsAndLogsTheCompiler) {
    testsupport::LogCapture capture;
    try {
        Shaders::compileShader(GL_FRAGMENT_SHADER, "#version 110\nvoid main() { gl_FragColor = undefinedThing; }\n");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "shader compilation failed");
    }
    // The compiler's log is written to the log, while the exception message stays generic.
    EXPECT_TRUE(capture.contains("undefinedThing"));
}

TEST_F(ShaderPrograms, ProgramsThatDoNotLinkThrow) {
    // Two vertex stages with main() cannot be linked into one program.
    const char* source = "#version 110\nvoid main() { gl_Position = vec4(0.0); }\n";
    const GLuint a = Shaders::compileShader(GL_VERTEX_SHADER, source);
    const GLuint b = Shaders::compileShader(GL_VERTEX_SHADER, source);
    EXPECT_THROW(Shaders::linkProgram(a, b), std::runtime_error);
    // The test deletes both stages itself after linkProgram throws.
    glDeleteShader(a);
    glDeleteShader(b);
}
