#pragma once
// Binds OpenGL to the game window: an OpenGL 2.0 compatibility context with a
// double-buffered RGBA 8-8-8-8 framebuffer, depth 24 and stencil 8, the
// run-time entry points and the shader programs. The entry function owns the
// one instance; main thread only.

namespace platform {
class Window;
}

class GLContext {
public:
    GLContext();
    virtual ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Creates the context on the window, loads the entry points and builds
    // the shader programs. Context failures end the program through
    // fatalError; shader failures throw.
    void enableOpenGL(platform::Window& window);
    void logInfo();
    void disableOpenGL();
    void loadExtensions();

    platform::Window* window() const { return m_window; }

private:
    platform::Window* m_window = nullptr;
};
