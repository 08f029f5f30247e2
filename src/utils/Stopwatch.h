#pragma once
// Elapsed whole milliseconds from the high-resolution counter.

#include <cstdint>

class Stopwatch {
public:
    explicit Stopwatch(bool start = true);
    virtual ~Stopwatch() = default;

    void start();
    // Milliseconds since the last start, truncated.
    std::int64_t elapsedMs() const;
    // Milliseconds since the last start, then restarts at the current counter.
    std::int64_t lap();
    std::int64_t startValue() const { return m_start; }

    // (later - earlier) counter ticks as whole milliseconds.
    static std::int64_t toMs(std::int64_t earlier, std::int64_t later);

private:
    std::int64_t m_start = 0;
    std::int64_t m_second = 0;
};
