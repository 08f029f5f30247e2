#pragma once
// Translation of the platform's virtual keys into the game's key codes
// (utils/KeyCodes.h). Main thread only.

#include "platform/Window.h"
#include "utils/KeyCodes.h"

namespace keys {

// Key-down translation; keys without one (letters, main-block digits, space,
// punctuation) arrive as characters instead and give `none`.
int translate(platform::VirtualKey key);

} // namespace keys
