/*
 * Implements the time services with the C++ standard library. The counter is steady_clock in
 * nanoseconds, so its frequency is fixed, and the timer range is constant rather than queried.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
constexpr std::uint32_t shortestPeriodMs = 1;
constexpr std::uint32_t longestPeriodMs = 1000000;
} // namespace

std::int64_t counter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Matches counter's nanoseconds: the elapsed seconds are (b - a) / counterFrequency().
std::int64_t counterFrequency() { return 1000000000; }

void sleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool timerCapabilities(std::uint32_t& minPeriod, std::uint32_t& maxPeriod) {
    minPeriod = shortestPeriodMs;
    maxPeriod = longestPeriodMs;
    // This always succeeds.
    return true;
}

} // namespace platform
