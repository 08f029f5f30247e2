#pragma once
// A sound device for tests that only notes which voices were played, as
// voice numbers (sound * 3 + instance); opening always succeeds.

#include "platform/SoundDevice.h"

#include <string>
#include <vector>

namespace testsupport {

class VoiceRecorder final : public platform::SoundDevice {
public:
    explicit VoiceRecorder(std::vector<int>& played) : m_played(played) {}
    bool open(int, const std::string&) override { return true; }
    void play(int voice) override { m_played.push_back(voice); }
    void close(int) override {}

private:
    std::vector<int>& m_played;
};

} // namespace testsupport
