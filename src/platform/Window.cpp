/*
 * Wraps one SDL window with its OpenGL context and turns SDL events into the game's
 * platform-neutral events. create() starts the video subsystem once per window, refuses SDL's
 * offscreen and dummy drivers unless SDL_VIDEODRIVER names them, sets the GL attributes and
 * creates the window hidden. createContext() then pins the loaded graphics driver modules and
 * turns off vsync. destroy() deletes the context before the window and gives back the video
 * reference. pollEvent() drains SDL's queue up to the first event the game uses, remembering the
 * last key-down scan code so the following character can carry it.
 */
#include "platform/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <GL/glx.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace platform {

namespace {

// m_window is kept as void*; this casts it back to the SDL type.
SDL_Window* sdl(void* window) { return static_cast<SDL_Window*>(window); }

VirtualKey translateKey(SDL_Keycode key) {
    // Relies on SDL's F1..F12 keycodes and the enum's F1..F12 both being consecutive: SDLK_F5
    // gives F1 plus 4, which is F5.
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<VirtualKey>(static_cast<int>(VirtualKey::F1) + (key - SDLK_F1));
    switch (key) {
    case SDLK_BACKSPACE: return VirtualKey::Backspace;
    case SDLK_TAB: return VirtualKey::Tab;
    case SDLK_RETURN: return VirtualKey::Return;
    case SDLK_KP_ENTER: return VirtualKey::Return;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VirtualKey::Shift;
    case SDLK_LCTRL: case SDLK_RCTRL: return VirtualKey::Control;
    case SDLK_CAPSLOCK: return VirtualKey::CapsLock;
    case SDLK_ESCAPE: return VirtualKey::Escape;
    case SDLK_PAGEUP: return VirtualKey::PageUp;
    case SDLK_PAGEDOWN: return VirtualKey::PageDown;
    case SDLK_END: return VirtualKey::End;
    case SDLK_HOME: return VirtualKey::Home;
    case SDLK_LEFT: return VirtualKey::Left;
    case SDLK_UP: return VirtualKey::Up;
    case SDLK_RIGHT: return VirtualKey::Right;
    case SDLK_DOWN: return VirtualKey::Down;
    case SDLK_INSERT: return VirtualKey::Insert;
    case SDLK_DELETE: return VirtualKey::Delete;
    default: break;
    }
    // Keypad digits count as digits only while Num Lock gives digits.
    if ((SDL_GetModState() & KMOD_NUM) != 0) {
        switch (key) {
        case SDLK_KP_0: return VirtualKey::Keypad0;
        case SDLK_KP_1: return VirtualKey::Keypad1;
        case SDLK_KP_2: return VirtualKey::Keypad2;
        case SDLK_KP_3: return VirtualKey::Keypad3;
        case SDLK_KP_4: return VirtualKey::Keypad4;
        case SDLK_KP_5: return VirtualKey::Keypad5;
        case SDLK_KP_6: return VirtualKey::Keypad6;
        case SDLK_KP_7: return VirtualKey::Keypad7;
        case SDLK_KP_8: return VirtualKey::Keypad8;
        case SDLK_KP_9: return VirtualKey::Keypad9;
        default: break;
        }
    }
    // Keypad digits with Num Lock off, and every unlisted key, become Other.
    return VirtualKey::Other;
}

MouseButton translateButton(Uint8 button) {
    if (button == SDL_BUTTON_MIDDLE) return MouseButton::Middle;
    if (button == SDL_BUTTON_RIGHT) return MouseButton::Right;
    // Only called with left, middle or right, because pollEvent drops other buttons; anything else
    // would map to Left.
    return MouseButton::Left;
}

} // namespace

Window::~Window() { destroy(); }

bool Window::create(const WindowConfig& config) {
    // Each window holds one reference on the video subsystem and gives it
    // back in destroy(), so the last window shuts the subsystem down.
    if (!m_videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            m_error = SDL_GetError();
            return false;
        }
        // With no display SDL falls back to drawing off screen, and the game
        // would run where nobody can see it. Only a driver asked for by name
        // (SDL_VIDEODRIVER) may be one of those.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
            !SDL_getenv("SDL_VIDEODRIVER")) {
            // The refusal undoes this window's start of the video subsystem, and m_videoStarted
            // stays false so destroy() does not quit it a second time.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            const char* display = SDL_getenv("DISPLAY");
            m_error = display && *display
                          ? "the display '" + std::string(display) +
                                "' cannot be opened (is the X server running, and may this user use it?)"
                          : std::string("there is no display to open a window on (DISPLAY is not set); on a machine "
                                        "without a screen run the game on a virtual one: xvfb-run -a quops");
            return false;
        }
        m_videoStarted = true;
    }
    // GL attributes are global in SDL, so they are reset first to keep values from an earlier
    // window out of this request.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, config.glMajor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, config.glMinor);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, config.colorBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, config.colorBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, config.colorBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, config.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, config.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // The window starts hidden and appears only when show() is called.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), config.x, config.y,
                                          config.width, config.height, flags);
    // On failure the video reference stays held, so a later create() reuses it and destroy() still
    // releases it.
    if (!window) {
        m_error = SDL_GetError();
        return false;
    }
    m_window = window;
    // Text input must be on for SDL to deliver the TEXTINPUT events that become Character events.
    SDL_StartTextInput();
    return true;
}

void Window::destroy() {
    deleteContext();
    if (m_window) SDL_DestroyWindow(sdl(m_window));
    m_window = nullptr;
    // Gives back the reference taken by create(); clearing the flag makes a second destroy() quit
    // nothing.
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_videoStarted = false;
}

namespace {

// The OpenGL driver modules (Mesa's dri drivers, gallium and LLVM) keep
// allocations of their own until the process ends. SDL unloads them when its
// video subsystem stops; a leak checker can then no longer name the module,
// and their blocks look like the game's own. Marking the loaded modules
// "never unload" keeps them mapped until exit, as a process without the
// shut-down would have them anyway.
void keepGraphicsDriversLoaded() {
    // dl_iterate_phdr visits every loaded module; the callback returns 0 to keep iterating.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                         std::strstr(name, "libGLX_mesa") || std::strstr(name, "libLLVM"))) {
                // RTLD_NOLOAD only adds a reference to a module already loaded.
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

} // namespace

bool Window::createContext() {
    if (!m_window) return false;
    SDL_ClearError();  // what is reported on failure is this call's own error
    SDL_GLContext context = SDL_GL_CreateContext(sdl(m_window));
    if (!context) {
        m_error = SDL_GetError();
        return false;
    }
    m_context = context;
    keepGraphicsDriversLoaded();
    // Frames are paced by the game loop, not by the display.
    SDL_GL_SetSwapInterval(0);
    return true;
}

bool Window::makeCurrent(bool current) {
    if (!m_window) return false;
    SDL_ClearError();
    const int result = SDL_GL_MakeCurrent(sdl(m_window), current ? static_cast<SDL_GLContext>(m_context) : nullptr);
    if (result != 0) m_error = SDL_GetError();
    return result == 0;
}

void Window::deleteContext() {
    if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_context = nullptr;
}

void Window::swapBuffers() {
    if (m_window) SDL_GL_SwapWindow(sdl(m_window));
}

std::string Window::windowSystemExtensions() const {
    if (!m_window) return {};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // SDL_VERSION must fill info.version before this query, or SDL_GetWindowWMInfo refuses it.
    if (!SDL_GetWindowWMInfo(sdl(m_window), &info)) return {};
#if defined(SDL_VIDEO_DRIVER_X11)
    // Only an X11 window yields a GLX string here; any other window system, or a build without
    // X11, gives an empty string.
    if (info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        const char* text = glXQueryExtensionsString(display, DefaultScreen(display));
        return text ? text : "";
    }
#endif
    return {};
}

void Window::show() {
    if (!m_window) return;
    SDL_ShowWindow(sdl(m_window));
    // Raising after showing brings the new window to the front with focus, where the window
    // manager allows it.
    SDL_RaiseWindow(sdl(m_window));
}

bool Window::pollEvent(Event& event) {
    SDL_Event e;
    // Events the game ignores are consumed by continue, so the loop returns only at the first
    // translated event or when the queue is empty.
    while (SDL_PollEvent(&e)) {
        // Reset on each pass so that no field of an earlier event leaks into this one.
        event = Event{};
        switch (e.type) {
        case SDL_QUIT:
            event.type = Event::Type::Close;
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                event.type = Event::Type::Resize;
                event.width = e.window.data1;
                event.height = e.window.data2;
                return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                event.type = Event::Type::Focus;
                event.active = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                return true;
            case SDL_WINDOWEVENT_CLOSE:
                event.type = Event::Type::Close;
                return true;
            default:
                // Other window events move on to the next queued event; this continue also keeps
                // control from falling into the key-down case.
                continue;
            }
        case SDL_KEYDOWN:
            event.type = Event::Type::KeyDown;
            event.key = translateKey(e.key.keysym.sym);
            event.scanCode = e.key.keysym.scancode;
            // Remembered so that the Character event this press produces can carry the same scan
            // code.
            m_lastKeyScanCode = event.scanCode;
            return true;
        case SDL_KEYUP:
            event.type = Event::Type::KeyUp;
            event.scanCode = e.key.keysym.scancode;
            return true;
        case SDL_TEXTINPUT: {
            // Only single printable ASCII characters reach the game.
            const unsigned char c = static_cast<unsigned char>(e.text.text[0]);
            // For example, typing a gives the text "a" and is kept, while an accented letter
            // arrives as multi-byte UTF-8 and is skipped because its first byte is above 126 or a
            // second byte follows.
            if (c < 32 || c > 126 || e.text.text[1] != '\0') continue;
            event.type = Event::Type::Character;
            event.character = c;
            event.scanCode = m_lastKeyScanCode;
            return true;
        }
        case SDL_MOUSEMOTION:
            event.type = Event::Type::MouseMove;
            event.x = e.motion.x;
            event.y = e.motion.y;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Other buttons are dropped here, so translateButton only sees the three it maps.
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_MIDDLE &&
                e.button.button != SDL_BUTTON_RIGHT)
                continue;
            event.type = e.type == SDL_MOUSEBUTTONDOWN ? Event::Type::ButtonDown : Event::Type::ButtonUp;
            event.button = translateButton(e.button.button);
            event.x = e.button.x;
            event.y = e.button.y;
            return true;
        case SDL_MOUSEWHEEL:
            if (e.wheel.y == 0) continue;  // horizontal scrolling is not used
            event.type = Event::Type::Wheel;
            // A flipped wheel reports inverted values, so the sign is turned back; for example, y
            // = 1 with the flipped flag becomes -1.
            event.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            return true;
        default:
            continue;
        }
    }
    return false;
}

void Window::clientSize(int& width, int& height) const {
    width = height = 0;
    if (m_window) SDL_GetWindowSize(sdl(m_window), &width, &height);
}

void Window::confineCursor(bool confined) {
    if (m_window) SDL_SetWindowGrab(sdl(m_window), confined ? SDL_TRUE : SDL_FALSE);
}

bool Window::setFullscreen(bool on) {
    if (!m_window) return false;
    // Desktop full screen keeps the desktop's resolution instead of changing the display mode.
    if (SDL_SetWindowFullscreen(sdl(m_window), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        m_error = SDL_GetError();
        return false;
    }
    return true;
}

bool Window::isFullscreen() const {
    // The mask also holds SDL's plain full-screen bit, so any full-screen mode counts.
    return m_window && (SDL_GetWindowFlags(sdl(m_window)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::disableScreenSaver() { SDL_DisableScreenSaver(); }

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

// True whenever any context is current on the calling thread, not only this window's.
bool glContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

} // namespace platform
