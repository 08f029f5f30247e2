#pragma once
// Sound voices: wave files opened onto numbered voices (0 and up) and played
// from their beginning, a voice restarting if it still plays. The game uses
// the mixer-backed device; tests use a recording one. Main thread only; the
// mixer plays on its own thread.
//
// The mixer device opens the audio output on the first open(). When that
// fails (no audio device, as on build machines) it does not try again: every
// open() then returns false at once and play() does nothing, so the game runs
// on silent. errorText() says why the last open() failed.

#include <memory>
#include <string>

namespace platform {

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Opens `file` as voice `voice`, replacing what the voice held; false on
    // failure (no audio device, bad file).
    virtual bool open(int voice, const std::string& file) = 0;
    // Plays that voice from its beginning; nothing when it is not open.
    virtual void play(int voice) = 0;
    // Stops and releases the voice; nothing when it is not open.
    virtual void close(int voice) = 0;
    // Reason of the last failed open(), empty when there is none to tell.
    virtual std::string errorText() const { return {}; }
};

// The mixer-backed device; its audio output is opened on first use.
std::unique_ptr<SoundDevice> createMixerSoundDevice();

} // namespace platform
