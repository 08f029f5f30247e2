/*
 * Creates and tears down the game's OpenGL context on a platform window. enableOpenGL makes the
 * context current, then loads the entry points, then builds the shaders; each step needs the one
 * before it. disableOpenGL deletes the shaders while the context is still current, then releases
 * and deletes the context. The stored window pointer is the only state, and disableOpenGL does
 * nothing until enableOpenGL has set it.
 */
#include "openGL/GLContext.h"

#include "openGL/GL.h"
#include "openGL/Shaders.h"
#include "platform/Window.h"
#include "utils/Globals.h"
#include "utils/Logger.h"

namespace {

const Logger log("GLContext");

// glGetString returns null when no context is current or on error; mapping that to an empty string
// keeps the %s log calls off a null pointer.
const char* glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

GLContext::GLContext() = default;

GLContext::~GLContext() {
    log.debug("GLContext::+~GLContext()\n");
    log.debug("GLContext::-~GLContext()\n");
}

void GLContext::enableOpenGL(platform::Window& window) {
    // Stored before the context exists, so logInfo and disableOpenGL can reach the window later.
    m_window = &window;
    log.debug("GLContext::enableOpenGL\n");
    if (!window.createContext()) fatalError("SDL_GL_CreateContext", true);
    if (!window.makeCurrent(true)) fatalError("SDL_GL_MakeCurrent", true);
    loadExtensions();
    Shaders::loadShaders();
}

void GLContext::loadExtensions() { gl::loadExtensions(); }

void GLContext::logInfo() {
    log.debug("Running on OpenGL Version: %s\n", glString(GL_VERSION));
    log.debug("GL_VENDOR: %s\n", glString(GL_VENDOR));
    log.debug("GL_RENDERER: %s\n", glString(GL_RENDERER));
    log.debug("GL_SHADING_LANGUAGE_VERSION: %s\n", glString(GL_SHADING_LANGUAGE_VERSION));
    GLint units = 0, stencil = 0, extensions = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    log.debug("Number of Multitexture Units: %d\n", units);
    log.debug("Stencil buffer bits: %d\n", stencil);
    log.debug("GL_NUM_EXTENSIONS: %d\n", extensions);
    const std::string windowSystem = m_window ? m_window->windowSystemExtensions() : std::string();
    log.debug("GL_EXTENSIONS:\n %s\n", windowSystem.c_str());
    log.debug("GL_EXTENSIONS:\n %s\n", glString(GL_EXTENSIONS));
    // Drains any error flags the queries above raised, since not every context accepts each of
    // them, so later error checks such as those in the shader code start clean.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GLContext::disableOpenGL() {
    log.debug("GLContext::+disableOpenGL\n");
    // Guarded so that a second call, or one made before enableOpenGL, does nothing.
    if (m_window && m_window->hasContext()) {
        // GL objects can only be deleted while their context is current, so this comes before
        // makeCurrent(false).
        Shaders::deleteShaders();
        m_window->makeCurrent(false);
        m_window->deleteContext();
    }
    log.debug("GLContext::-disableOpenGL\n");
}
