/*
 * Builds and releases the game's three shader programs, which are held in process-wide records.
 * loadShaders reads each source file, compiles its vertex and fragment stages, links them and
 * looks up attribute and uniform locations by name. Any failure throws, and loadShaders then
 * deletes whatever was built, so the records fall back to zero names. Compile and link failures
 * are runtime_errors that name the file; GL_Exception is used when an object cannot be created and
 * carries the GL error name. The game's context must be current with the entry points loaded.
 */
#include "openGL/Shaders.h"

#include "utils/Files.h"
#include "utils/Logger.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

// Zero names and -1 locations until loadShaders runs; deleteShaders returns them to that.
LitProgram litProgram;
ColorProgram lineProgram;
ColorProgram waterProgram;

namespace {

const Logger log("Shaders");

constexpr const char* litVertexSource = "shaders/tnlTransform.vs";
constexpr const char* litFragmentSource = "shaders/tnlColor.fs";
constexpr const char* colorVertexSource = "shaders/transform.vs";
constexpr const char* lineFragmentSource = "shaders/color_uniform.fs";
constexpr const char* waterFragmentSource = "shaders/color4_uniform.fs";

// Stops the start-up with the failed condition and where it was checked.
void check(bool condition, const char* what, int line) {
    if (condition) return;
    std::ostringstream text;
    // The file's own name, not the path it was built from.
    text << "Shaders: check failed: " << what << " (Shaders.cpp:" << line << ")";
    throw std::runtime_error(text.str());
}
#define SHADER_CHECK(condition) check((condition), #condition, __LINE__)

using LengthQuery = void (*)(GLuint, GLenum, GLint*);
using LogQuery = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// One body serves both shaders and programs; the caller passes the matching length and log
// queries.
std::string infoLog(GLuint object, LengthQuery lengthQuery, LogQuery logQuery) {
    // Errors left behind by unrelated earlier calls are not ours.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint length = 0;
    lengthQuery(object, GL_INFO_LOG_LENGTH, &length);
    SHADER_CHECK(length >= 0);
    // An object with no log still gets a one-character buffer, so data() is valid and the result
    // is an empty string.
    if (length == 0) length = 1;
    std::vector<GLchar> text(static_cast<std::size_t>(length), '\0');
    logQuery(object, length, nullptr, text.data());
    // Earlier errors were drained above, so an error here comes from the two log queries
    // themselves.
    SHADER_CHECK(glGetError() == GL_NO_ERROR);
    // Ends the text even if the driver filled the buffer without a terminator.
    text.back() = '\0';
    return std::string(text.data());
}

// Wrappers with fixed signatures, whose addresses fit the LengthQuery and LogQuery pointer types.
void shaderLength(GLuint o, GLenum p, GLint* v) { glGetShaderiv(o, p, v); }
void shaderLog(GLuint o, GLsizei n, GLsizei* l, GLchar* t) { glGetShaderInfoLog(o, n, l, t); }
void programLength(GLuint o, GLenum p, GLint* v) { glGetProgramiv(o, p, v); }
void programLog(GLuint o, GLsizei n, GLsizei* l, GLchar* t) { glGetProgramInfoLog(o, n, l, t); }

// A shader of a file; a failed compile names the file, so the player's
// message tells which one to repair.
GLuint compileFile(GLenum type, const char* path) {
    const std::string source = Shaders::loadSource(path);
    try {
        return Shaders::compileShader(type, source);
    } catch (const GL_Exception&) {
        throw;
    } catch (const std::runtime_error& e) {
        // For example: "shader compilation failed in 'shaders/tnlColor.fs' (the log holds the
        // compiler's words)". loadSource runs outside the try, and its errors already name the
        // path.
        throw std::runtime_error(std::string(e.what()) + " in '" + path + "' (the log holds the compiler's words)");
    }
}

// The names are stored one at a time, so when a later step throws, the shaders already built are
// recorded and deleteShaders can free them.
void build(ShaderProgram& program, const char* vertexPath, const char* fragmentPath) {
    program.vertexShader = compileFile(GL_VERTEX_SHADER, vertexPath);
    program.fragmentShader = compileFile(GL_FRAGMENT_SHADER, fragmentPath);
    program.program = Shaders::linkProgram(program.vertexShader, program.fragmentShader);
}

// A location of -1 means the name is absent or optimised out of the linked program; it is stored
// as it comes.
void lookUp(ColorProgram& p) {
    p.position = glGetAttribLocation(p.program, "position");
    p.color = glGetUniformLocation(p.program, "color");
    p.mvp = glGetUniformLocation(p.program, "mvp");
}

// The program is deleted before its shaders, and zero names are skipped. The assignment through
// the base reference resets only the three names, so deleteShaders also resets each whole record
// to clear the locations.
void remove(ShaderProgram& p) {
    if (p.program) glDeleteProgram(p.program);
    if (p.fragmentShader) glDeleteShader(p.fragmentShader);
    if (p.vertexShader) glDeleteShader(p.vertexShader);
    p = ShaderProgram{};
}

} // namespace

// For example, a message of "glCreateShader failed" with GL_OUT_OF_MEMORY reads "OpenGL :
// glCreateShader failed : GL_OUT_OF_MEMORY".
GL_Exception::GL_Exception(const std::string& message, GLenum error)
    : std::runtime_error("OpenGL : " + message + " : " + Shaders::errorName(error)), m_error(error) {}

namespace Shaders {

const char* errorName(GLenum error) {
    switch (error) {
    case GL_NO_ERROR: return "GL_NO_ERROR";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    // Any code not listed above gets this one generic name.
    default: return "UNKNOWN_GL_ERROR";
    }
}

std::string loadSource(const std::string& path) {
    log.debug("loading: %s .. ", path.c_str());
    // A pipe or a device would block the open or never end.
    if (!files::isRegularFile(path) && std::filesystem::exists(path))
        throw std::runtime_error("Can't open '" + path + "': not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Can't open '" + path + "'");
    log.debugRaw("OK\n");
    // Binary mode passes the text to the compiler byte for byte, line endings included.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

GLuint compileShader(GLenum type, const std::string& source) {
    log.debug("compiling: %d .. ", static_cast<int>(type));
    const GLuint shader = glCreateShader(type);
    // Zero is glCreateShader's failure value; the pending GL error goes into the exception.
    if (shader == 0) throw GL_Exception("glCreateShader failed", glGetError());
    const GLchar* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    SHADER_CHECK(glIsShader(shader));
    // The log is written even on success, because compilers put their warnings there too.
    log.debugRaw("%s", infoLog(shader, shaderLength, shaderLog).c_str());
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0) {
        // A failed shader is deleted here, so the caller's record never holds its name.
        glDeleteShader(shader);
        throw std::runtime_error("shader compilation failed");
    }
    log.debugRaw("OK\n");
    return shader;
}

GLuint linkProgram(GLuint vertexShader, GLuint fragmentShader) {
    const GLuint program = glCreateProgram();
    if (program == 0) throw GL_Exception("glCreateProgram failed", glGetError());
    // The shaders stay attached after linking; remove frees them along with the program.
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    SHADER_CHECK(glIsProgram(program));
    log.debugRaw("%s\n", infoLog(program, programLength, programLog).c_str());
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0) {
        // Only the program is deleted here. build has already stored both shader names, so the
        // catch in loadShaders frees them.
        glDeleteProgram(program);
        throw std::runtime_error("shader linking failed");
    }
    return program;
}

void loadShaders() {
    // A failed start leaves nothing half-built behind.
    try {
        build(litProgram, litVertexSource, litFragmentSource);
        // The lit program's attributes and uniforms differ from the colour programs' set, so they
        // are looked up here rather than through lookUp.
        LitProgram& p = litProgram;
        p.position = glGetAttribLocation(p.program, "position");
        p.normal = glGetAttribLocation(p.program, "normal");
        p.ka = glGetUniformLocation(p.program, "ka");
        p.kd = glGetUniformLocation(p.program, "kd");
        p.la = glGetUniformLocation(p.program, "la");
        p.ld = glGetUniformLocation(p.program, "ld");
        p.lightPos = glGetUniformLocation(p.program, "lightPos");
        p.mvp = glGetUniformLocation(p.program, "mvp");

        build(lineProgram, colorVertexSource, lineFragmentSource);
        lookUp(lineProgram);
        // The line and water programs share a vertex file, but each compiles it into its own
        // shader object.
        build(waterProgram, colorVertexSource, waterFragmentSource);
        lookUp(waterProgram);
    } catch (...) {
        // Also runs when a later program fails, so the programs already completed are freed as
        // well.
        deleteShaders();
        throw;
    }
}

void deleteShaders() {
    remove(litProgram);
    litProgram = LitProgram{};
    remove(lineProgram);
    lineProgram = ColorProgram{};
    remove(waterProgram);
    waterProgram = ColorProgram{};
}

} // namespace Shaders
