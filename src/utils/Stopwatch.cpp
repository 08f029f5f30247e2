#include "utils/Stopwatch.h"

#include "platform/Clock.h"

namespace {
// Read once, shared by every elapsed-time computation.
const std::int64_t counterFrequency = platform::counterFrequency();
} // namespace

Stopwatch::Stopwatch(bool start) {
    if (start) this->start();
}

void Stopwatch::start() { m_start = platform::counter(); }

std::int64_t Stopwatch::toMs(std::int64_t earlier, std::int64_t later) {
    // Split the multiplication so that long runs cannot overflow.
    const std::int64_t ticks = later - earlier;
    return (ticks / counterFrequency) * 1000 + (ticks % counterFrequency) * 1000 / counterFrequency;
}

std::int64_t Stopwatch::elapsedMs() const { return toMs(m_start, platform::counter()); }

std::int64_t Stopwatch::lap() {
    const std::int64_t now = platform::counter();
    const std::int64_t elapsed = toMs(m_start, now);
    m_start = now;
    return elapsed;
}
