#pragma once
// The one application window with its OpenGL context, and the events it
// delivers. The system module creates it, drains its events once per pass of
// the frame loop and swaps its buffers after every frame. Main thread only.
//
// Events are delivered in the order the player caused them. A key press gives
// KeyDown with the platform-neutral virtual key and the physical scan code;
// a printable character (32..126) that the press produced follows as
// Character, tied to the scan code of that press. Auto-repeat repeats both.

#include <cstdint>
#include <string>

namespace platform {

enum class VirtualKey {
    Other,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Backspace, Tab, Return, Shift, Control, CapsLock, Escape,
    PageUp, PageDown, End, Home, Left, Up, Right, Down, Insert, Delete,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
};

enum class MouseButton { Left, Middle, Right };

struct Event {
    enum class Type {
        KeyDown,     // key, scanCode
        KeyUp,       // scanCode
        Character,   // character, scanCode
        MouseMove,   // x, y
        ButtonDown,  // button, x, y
        ButtonUp,    // button, x, y
        Wheel,       // wheel (signed vertical delta)
        Resize,      // width, height (client area)
        Close,       // the player closed the window
        Focus,       // active
    };
    Type type = Type::Close;
    VirtualKey key = VirtualKey::Other;
    int scanCode = 0;
    int character = 0;
    int x = 0, y = 0;
    MouseButton button = MouseButton::Left;
    int wheel = 0;
    int width = 0, height = 0;
    bool active = false;
};

// Scan codes are below this bound.
constexpr int scanCodeCount = 512;

struct WindowConfig {
    std::string title;
    int x = 0, y = 0;
    int width = 800, height = 600;
    bool resizable = true;
    bool hidden = false;
    bool fullscreen = false;  // the whole desktop, at its own resolution
    // Framebuffer and context request.
    int glMajor = 2, glMinor = 0;
    int colorBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window (not yet showing it unless config.hidden is false
    // and show() is called). False with errorText() on failure.
    bool create(const WindowConfig& config);
    void destroy();
    bool isOpen() const { return m_window != nullptr; }

    // OpenGL context on this window, current on the calling thread.
    bool createContext();
    bool makeCurrent(bool current);
    void deleteContext();
    bool hasContext() const { return m_context != nullptr; }
    void swapBuffers();
    // The extension string of the window system's GL binding (GLX or EGL).
    std::string windowSystemExtensions() const;

    void show();
    bool pollEvent(Event& event);
    void clientSize(int& width, int& height) const;
    void confineCursor(bool confined);
    // Full screen at the desktop's resolution, or back to the window; the new
    // size arrives as a Resize event. False with errorText() when refused.
    bool setFullscreen(bool on);
    bool isFullscreen() const;
    void disableScreenSaver();

    const std::string& errorText() const { return m_error; }

private:
    void* m_window = nullptr;   // SDL_Window
    void* m_context = nullptr;  // SDL_GLContext
    int m_lastKeyScanCode = 0;
    bool m_videoStarted = false;
    std::string m_error;
};

// Entry points of the current OpenGL context, by name; null when missing.
void* glProcAddress(const char* name);
// Whether an OpenGL context is current on the calling thread.
bool glContextCurrent();

} // namespace platform
