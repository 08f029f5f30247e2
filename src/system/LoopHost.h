#pragma once
// What the frame loop asks of the machine it runs on: the next window event,
// the high-resolution counter, a sleep, and presenting a finished frame. The
// game runs on the window, its context and the real clock; tests drive the
// loop with a recording host. Main thread only.

#include "platform/Window.h"

#include <cstdint>

class LoopHost {
public:
    virtual ~LoopHost() = default;
    // The next event, if one is waiting (never blocks).
    virtual bool pollEvent(platform::Event& event) = 0;
    virtual std::int64_t counter() = 0;
    virtual void sleepMs(int milliseconds) = 0;
    // After the game drew a frame: save a requested screenshot, swap buffers.
    virtual void presentFrame(bool screenshotRequested) = 0;
};
