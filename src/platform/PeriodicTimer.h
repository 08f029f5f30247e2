#pragma once
// A periodic timer whose callback runs on the timer's own thread. The owner
// starts and stops it from the main thread; stop() (and the destructor) wait
// for a tick in progress to finish, so once stop() returns the callback never
// runs again and whatever it touches may be destroyed. The callback must only
// touch atomic state.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class PeriodicTimer {
public:
    using Callback = std::function<void()>;

    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts ticking every periodMs (a running timer is stopped first).
    // Returns false when the thread cannot be started or the period is 0.
    bool start(std::uint32_t periodMs, Callback callback);
    void stop();
    bool running() const { return m_thread.joinable(); }

private:
    void run(std::uint32_t periodMs);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    Callback m_callback;
};

} // namespace platform
