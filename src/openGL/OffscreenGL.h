#pragma once
// OpenGL without the game around it, for the viewers, the benchmarks and the
// tests: a hidden window with the game's context request and the run-time
// entry points loaded, and the back buffer saved as a bitmap. Main thread only.

#include <string>

namespace platform {
class Window;
}

namespace gl {

// Creates `window` hidden, with a current context, and loads the entry
// points. False with the reason in `error`.
bool openHiddenWindow(platform::Window& window, const char* title, int width, int height, std::string& error);

// Saves the back buffer's lower-left width x height pixels as a 24-bit BMP.
// OpenGL's rows run bottom-up, as a bitmap's do.
bool saveBackBuffer(const std::string& path, int width, int height);

} // namespace gl
