#include "openGL/GL.h"

#include "platform/Window.h"
#include "utils/Globals.h"

namespace gl {

PFNGLGENBUFFERSPROC glGenBuffers_ = nullptr;
PFNGLBINDBUFFERPROC glBindBuffer_ = nullptr;
PFNGLBUFFERDATAPROC glBufferData_ = nullptr;
PFNGLMAPBUFFERPROC glMapBuffer_ = nullptr;
PFNGLUNMAPBUFFERPROC glUnmapBuffer_ = nullptr;
PFNGLDELETEBUFFERSPROC glDeleteBuffers_ = nullptr;
PFNGLACTIVETEXTUREARBPROC glActiveTextureARB_ = nullptr;
PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB_ = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB_ = nullptr;
PFNGLCREATESHADERPROC glCreateShader_ = nullptr;
PFNGLDELETESHADERPROC glDeleteShader_ = nullptr;
PFNGLSHADERSOURCEPROC glShaderSource_ = nullptr;
PFNGLCOMPILESHADERPROC glCompileShader_ = nullptr;
PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog_ = nullptr;
PFNGLGETSHADERIVPROC glGetShaderiv_ = nullptr;
PFNGLCREATEPROGRAMPROC glCreateProgram_ = nullptr;
PFNGLDELETEPROGRAMPROC glDeleteProgram_ = nullptr;
PFNGLATTACHSHADERPROC glAttachShader_ = nullptr;
PFNGLLINKPROGRAMPROC glLinkProgram_ = nullptr;
PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog_ = nullptr;
PFNGLGETPROGRAMIVPROC glGetProgramiv_ = nullptr;
PFNGLISSHADERPROC glIsShader_ = nullptr;
PFNGLISPROGRAMPROC glIsProgram_ = nullptr;
PFNGLUSEPROGRAMPROC glUseProgram_ = nullptr;
PFNGLUNIFORMMATRIX4FVPROC glUniformMatrix4fv_ = nullptr;
PFNGLUNIFORMMATRIX3FVPROC glUniformMatrix3fv_ = nullptr;
PFNGLENABLEVERTEXATTRIBARRAYPROC glEnableVertexAttribArray_ = nullptr;
PFNGLDISABLEVERTEXATTRIBARRAYPROC glDisableVertexAttribArray_ = nullptr;
PFNGLVERTEXATTRIBPOINTERPROC glVertexAttribPointer_ = nullptr;
PFNGLUNIFORM3FVPROC glUniform3fv_ = nullptr;
PFNGLUNIFORM3FPROC glUniform3f_ = nullptr;
PFNGLUNIFORM4FPROC glUniform4f_ = nullptr;
PFNGLGETATTRIBLOCATIONPROC glGetAttribLocation_ = nullptr;
PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation_ = nullptr;

namespace {

const EntryPoint table[] = {
    {"glGenBuffers", reinterpret_cast<void**>(&glGenBuffers_)},
    {"glBindBuffer", reinterpret_cast<void**>(&glBindBuffer_)},
    {"glBufferData", reinterpret_cast<void**>(&glBufferData_)},
    {"glMapBuffer", reinterpret_cast<void**>(&glMapBuffer_)},
    {"glUnmapBuffer", reinterpret_cast<void**>(&glUnmapBuffer_)},
    {"glDeleteBuffers", reinterpret_cast<void**>(&glDeleteBuffers_)},
    {"glActiveTextureARB", reinterpret_cast<void**>(&glActiveTextureARB_)},
    {"glMultiTexCoord2fARB", reinterpret_cast<void**>(&glMultiTexCoord2fARB_)},
    {"glClientActiveTextureARB", reinterpret_cast<void**>(&glClientActiveTextureARB_)},
    {"glCreateShader", reinterpret_cast<void**>(&glCreateShader_)},
    {"glDeleteShader", reinterpret_cast<void**>(&glDeleteShader_)},
    {"glShaderSource", reinterpret_cast<void**>(&glShaderSource_)},
    {"glCompileShader", reinterpret_cast<void**>(&glCompileShader_)},
    {"glGetShaderInfoLog", reinterpret_cast<void**>(&glGetShaderInfoLog_)},
    {"glGetShaderiv", reinterpret_cast<void**>(&glGetShaderiv_)},
    {"glCreateProgram", reinterpret_cast<void**>(&glCreateProgram_)},
    {"glDeleteProgram", reinterpret_cast<void**>(&glDeleteProgram_)},
    {"glAttachShader", reinterpret_cast<void**>(&glAttachShader_)},
    {"glLinkProgram", reinterpret_cast<void**>(&glLinkProgram_)},
    {"glGetProgramInfoLog", reinterpret_cast<void**>(&glGetProgramInfoLog_)},
    {"glGetProgramiv", reinterpret_cast<void**>(&glGetProgramiv_)},
    {"glIsShader", reinterpret_cast<void**>(&glIsShader_)},
    {"glIsProgram", reinterpret_cast<void**>(&glIsProgram_)},
    {"glUseProgram", reinterpret_cast<void**>(&glUseProgram_)},
    {"glUniformMatrix4fv", reinterpret_cast<void**>(&glUniformMatrix4fv_)},
    {"glUniformMatrix3fv", reinterpret_cast<void**>(&glUniformMatrix3fv_)},
    {"glEnableVertexAttribArray", reinterpret_cast<void**>(&glEnableVertexAttribArray_)},
    {"glDisableVertexAttribArray", reinterpret_cast<void**>(&glDisableVertexAttribArray_)},
    {"glVertexAttribPointer", reinterpret_cast<void**>(&glVertexAttribPointer_)},
    {"glUniform3fv", reinterpret_cast<void**>(&glUniform3fv_)},
    {"glUniform3f", reinterpret_cast<void**>(&glUniform3f_)},
    {"glUniform4f", reinterpret_cast<void**>(&glUniform4f_)},
    {"glGetAttribLocation", reinterpret_cast<void**>(&glGetAttribLocation_)},
    {"glGetUniformLocation", reinterpret_cast<void**>(&glGetUniformLocation_)},
};

} // namespace

const EntryPoint* entryPoints() { return table; }
std::size_t entryPointCount() { return sizeof table / sizeof table[0]; }

const char* tryLoadExtensions(Resolver resolve) {
    if (!resolve) resolve = platform::glProcAddress;
    for (const EntryPoint& entry : table) {
        *entry.pointer = resolve(entry.name);
        if (!*entry.pointer) return entry.name;
    }
    return nullptr;
}

void loadExtensions(Resolver resolve) {
    if (const char* missing = tryLoadExtensions(resolve)) fatalError(missing, true);
}

} // namespace gl
