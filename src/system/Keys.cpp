#include "system/Keys.h"

namespace keys {

namespace {

constexpr const char* specialNames[] = {
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "TAB", "ENTER", "BACKSPACE", "CTRL", "CAPS_LOCK", "SHIFT", "DEL", "INS", "HOME", "END",
    "PG_UP", "PG_DOWN", "LEFT", "RIGHT", "UP", "DOWN", "ESC",
};
static_assert(sizeof specialNames / sizeof specialNames[0] == ESC + 1);

} // namespace

int translate(platform::VirtualKey key) {
    using platform::VirtualKey;
    const int k = static_cast<int>(key);
    if (key >= VirtualKey::Keypad0 && key <= VirtualKey::Keypad9) return '0' + (k - static_cast<int>(VirtualKey::Keypad0));
    if (key >= VirtualKey::F1 && key <= VirtualKey::F12) return F1 + (k - static_cast<int>(VirtualKey::F1));
    switch (key) {
    case VirtualKey::Backspace: return BACKSPACE;
    case VirtualKey::Tab: return TAB;
    case VirtualKey::Return: return ENTER;
    case VirtualKey::Shift: return SHIFT;
    case VirtualKey::Control: return CTRL;
    case VirtualKey::CapsLock: return CAPS_LOCK;
    case VirtualKey::Escape: return ESC;
    case VirtualKey::PageUp: return PG_UP;
    case VirtualKey::PageDown: return PG_DOWN;
    case VirtualKey::End: return END;
    case VirtualKey::Home: return HOME;
    case VirtualKey::Left: return LEFT;
    case VirtualKey::Up: return UP;
    case VirtualKey::Right: return RIGHT;
    case VirtualKey::Down: return DOWN;
    case VirtualKey::Insert: return INS;
    case VirtualKey::Delete: return DEL;
    default: return none;
    }
}

const char* keyName(int code) {
    if (code >= 32 && code <= 126) return "<CHAR>";
    if (code >= 0 && code <= ESC) return specialNames[code];
    return "<UNKNOWN>";
}

int foldCase(int code) { return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code; }

} // namespace keys
