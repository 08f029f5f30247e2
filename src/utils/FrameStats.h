#pragma once
// Timing of a run's frames: each frame's update, render (with the buffer
// swap) and whole time, and what it sent to OpenGL; summarised at the end
// as average, median, 95th percentile and slowest. It keeps the last
// `capacity` frames (allocated once), so a long session costs no memory per
// frame. Main thread only.

#include <string>
#include <vector>

class FrameStats {
public:
    struct Frame {
        double updateMs = 0.0;
        double renderMs = 0.0;
        double totalMs = 0.0;
        long drawCalls = 0;
        long triangles = 0;
    };

    // A minute of frames at 60 a second.
    static constexpr std::size_t defaultCapacity = 3600;

    explicit FrameStats(std::size_t capacity = defaultCapacity);

    // Records a frame; past the capacity it replaces the oldest one.
    void add(const Frame& frame);
    // Frames recorded in all, and those the statistics are taken over.
    long total() const { return total_; }
    std::size_t count() const { return frames_.size(); }

    // The p-th percentile (0 < p <= 100) of a field by the nearest-rank rule:
    // the smallest value with at least p percent of the frames at or below it.
    // 0 without frames.
    double percentile(double Frame::*field, double p) const;
    long percentile(long Frame::*field, double p) const;
    double average(double Frame::*field) const;
    double slowest() const { return percentile(&Frame::totalMs, 100.0); }

    // "N frames, X ms average, Y ms slowest, M ms median, P ms 95th percentile;
    // update U ms, render R ms (medians); D draw calls, T triangles per frame (medians)".
    std::string summary() const;

private:
    std::size_t capacity_;
    std::size_t next_ = 0;
    long total_ = 0;
    std::vector<Frame> frames_;
};
