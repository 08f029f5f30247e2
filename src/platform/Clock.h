#pragma once
// Time services: a monotonic high-resolution counter and sleeping, callable
// from any thread. The periodic timer is platform/PeriodicTimer.h.

#include <cstdint>

namespace platform {

std::int64_t counter();
std::int64_t counterFrequency();
void sleepMs(int milliseconds);

// Smallest and largest period the periodic timer supports, in ms.
bool timerCapabilities(std::uint32_t& minPeriod, std::uint32_t& maxPeriod);

} // namespace platform
