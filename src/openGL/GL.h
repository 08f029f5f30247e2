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

struct EntryPoint {
    const char* name;
    void** pointer;
};

// The table of run-time entry points, in loading order.
const EntryPoint* entryPoints();
std::size_t entryPointCount();

// Looks an entry point up by name; null when the driver lacks it.
using Resolver = void* (*)(const char* name);

// Fills every entry point through the platform loader. The first missing
// one is reported through fatalError with its name.
void loadExtensions(Resolver resolve = nullptr);

// Fills the table through `resolve` (default: the platform loader); returns
// the name of the first missing entry point, or null when all were found.
const char* tryLoadExtensions(Resolver resolve = nullptr);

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
