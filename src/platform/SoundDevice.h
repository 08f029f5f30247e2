#pragma once
// Sound voices: wave files opened onto numbered voices and played from their
// beginning, each voice restarting if it still plays. The game uses the
// mixer-backed device; tests use a recording one. Main thread only; the mixer
// plays on its own thread.

#include <memory>
#include <string>

namespace platform {

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Opens `file` as voice `voice`; false on failure (no audio device, bad file).
    virtual bool open(int voice, const std::string& file) = 0;
    // Plays that voice from its beginning; nothing when it is not open.
    virtual void play(int voice) = 0;
    virtual void close(int voice) = 0;
};

// The mixer-backed device; its audio output is opened on first use.
std::unique_ptr<SoundDevice> createMixerSoundDevice();

} // namespace platform
