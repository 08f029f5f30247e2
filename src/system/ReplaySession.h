#pragma once
// Recording and replaying input in the frame loop. While recording, every
// window event the system module handles is written to the replay file with
// the number of frames completed before it, as it happens (a run that ends
// abnormally leaves a file without its end line, which is refused as
// truncated). While playing, live input is ignored except the close request;
// before each frame the recorded events of that frame go through the same
// System::handleEvent the window's events take, and the run ends after the
// recorded number of frames. The file format is described in Replay.h.
// Main thread only.

#include "platform/Window.h"
#include "system/Replay.h"

#include <cstddef>
#include <fstream>
#include <string>

class System;

class ReplaySession {
public:
    ReplaySession() = default;
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Creates FILE and writes the header from `settings` (its events are
    // ignored). False with a one-line reason when the file cannot be written.
    bool startRecording(const std::string& path, const Replay& settings, std::string& error);
    // Reads and checks FILE. False with "replay FILE line N: reason".
    bool startPlaying(const std::string& path, std::string& error);

    bool recording() const { return m_mode == Mode::Recording; }
    bool playing() const { return m_mode == Mode::Playing; }
    const Replay& replay() const { return m_replay; }

    // Logs what the session does; call once the log is open.
    void logStart() const;
    // Whether a live event from the window is handled: all of them unless playing.
    bool acceptsLive(const platform::Event& event) const;
    // Recording: writes one event handled after `frame` frames.
    void record(int frame, const platform::Event& event);
    // Playing: hands the system every event recorded after `frame` frames,
    // stopping early once the system asks to quit.
    void feed(int frame, System& system);
    // Playing: the recorded run had ended after this many frames.
    bool finished(int frame) const { return playing() && frame >= m_replay.endFrame; }
    // The run ended after `frames` frames: recording writes the end line and
    // closes the file; both log a summary.
    void finish(int frames);

private:
    enum class Mode { Off, Recording, Playing };
    bool write(const std::string& text);

    Mode m_mode = Mode::Off;
    Replay m_replay;
    std::string m_path;
    std::ofstream m_file;
    std::size_t m_next = 0;  // playing: the next entry to feed
    int m_count = 0;         // events recorded or fed
};
