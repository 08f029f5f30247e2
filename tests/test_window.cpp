// The window's translation of the windowing library's events into the game's
// platform events, driven by pushing real events into its queue. This one
// test talks to SDL directly: it plays the part of the player's machine.
#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using platform::Event;
using platform::MouseButton;
using platform::VirtualKey;
using Type = platform::Event::Type;

// Each test owns a hidden 64 x 48 window and pushes SDL events straight into the queue that the
// window's pollEvent reads.
class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        platform::WindowConfig config;
        config.title = "events";
        config.width = 64;
        config.height = 48;
        config.hidden = true;
        ASSERT_TRUE(window.create(config)) << window.errorText();
        // Each test starts from an empty queue, so poll returns only what the test pushed.
        drain();
    }

    // Throws away what the window system queued by itself (exposure, focus).
    void drain() {
        // Pumping first moves pending window-system events into the queue, so the flush removes
        // them as well.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // SDL_PushEvent returns 1 when the event was added; any other value means it was filtered out
    // or failed.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    void pushKey(Uint32 type, SDL_Keycode key, SDL_Scancode scan) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = scan;
        push(e);
    }

    void pushText(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copies at most size - 1 bytes; the last byte stays 0 from e{}, so the text always ends
        // with a terminator.
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        push(e);
    }

    void pushButton(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }

    // x is the sideways amount; it is 0 unless a test asks for horizontal scrolling.
    void pushWheel(int y, Uint32 direction, int x = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = direction;
        push(e);
    }

    // Reads until the window has no more events and returns them in order.
    std::vector<Event> poll() {
        std::vector<Event> events;
        Event e;
        while (window.pollEvent(e)) events.push_back(e);
        return events;
    }

    platform::Window window;
};

TEST_F(WindowEvents, KeysTranslateToTheirOwnVirtualKeysWithTheirScanCodes) {
    const struct {
        SDL_Keycode sym;
        SDL_Scancode scan;
        VirtualKey expected;
    } table[] = {
        {SDLK_LEFT, SDL_SCANCODE_LEFT, VirtualKey::Left},       {SDLK_RIGHT, SDL_SCANCODE_RIGHT, VirtualKey::Right},
        {SDLK_UP, SDL_SCANCODE_UP, VirtualKey::Up},             {SDLK_DOWN, SDL_SCANCODE_DOWN, VirtualKey::Down},
        {SDLK_F1, SDL_SCANCODE_F1, VirtualKey::F1},             {SDLK_F5, SDL_SCANCODE_F5, VirtualKey::F5},
        {SDLK_F12, SDL_SCANCODE_F12, VirtualKey::F12},          {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VirtualKey::Escape},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, VirtualKey::Return}, {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VirtualKey::Return},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VirtualKey::PageUp}, {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VirtualKey::PageDown},
        {SDLK_HOME, SDL_SCANCODE_HOME, VirtualKey::Home},       {SDLK_END, SDL_SCANCODE_END, VirtualKey::End},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VirtualKey::Shift},  {SDLK_LCTRL, SDL_SCANCODE_LCTRL, VirtualKey::Control},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VirtualKey::Backspace},
        {SDLK_a, SDL_SCANCODE_A, VirtualKey::Other},
    };
    // Each row pushes a press and a release and expects exactly two events, so no key may add or
    // lose events.
    for (const auto& row : table) {
        pushKey(SDL_KEYDOWN, row.sym, row.scan);
        pushKey(SDL_KEYUP, row.sym, row.scan);
        const std::vector<Event> events = poll();
        ASSERT_EQ(events.size(), 2u) << SDL_GetKeyName(row.sym);
        EXPECT_EQ(events[0].type, Type::KeyDown);
        // Keypad Enter maps to Return like the main Enter key, right Shift maps to Shift, left
        // Control to Control, and the letter a to Other.
        EXPECT_EQ(events[0].key, row.expected) << SDL_GetKeyName(row.sym);
        // The SDL scan code is passed on unchanged as an int.
        EXPECT_EQ(events[0].scanCode, static_cast<int>(row.scan));
        EXPECT_EQ(events[1].type, Type::KeyUp);
        EXPECT_EQ(events[1].scanCode, static_cast<int>(row.scan));
    }
}

// Printable text arrives as a Character tied to the scan code of the key
// press that made it; anything but one printable ASCII character is dropped.
TEST_F(WindowEvents, TextInputBecomesCharactersOfTheLastKeyPress) {
    pushKey(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q);
    pushText("Q");
    pushText("\xc3\xa9");  // one non-ASCII character
    pushText("ab");        // composed text of two characters
    pushText("~");
    const std::vector<Event> events = poll();
    // Five pushes give three events: the key-down, 'Q' and '~'; the two-byte character and the
    // two-letter text give nothing.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].type, Type::Character);
    EXPECT_EQ(events[1].character, 'Q');
    EXPECT_EQ(events[1].scanCode, static_cast<int>(SDL_SCANCODE_Q));
    EXPECT_EQ(events[2].type, Type::Character);
    EXPECT_EQ(events[2].character, '~');
}

TEST_F(WindowEvents, ButtonsKeepTheirIdentityAndPosition) {
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 3, 4);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 6);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 7, 8);  // extra buttons are not used
    // The release reports where it happened, 9,10, not where the press was.
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 9, 10);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 33;
    motion.motion.y = 44;
    push(motion);
    const std::vector<Event> events = poll();
    // Six pushes give five events, because the X1 press gives nothing.
    ASSERT_EQ(events.size(), 5u);
    const struct {
        Type type;
        MouseButton button;
        int x, y;
    } expected[] = {{Type::ButtonDown, MouseButton::Left, 1, 2},
                    {Type::ButtonDown, MouseButton::Middle, 3, 4},
                    {Type::ButtonDown, MouseButton::Right, 5, 6},
                    {Type::ButtonUp, MouseButton::Right, 9, 10}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].button, expected[i].button) << i;
        EXPECT_EQ(events[i].x, expected[i].x) << i;
        EXPECT_EQ(events[i].y, expected[i].y) << i;
    }
    // A motion event carries the pointer position in x and y.
    EXPECT_EQ(events[4].type, Type::MouseMove);
    EXPECT_EQ(events[4].x, 33);
    EXPECT_EQ(events[4].y, 44);
}

// Up is positive; a "flipped" (natural scrolling) report is turned back;
// horizontal scrolling is dropped.
TEST_F(WindowEvents, WheelDirectionIsUpPositive) {
    pushWheel(1, SDL_MOUSEWHEEL_NORMAL);
    pushWheel(-2, SDL_MOUSEWHEEL_NORMAL);
    pushWheel(1, SDL_MOUSEWHEEL_FLIPPED);
    pushWheel(0, SDL_MOUSEWHEEL_NORMAL, 3);
    const std::vector<Event> events = poll();
    // The push with y 0 and x 3 gives no event, and the flipped report of 1 arrives as -1.
    ASSERT_EQ(events.size(), 3u);
    for (const Event& e : events) EXPECT_EQ(e.type, Type::Wheel);
    EXPECT_EQ(events[0].wheel, 1);
    EXPECT_EQ(events[1].wheel, -2);
    EXPECT_EQ(events[2].wheel, -1);
}

TEST_F(WindowEvents, WindowEventsBecomeResizeFocusAndClose) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 320;
    // A height of 0 is passed through unchanged, as in the system test's 640 x 0 resize.
    e.window.data2 = 0;
    push(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    e.window.event = SDL_WINDOWEVENT_MOVED;  // not used
    push(e);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    push(e);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    const std::vector<Event> events = poll();
    // Five pushes give four events: MOVED is dropped, and both the window's CLOSE and SDL_QUIT
    // become Close.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, Type::Resize);
    EXPECT_EQ(events[0].width, 320);
    EXPECT_EQ(events[0].height, 0);
    EXPECT_EQ(events[1].type, Type::Focus);
    EXPECT_FALSE(events[1].active);
    EXPECT_EQ(events[2].type, Type::Close);
    EXPECT_EQ(events[3].type, Type::Close);
}

} // namespace
