/*
 * Opens a hidden, fixed-size window with an OpenGL context and loads the entry points, for use
 * without the game; either failure returns false with a readable reason instead of ending the
 * program.
 */
#include "openGL/OffscreenGL.h"

#include "openGL/GL.h"
#include "platform/Window.h"

namespace gl {

bool openHiddenWindow(platform::Window& window, const char* title, int width, int height, std::string& error) {
    platform::WindowConfig config;
    config.title = title;
    config.width = width;
    config.height = height;
    config.resizable = false;
    config.hidden = true;
    if (!window.create(config) || !window.createContext()) {
        error = "no OpenGL window: " + window.errorText();
        return false;
    }
    // A non-null result is the name of an entry point that could not be loaded.
    if (const char* missing = tryLoadExtensions()) {
        error = std::string("the OpenGL entry point ") + missing + " is missing";
        return false;
    }
    return true;
}

} // namespace gl
