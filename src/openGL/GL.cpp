/*
 * Loads the OpenGL entry points beyond 1.1 into the process-wide pointers that GL.h's macros call
 * through, and holds the draw counters. Each table row names an entry point and what it needs from
 * the context: 1.5 for the buffer calls, 2.0 for the GLSL calls, and the extension string for the
 * ARB multitexture calls. tryLoadExtensions parses GL_VERSION, rejects contexts below 2.0, then
 * walks the table in order and stops at the first entry that is not offered or not found.
 * loadExtensions turns that failure into a fatal error.
 */
#include "openGL/GL.h"

#include "platform/SystemError.h"
#include "platform/Window.h"
#include "utils/Globals.h"

#include <cstring>
#include <string>

namespace gl {

// These stay null until tryLoadExtensions fills them; the GL.h macro names call through them, so
// those names work only after a successful load.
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

// Row order is loading order: a failure reports the first missing row, and the rows before it stay
// loaded.
const EntryPoint table[] = {
    {"glGenBuffers", reinterpret_cast<void**>(&glGenBuffers_), 1, 5, nullptr},
    {"glBindBuffer", reinterpret_cast<void**>(&glBindBuffer_), 1, 5, nullptr},
    {"glBufferData", reinterpret_cast<void**>(&glBufferData_), 1, 5, nullptr},
    {"glMapBuffer", reinterpret_cast<void**>(&glMapBuffer_), 1, 5, nullptr},
    {"glUnmapBuffer", reinterpret_cast<void**>(&glUnmapBuffer_), 1, 5, nullptr},
    {"glDeleteBuffers", reinterpret_cast<void**>(&glDeleteBuffers_), 1, 5, nullptr},
    {"glActiveTextureARB", reinterpret_cast<void**>(&glActiveTextureARB_), 0, 0, "GL_ARB_multitexture"},
    {"glMultiTexCoord2fARB", reinterpret_cast<void**>(&glMultiTexCoord2fARB_), 0, 0, "GL_ARB_multitexture"},
    {"glClientActiveTextureARB", reinterpret_cast<void**>(&glClientActiveTextureARB_), 0, 0, "GL_ARB_multitexture"},
    {"glCreateShader", reinterpret_cast<void**>(&glCreateShader_), 2, 0, nullptr},
    {"glDeleteShader", reinterpret_cast<void**>(&glDeleteShader_), 2, 0, nullptr},
    {"glShaderSource", reinterpret_cast<void**>(&glShaderSource_), 2, 0, nullptr},
    {"glCompileShader", reinterpret_cast<void**>(&glCompileShader_), 2, 0, nullptr},
    {"glGetShaderInfoLog", reinterpret_cast<void**>(&glGetShaderInfoLog_), 2, 0, nullptr},
    {"glGetShaderiv", reinterpret_cast<void**>(&glGetShaderiv_), 2, 0, nullptr},
    {"glCreateProgram", reinterpret_cast<void**>(&glCreateProgram_), 2, 0, nullptr},
    {"glDeleteProgram", reinterpret_cast<void**>(&glDeleteProgram_), 2, 0, nullptr},
    {"glAttachShader", reinterpret_cast<void**>(&glAttachShader_), 2, 0, nullptr},
    {"glLinkProgram", reinterpret_cast<void**>(&glLinkProgram_), 2, 0, nullptr},
    {"glGetProgramInfoLog", reinterpret_cast<void**>(&glGetProgramInfoLog_), 2, 0, nullptr},
    {"glGetProgramiv", reinterpret_cast<void**>(&glGetProgramiv_), 2, 0, nullptr},
    {"glIsShader", reinterpret_cast<void**>(&glIsShader_), 2, 0, nullptr},
    {"glIsProgram", reinterpret_cast<void**>(&glIsProgram_), 2, 0, nullptr},
    {"glUseProgram", reinterpret_cast<void**>(&glUseProgram_), 2, 0, nullptr},
    {"glUniformMatrix4fv", reinterpret_cast<void**>(&glUniformMatrix4fv_), 2, 0, nullptr},
    {"glUniformMatrix3fv", reinterpret_cast<void**>(&glUniformMatrix3fv_), 2, 0, nullptr},
    {"glEnableVertexAttribArray", reinterpret_cast<void**>(&glEnableVertexAttribArray_), 2, 0, nullptr},
    {"glDisableVertexAttribArray", reinterpret_cast<void**>(&glDisableVertexAttribArray_), 2, 0, nullptr},
    {"glVertexAttribPointer", reinterpret_cast<void**>(&glVertexAttribPointer_), 2, 0, nullptr},
    {"glUniform3fv", reinterpret_cast<void**>(&glUniform3fv_), 2, 0, nullptr},
    {"glUniform3f", reinterpret_cast<void**>(&glUniform3f_), 2, 0, nullptr},
    {"glUniform4f", reinterpret_cast<void**>(&glUniform4f_), 2, 0, nullptr},
    {"glGetAttribLocation", reinterpret_cast<void**>(&glGetAttribLocation_), 2, 0, nullptr},
    {"glGetUniformLocation", reinterpret_cast<void**>(&glGetUniformLocation_), 2, 0, nullptr},
};

} // namespace

const EntryPoint* entryPoints() { return table; }
// Counts the rows from the array's size, so adding a row needs no other change.
std::size_t entryPointCount() { return sizeof table / sizeof table[0]; }

bool hasCurrentContext() { return platform::glContextCurrent(); }

// A null from glGetString, as happens with no current context, becomes an empty text: parseVersion
// rejects it and hasExtension finds nothing in it.
ContextInfo currentContextInfo() {
    const auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value ? reinterpret_cast<const char*>(value) : "";
    };
    return {text(GL_VERSION), text(GL_EXTENSIONS)};
}

// Skips any non-digit prefix, then reads digits, a '.', and digits: "2.1 Mesa" gives 2 and 1,
// "OpenGL ES 3.2" gives 3 and 2, and "2" or "2." fails. major and minor are written only on
// success.
bool parseVersion(const char* text, int& major, int& minor) {
    if (!text) return false;
    // "major.minor" at the start (OpenGL ES contexts put a prefix first).
    const char* p = text;
    while (*p && !(*p >= '0' && *p <= '9')) ++p;
    int values[2] = {0, 0};
    for (int part = 0; part < 2; ++part) {
        if (!(*p >= '0' && *p <= '9')) return false;
        while (*p >= '0' && *p <= '9') {
            // Keeps the int from overflowing: once a part passes 1000 any further digit fails, so
            // the largest accepted part is 10009.
            if (values[part] > 1000) return false;
            values[part] = values[part] * 10 + (*p++ - '0');
        }
        if (part == 0 && *p++ != '.') return false;
    }
    major = values[0];
    minor = values[1];
    return true;
}

// A match counts only as a whole space-separated word. In "GL_ARB_multitexture_x
// GL_ARB_multitexture" the first hit fails the end check, and the search restarts one character
// later and finds the second. A null list, a null name or an empty name gives false.
bool hasExtension(const char* list, const char* name) {
    if (!list || !name || !*name) return false;
    const std::size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

namespace {

// Returned and compared by address, which is how loadExtensions tells it apart from an entry-point
// name; its text only appears in messages.
constexpr const char* tooOld = "OpenGL 2.0";

// 1.5 against 2.0 fails on the major number; 2.0 and 3.1 pass.
bool versionAtLeast(int major, int minor, int wantMajor, int wantMinor) {
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

} // namespace

// The version is checked before any pointer is touched, so a context that is too old leaves the
// table as it was.
const char* tryLoadExtensions(Resolver resolve, const ContextInfo* info) {
    if (!resolve) resolve = platform::glProcAddress;
    const ContextInfo context = info ? *info : currentContextInfo();
    int major = 0, minor = 0;
    if (!parseVersion(context.version, major, minor) || !versionAtLeast(major, minor, requiredMajor, requiredMinor))
        return tooOld;
    // Each row's pointer is cleared before its check, so a row that fails never keeps a pointer
    // from an earlier load; rows after it are not touched.
    for (const EntryPoint& entry : table) {
        *entry.pointer = nullptr;
        // Rows that name an extension ignore their version numbers, and rows that don't name one
        // are judged by version alone.
        const bool offered = entry.extension ? hasExtension(context.extensions, entry.extension)
                                             : versionAtLeast(major, minor, entry.major, entry.minor);
        if (!offered) return entry.name;
        *entry.pointer = resolve(entry.name);
        // A resolver that returns null fails the row, even when the context offers it.
        if (!*entry.pointer) return entry.name;
    }
    return nullptr;
}

// Reads the context once and passes it down, so the version quoted in the message is the one that
// was checked. The detail goes to setLastError, and the missing name goes to fatalError.
void loadExtensions(Resolver resolve, const ContextInfo* info) {
    const ContextInfo context = info ? *info : currentContextInfo();
    const char* missing = tryLoadExtensions(resolve, &context);
    if (!missing) return;
    if (missing == tooOld)
        platform::setLastError(std::string("the context offers OpenGL \"") + (context.version ? context.version : "") +
                               "\", the game needs 2.0");
    else
        platform::setLastError("the OpenGL context does not offer it");
    fatalError(missing, true);
}

// A function-local static, created on first use and shared by the counted draw wrappers in GL.h;
// nothing in this file resets it.
DrawCounters& drawCounters() {
    static DrawCounters counters;
    return counters;
}

} // namespace gl
