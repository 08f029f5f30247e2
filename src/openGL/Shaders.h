#pragma once
// The game's three GLSL programs, built once from the files in "shaders"
// while the game's context is current, with their attribute and uniform
// locations looked up by name. Process-wide records; main thread only.

#include "openGL/GL.h"

#include <stdexcept>
#include <string>

// An OpenGL failure: "OpenGL : <message> : <error name>".
class GL_Exception : public std::runtime_error {
public:
    GL_Exception(const std::string& message, GLenum error);
    GLenum error() const { return m_error; }

private:
    GLenum m_error;
};

struct ShaderProgram {
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
};

// The lit terrain program: "shaders/tnlTransform.vs" + "shaders/tnlColor.fs".
struct LitProgram : ShaderProgram {
    GLint position = -1, normal = -1;
    GLint ka = -1, kd = -1, la = -1, ld = -1, lightPos = -1, mvp = -1;
};

// A flat colour program: "shaders/transform.vs" + a colour fragment stage.
struct ColorProgram : ShaderProgram {
    GLint position = -1, color = -1, mvp = -1;
};

extern LitProgram litProgram;      // terrain
extern ColorProgram lineProgram;   // "shaders/color_uniform.fs", color is 3 floats
extern ColorProgram waterProgram;  // "shaders/color4_uniform.fs", color is 4 floats

namespace Shaders {

const char* errorName(GLenum error);
std::string loadSource(const std::string& path);            // throws std::runtime_error
GLuint compileShader(GLenum type, const std::string& source);  // throws
GLuint linkProgram(GLuint vertexShader, GLuint fragmentShader);  // throws
void loadShaders();    // throws; builds all three programs
void deleteShaders();

} // namespace Shaders
