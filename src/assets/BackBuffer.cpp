#include "assets/BackBuffer.h"

#include "assets/Image.h"
#include "openGL/GL.h"

namespace gl {

bool saveBackBuffer(const std::string& path, int width, int height) {
    if (width < 1 || height < 1) return false;
    Image image(width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // The framebuffer's alpha is not part of the picture.
    for (int i = 0; i < width * height; ++i) image.pixels[i] |= packPixel(0, 0, 0, 255);
    return image.save(path.c_str());
}

} // namespace gl
