#include "platform/Clock.h"

#include <SDL.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

struct TimerSlot {
    TimerCallback callback;
    void* user;
};

bool ensureTimerSubsystem() {
    if (SDL_WasInit(SDL_INIT_TIMER)) return true;
    return SDL_InitSubSystem(SDL_INIT_TIMER) == 0;
}

Uint32 onTick(Uint32 interval, void* param) {
    const auto* slot = static_cast<const TimerSlot*>(param);
    slot->callback(slot->user);
    return interval;
}

} // namespace

std::int64_t counter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t counterFrequency() { return 1000000000; }

void sleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool timerCapabilities(std::uint32_t& minPeriod, std::uint32_t& maxPeriod) {
    if (!ensureTimerSubsystem()) return false;
    minPeriod = 1;
    maxPeriod = 1000000;
    return true;
}

std::uint32_t startPeriodicTimer(std::uint32_t periodMs, TimerCallback callback, void* user) {
    if (!callback || periodMs == 0 || !ensureTimerSubsystem()) return 0;
    // Slots live as long as the process: a timer is started only a few times
    // per run, and a tick may still be in flight when its timer stops.
    static std::mutex slotsMutex;
    static std::vector<std::unique_ptr<TimerSlot>> slots;
    TimerSlot* slot;
    {
        const std::lock_guard<std::mutex> lock(slotsMutex);
        slots.push_back(std::make_unique<TimerSlot>(TimerSlot{callback, user}));
        slot = slots.back().get();
    }
    return static_cast<std::uint32_t>(SDL_AddTimer(periodMs, onTick, slot));
}

void stopPeriodicTimer(std::uint32_t id) {
    if (id != 0) SDL_RemoveTimer(static_cast<SDL_TimerID>(id));
}

} // namespace platform
