#pragma once
// The game's own key codes: printable characters 32..126 as themselves
// (letters folded to upper case before they reach the game), and 29 special
// keys as 0..28; key names and the table of held keys. The translation from
// the platform's keys lives with the system layer (system/Keys.h).

#include <cstdint>

namespace keys {

enum Code : int {
    F1 = 0, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    TAB = 12,
    ENTER = 13,
    BACKSPACE = 14,
    CTRL = 15,
    CAPS_LOCK = 16,
    SHIFT = 17,
    DEL = 18,
    INS = 19,
    HOME = 20,
    END = 21,
    PG_UP = 22,
    PG_DOWN = 23,
    LEFT = 24,
    RIGHT = 25,
    UP = 26,
    DOWN = 27,
    ESC = 28,
};

constexpr int none = -1;

// "<CHAR>" for 32..126, the special key's name for 0..28, else "<UNKNOWN>".
const char* keyName(int code);

// 'a'..'z' -> 'A'..'Z'; everything else unchanged.
int foldCase(int code);

} // namespace keys

// Which keys are held: one byte per key code 0..255; other codes are never stored.
class KeyState {
public:
    void markDown(int code) { set(code, 1); }
    void markUp(int code) { set(code, 0); }
    bool isDown(int code) const { return code >= 0 && code < 256 && keys[code] != 0; }
    const std::uint8_t* table() const { return keys; }

private:
    void set(int code, std::uint8_t value) {
        if (code >= 0 && code < 256) keys[code] = value;
    }
    std::uint8_t keys[256] = {};
};
