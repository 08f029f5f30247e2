#pragma once
// OpenGL for the whole game: include this instead of the system GL headers.
// The entry points beyond OpenGL 1.1 (buffer objects, multitexture, GLSL) are
// process-wide pointers filled by loadExtensions() while the game's context is
// current; the usual names below call through them. Main thread only.

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstddef>

namespace gl {

// An entry point and what a context needs to offer it: an OpenGL version at
// least `major`.`minor`, or the named extension (null: the version only).
struct EntryPoint {
    const char* name;
    void** pointer;
    int major;
    int minor;
    const char* extension;
};

// The table of run-time entry points, in loading order.
const EntryPoint* entryPoints();
std::size_t entryPointCount();

// The lowest OpenGL version the game runs on.
constexpr int requiredMajor = 2;
constexpr int requiredMinor = 0;

// Whether a context is current: GL objects can be released only then (once
// the context is gone, its objects went with it).
bool hasCurrentContext();

// What the current context says of itself: GL_VERSION and GL_EXTENSIONS.
struct ContextInfo {
    const char* version;
    const char* extensions;
};
ContextInfo currentContextInfo();

// Major and minor number at the start of a GL_VERSION text ("2.1 Mesa ...").
bool parseVersion(const char* text, int& major, int& minor);
// Whether the space-separated list names the extension exactly.
bool hasExtension(const char* list, const char* name);

// Looks an entry point up by name. The platform's lookup answers with a
// pointer even for names the driver lacks, so availability is decided from
// the context's version and extensions first.
using Resolver = void* (*)(const char* name);

// Fills the table through `resolve` (default: the platform loader) for the
// context described by `info` (default: the current one). Returns null when
// every entry point was loaded, else what is missing: the name of the first
// entry point the context does not offer, or "OpenGL 2.0" when the context
// is older than that.
const char* tryLoadExtensions(Resolver resolve = nullptr, const ContextInfo* info = nullptr);

// As tryLoadExtensions; what is missing ends the program through fatalError
// with its name.
void loadExtensions(Resolver resolve = nullptr, const ContextInfo* info = nullptr);

extern PFNGLGENBUFFERSPROC glGenBuffers_;
extern PFNGLBINDBUFFERPROC glBindBuffer_;
extern PFNGLBUFFERDATAPROC glBufferData_;
extern PFNGLMAPBUFFERPROC glMapBuffer_;
extern PFNGLUNMAPBUFFERPROC glUnmapBuffer_;
extern PFNGLDELETEBUFFERSPROC glDeleteBuffers_;
extern PFNGLACTIVETEXTUREARBPROC glActiveTextureARB_;
extern PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB_;
extern PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB_;
extern PFNGLCREATESHADERPROC glCreateShader_;
extern PFNGLDELETESHADERPROC glDeleteShader_;
extern PFNGLSHADERSOURCEPROC glShaderSource_;
extern PFNGLCOMPILESHADERPROC glCompileShader_;
extern PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog_;
extern PFNGLGETSHADERIVPROC glGetShaderiv_;
extern PFNGLCREATEPROGRAMPROC glCreateProgram_;
extern PFNGLDELETEPROGRAMPROC glDeleteProgram_;
extern PFNGLATTACHSHADERPROC glAttachShader_;
extern PFNGLLINKPROGRAMPROC glLinkProgram_;
extern PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog_;
extern PFNGLGETPROGRAMIVPROC glGetProgramiv_;
extern PFNGLISSHADERPROC glIsShader_;
extern PFNGLISPROGRAMPROC glIsProgram_;
extern PFNGLUSEPROGRAMPROC glUseProgram_;
extern PFNGLUNIFORMMATRIX4FVPROC glUniformMatrix4fv_;
extern PFNGLUNIFORMMATRIX3FVPROC glUniformMatrix3fv_;
extern PFNGLENABLEVERTEXATTRIBARRAYPROC glEnableVertexAttribArray_;
extern PFNGLDISABLEVERTEXATTRIBARRAYPROC glDisableVertexAttribArray_;
extern PFNGLVERTEXATTRIBPOINTERPROC glVertexAttribPointer_;
extern PFNGLUNIFORM3FVPROC glUniform3fv_;
extern PFNGLUNIFORM3FPROC glUniform3f_;
extern PFNGLUNIFORM4FPROC glUniform4f_;
extern PFNGLGETATTRIBLOCATIONPROC glGetAttribLocation_;
extern PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation_;

} // namespace gl

#define glGenBuffers gl::glGenBuffers_
#define glBindBuffer gl::glBindBuffer_
#define glBufferData gl::glBufferData_
#define glMapBuffer gl::glMapBuffer_
#define glUnmapBuffer gl::glUnmapBuffer_
#define glDeleteBuffers gl::glDeleteBuffers_
#define glActiveTextureARB gl::glActiveTextureARB_
#define glMultiTexCoord2fARB gl::glMultiTexCoord2fARB_
#define glClientActiveTextureARB gl::glClientActiveTextureARB_
#define glCreateShader gl::glCreateShader_
#define glDeleteShader gl::glDeleteShader_
#define glShaderSource gl::glShaderSource_
#define glCompileShader gl::glCompileShader_
#define glGetShaderInfoLog gl::glGetShaderInfoLog_
#define glGetShaderiv gl::glGetShaderiv_
#define glCreateProgram gl::glCreateProgram_
#define glDeleteProgram gl::glDeleteProgram_
#define glAttachShader gl::glAttachShader_
#define glLinkProgram gl::glLinkProgram_
#define glGetProgramInfoLog gl::glGetProgramInfoLog_
#define glGetProgramiv gl::glGetProgramiv_
#define glIsShader gl::glIsShader_
#define glIsProgram gl::glIsProgram_
#define glUseProgram gl::glUseProgram_
#define glUniformMatrix4fv gl::glUniformMatrix4fv_
#define glUniformMatrix3fv gl::glUniformMatrix3fv_
#define glEnableVertexAttribArray gl::glEnableVertexAttribArray_
#define glDisableVertexAttribArray gl::glDisableVertexAttribArray_
#define glVertexAttribPointer gl::glVertexAttribPointer_
#define glUniform3fv gl::glUniform3fv_
#define glUniform3f gl::glUniform3f_
#define glUniform4f gl::glUniform4f_
#define glGetAttribLocation gl::glGetAttribLocation_
#define glGetUniformLocation gl::glGetUniformLocation_

namespace gl {

// What was sent to OpenGL since the last reset: draw calls (array and element
// draws, immediate-mode batches, display-list calls) and the triangles of the
// array and element draws. The frame loop reads and resets it once a frame.
// Main thread only.
struct DrawCounters {
    long drawCalls = 0;
    long triangles = 0;
};
DrawCounters& drawCounters();

// Triangles that `count` vertices make in primitive `mode`; 0 for points and lines.
constexpr long trianglesOf(GLenum mode, long count) {
    switch (mode) {
    case GL_TRIANGLES: return count / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_POLYGON: return count > 2 ? count - 2 : 0;
    case GL_QUADS: return count / 4 * 2;
    case GL_QUAD_STRIP: return count > 3 ? (count - 2) / 2 * 2 : 0;
    default: return 0;
    }
}

inline void countedDrawArrays(GLenum mode, GLint first, GLsizei count) {
    DrawCounters& c = drawCounters();
    ++c.drawCalls;
    c.triangles += trianglesOf(mode, count);
    ::glDrawArrays(mode, first, count);
}

inline void countedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    DrawCounters& c = drawCounters();
    ++c.drawCalls;
    c.triangles += trianglesOf(mode, count);
    ::glDrawElements(mode, count, type, indices);
}

inline void countedBegin(GLenum mode) {
    ++drawCounters().drawCalls;
    ::glBegin(mode);
}

inline void countedCallList(GLuint list) {
    ++drawCounters().drawCalls;
    ::glCallList(list);
}

inline void countedCallLists(GLsizei n, GLenum type, const void* lists) {
    drawCounters().drawCalls += n;
    ::glCallLists(n, type, lists);
}

} // namespace gl

// Every draw of the game goes through the counters above.
#define glDrawArrays gl::countedDrawArrays
#define glDrawElements gl::countedDrawElements
#define glBegin gl::countedBegin
#define glCallList gl::countedCallList
#define glCallLists gl::countedCallLists
