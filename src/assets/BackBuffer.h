#pragma once
// Saving what was drawn: the back buffer of the current context as a 24-bit
// bitmap, for screenshots, the viewers and the tests. Main thread only, with
// a current context.

#include <string>

namespace gl {

// Saves the back buffer's lower-left width x height pixels as a 24-bit BMP.
// OpenGL's rows run bottom-up, as a bitmap's do.
bool saveBackBuffer(const std::string& path, int width, int height);

} // namespace gl
