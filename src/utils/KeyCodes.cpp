/*
 * Turns game key codes into display names. Printable codes share one placeholder, special codes
 * index a name table, and lower-case letters are folded to upper case.
 */
#include "utils/KeyCodes.h"

namespace keys {

namespace {

constexpr const char* specialNames[] = {
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "TAB", "ENTER", "BACKSPACE", "CTRL", "CAPS_LOCK", "SHIFT", "DEL", "INS", "HOME", "END",
    "PG_UP", "PG_DOWN", "LEFT", "RIGHT", "UP", "DOWN", "ESC",
};
// The table needs one name for each code from F1 to ESC. A code added without a name makes this
// fail to compile.
static_assert(sizeof specialNames / sizeof specialNames[0] == ESC + 1);

} // namespace

const char* keyName(int code) {
    if (code >= 32 && code <= 126) return "<CHAR>";
    // The special range 0..28 lies below the printable range 32..126, so the two tests never
    // overlap.
    if (code >= 0 && code <= ESC) return specialNames[code];
    return "<UNKNOWN>";
}

int foldCase(int code) { return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code; }

} // namespace keys
