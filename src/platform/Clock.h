#pragma once
// Time services: a monotonic high-resolution counter, sleeping, and a
// periodic timer whose callback runs on its own thread. The counter and
// sleep may be called from any thread; start and stop of the periodic timer
// from the main thread only.

#include <cstdint>

namespace platform {

std::int64_t counter();
std::int64_t counterFrequency();
void sleepMs(int milliseconds);

// Smallest and largest period the periodic timer supports, in ms.
bool timerCapabilities(std::uint32_t& minPeriod, std::uint32_t& maxPeriod);

using TimerCallback = void (*)(void* user);

// Starts a periodic timer; returns its id, 0 on failure. The callback runs on
// the timer's own thread and must only touch atomic state.
std::uint32_t startPeriodicTimer(std::uint32_t periodMs, TimerCallback callback, void* user);
void stopPeriodicTimer(std::uint32_t id);

} // namespace platform
