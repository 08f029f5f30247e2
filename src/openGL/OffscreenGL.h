#pragma once
// OpenGL without the game around it, for the viewers, the benchmarks and the
// tests: a hidden window with the game's context request and the run-time
// entry points loaded (assets/BackBuffer.h saves what was drawn). Main thread only.

#include <string>

namespace platform {
class Window;
}

namespace gl {

// Creates `window` hidden, with a current context, and loads the entry
// points. False with the reason in `error`.
bool openHiddenWindow(platform::Window& window, const char* title, int width, int height, std::string& error);

} // namespace gl
