/*
 * Opens each of the eight effect files on three device voices and plays them in turn. The device
 * is either passed in or made by load on first use. load must run before play: muted starts true
 * and only load clears it. The destructor closes the voices only after load has set opened, and
 * only while a device exists.
 */
#include "assets/Sound.h"

#include "utils/Logger.h"

#include <string>
#include <utility>

static const Logger log("sound");

namespace {

constexpr const char* soundFiles[cSound::soundCount] = {
    "sounds/ctsm.wav",    "sounds/roger.wav",   "sounds/clear.wav",   "sounds/laught.wav",
    "sounds/pistol1.wav", "sounds/pistol2.wav", "sounds/pistol3.wav", "sounds/explode.wav",
};

// Voices are numbered sound-major, so sound 2, instance 1 is voice 2*3+1 = 7.
int voiceOf(int sound, int instance) { return sound * cSound::instanceCount + instance; }

} // namespace

cSound::cSound(std::unique_ptr<platform::SoundDevice> soundDevice) : device(std::move(soundDevice)) {}

cSound::~cSound() {
    if (!opened || !device) return;
    for (int s = 0; s < soundCount; ++s)
        for (int i = 0; i < instanceCount; ++i) device->close(voiceOf(s, i));
}

void cSound::load() {
    if (!enabled) return;
    if (!device) device = platform::createMixerSoundDevice();
    muted = false;
    std::string lastError;
    for (int s = 0; s < soundCount; ++s) {
        fileName[s] = soundFiles[s];
        nextInstance[s] = 0;
        bool ok = true;
        // ok stands on the right so that every instance is still opened after one fails.
        for (int i = 0; i < instanceCount; ++i) ok = device->open(voiceOf(s, i), fileName[s]) && ok;
        // The reason comes first, so that it does not split the sound's own line;
        // a reason that repeats (no audio output at all) is told once.
        if (!ok) {
            const std::string error = device->errorText();
            if (!error.empty() && error != lastError) log.error("%s\n", error.c_str());
            lastError = error;
        }
        log.debug("Loading sound \"%s\" .. ", fileName[s]);
        log.debugRaw("%s\n", ok ? "OK" : "FAILED");
    }
    opened = true;
}

void cSound::play(int sound) {
    if (!enabled || muted || !device) return;
    if (sound < 0 || sound >= soundCount) return;
    device->play(voiceOf(sound, nextInstance[sound]));
    // Cycles 0, 1, 2, 0, so the fourth play of one sound reuses its first voice.
    nextInstance[sound] = (nextInstance[sound] + 1) % instanceCount;
}
