#include "openGL/OffscreenGL.h"

#include "assets/Image.h"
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
    if (const char* missing = tryLoadExtensions()) {
        error = std::string("the OpenGL entry point ") + missing + " is missing";
        return false;
    }
    return true;
}

bool saveBackBuffer(const std::string& path, int width, int height) {
    if (width < 1 || height < 1) return false;
    Image image(width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
    // The framebuffer's alpha is not part of the picture.
    for (int i = 0; i < width * height; ++i) image.pixels[i] |= packPixel(0, 0, 0, 255);
    return image.save(path.c_str());
}

} // namespace gl
