/*
 * Maps platform virtual keys to game key codes: keypad digits and F-keys by offset within their
 * ranges, a fixed list through the switch, anything else to none.
 */
#include "system/Keys.h"

namespace keys {

int translate(platform::VirtualKey key) {
    using platform::VirtualKey;
    const int k = static_cast<int>(key);
    // Both ranges rely on consecutive enumerators: Keypad7 gives '0' + 7, the character '7', and
    // F3 gives F1 + 2.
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

} // namespace keys
