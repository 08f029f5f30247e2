#pragma once
// The game's eight sound effects, each playable on three voices in turn so
// that one effect can overlap itself. The master switch is off unless the
// player asks for sound; with it off nothing is opened and nothing plays.

#include "platform/SoundDevice.h"

#include <memory>

class cSound {
public:
    static constexpr int soundCount = 8;
    static constexpr int instanceCount = 3;

    // Without a device the mixer-backed one is made when sound is loaded.
    explicit cSound(std::unique_ptr<platform::SoundDevice> device = nullptr);
    ~cSound();
    cSound(const cSound&) = delete;
    cSound& operator=(const cSound&) = delete;

    void setEnabled(bool on) { enabled = on; }
    void load();
    void play(int sound);

    int nextInstance[soundCount] = {};
    const char* fileName[soundCount] = {};
    bool muted = true;
    bool opened = false;
    bool enabled = false;

private:
    std::unique_ptr<platform::SoundDevice> device;
};
