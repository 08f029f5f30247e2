/*
 * Runs a callback on a worker thread each period; stop() sets the stopping flag under the mutex,
 * wakes the worker and joins it before dropping the callback.
 */
#include "platform/PeriodicTimer.h"

#include <chrono>
#include <system_error>

namespace platform {

PeriodicTimer::~PeriodicTimer() { stop(); }

bool PeriodicTimer::start(std::uint32_t periodMs, Callback callback) {
    stop();
    if (periodMs == 0 || !callback) return false;
    m_callback = std::move(callback);
    m_stopping = false;
    try {
        m_thread = std::thread(&PeriodicTimer::run, this, periodMs);
    } catch (const std::system_error&) {
        m_callback = nullptr;
        return false;
    }
    return true;
}

void PeriodicTimer::stop() {
    if (!m_thread.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_callback = nullptr;
}

void PeriodicTimer::run(std::uint32_t periodMs) {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs);
    auto next = Clock::now() + period;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Returns true only when woken with m_stopping set; a timeout with the flag clear means
        // the tick is due.
        if (m_wake.wait_until(lock, next, [this] { return m_stopping; })) return;
        // Runs with the mutex held, so stop() waits on the lock until this tick ends.
        m_callback();
        next += period;
        // After a stall, tick once and carry on from now rather than catching up.
        const auto now = Clock::now();
        if (next < now) next = now + period;
    }
}

} // namespace platform
