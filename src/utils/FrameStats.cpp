/*
 * Keeps the most recent frames in a fixed ring and computes each statistic from a fresh copy of
 * one field across the stored frames. add fills the vector up to capacity, then overwrites the
 * oldest slot, which next_ tracks. The ring's order is never needed, because every statistic
 * either sorts its copy or sums it. summary combines these figures into one line and notes when
 * older frames have been dropped.
 */
#include "utils/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

template <class T>
T nearestRank(std::vector<T> values, double p) {
    if (values.empty()) return T{};
    std::sort(values.begin(), values.end());
    // Worked example with 10 values: p=95 gives rank ceil(9.5)=10, so index 9, the largest. p=50
    // gives rank 5, so index 4. A rank at or below 0 takes index 0, and a rank above the size is
    // clamped to the last value.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
    const std::size_t index = rank < 1.0 ? 0 : std::min(values.size(), static_cast<std::size_t>(rank)) - 1;
    return values[index];
}

} // namespace

// A capacity of 0 is raised to 1, because add takes the index modulo capacity_.
FrameStats::FrameStats(std::size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) { frames_.reserve(capacity_); }

void FrameStats::add(const Frame& frame) {
    ++total_;
    if (frames_.size() < capacity_) {
        frames_.push_back(frame);
        return;
    }
    // Once the ring is full, next_ points at the oldest frame. With capacity 3 holding A, B, C,
    // frame D replaces A at slot 0 and next_ becomes 1.
    frames_[next_] = frame;
    next_ = (next_ + 1) % capacity_;
}

double FrameStats::percentile(double Frame::*field, double p) const {
    std::vector<double> values;
    values.reserve(frames_.size());
    for (const Frame& f : frames_) values.push_back(f.*field);
    return nearestRank(std::move(values), p);
}

long FrameStats::percentile(long Frame::*field, double p) const {
    std::vector<long> values;
    values.reserve(frames_.size());
    for (const Frame& f : frames_) values.push_back(f.*field);
    return nearestRank(std::move(values), p);
}

double FrameStats::average(double Frame::*field) const {
    if (frames_.empty()) return 0.0;
    double sum = 0.0;
    for (const Frame& f : frames_) sum += f.*field;
    return sum / static_cast<double>(frames_.size());
}

std::string FrameStats::summary() const {
    char text[400];
    int n = std::snprintf(text, sizeof text,
                  "%ld frames, %.2f ms average, %.2f ms slowest, %.2f ms median, %.2f ms 95th percentile; "
                  "update %.2f ms, render %.2f ms (medians); %ld draw calls, %ld triangles per frame (medians)",
                  total_, average(&Frame::totalMs), slowest(),
                  percentile(&Frame::totalMs, 50.0), percentile(&Frame::totalMs, 95.0),
                  percentile(&Frame::updateMs, 50.0), percentile(&Frame::renderMs, 50.0),
                  percentile(&Frame::drawCalls, 50.0), percentile(&Frame::triangles, 50.0));
    // The suffix is added only when frames have been dropped, and only when the first part fit in
    // the buffer. Otherwise text + n would point outside it.
    if (n > 0 && static_cast<long>(frames_.size()) < total_ && static_cast<std::size_t>(n) < sizeof text)
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " over the last %d frames",
                      static_cast<int>(frames_.size()));
    return text;
}
