/*
 * Tests cSound against a recording device and then against the real mixer device. The recording
 * device appends each open, play and close to a shared DeviceRecord as text, so tests can compare
 * exact command lists. It can also fail chosen voices, or every voice. The tests cover loading
 * three voices per sound (24 voices in all), rotating plays through them, ignoring bad sound
 * numbers, the disabled mode, closing on destruction, and failure logging. The mixer device runs
 * under SDL drivers picked through SDL_AUDIODRIVER: one that does not exist, and the silent dummy
 * driver.
 */
#include "assets/Sound.h"
#include "platform/SoundDevice.h"
#include "support/TestUtil.h"
#include "utils/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testsupport::LogCapture;
using testsupport::TempDir;
using Commands = std::vector<std::string>;

namespace {

// Records every command as text; opens of the voices in `failing` fail.
struct DeviceRecord {
    // Every command the device receives, in order, such as "open 3 sounds/roger.wav".
    Commands commands;
    // Voice numbers whose open fails.
    std::set<int> failing;
    // Makes every open fail, and switches errorText to the no-output message.
    bool failAll = false;
};

class RecordingDevice final : public platform::SoundDevice {
public:
    explicit RecordingDevice(DeviceRecord& record) : m_record(record) {}
    bool open(int voice, const std::string& file) override {
        m_record.commands.push_back("open " + std::to_string(voice) + " " + file);
        // An open is recorded even when it fails, so open counts include failed voices.
        return !m_record.failAll && m_record.failing.count(voice) == 0;
    }
    void play(int voice) override { m_record.commands.push_back("play " + std::to_string(voice)); }
    void close(int voice) override { m_record.commands.push_back("close " + std::to_string(voice)); }
    std::string errorText() const override { return m_record.failAll ? "no audio output here" : "bad file"; }

private:
    // A reference, so the DeviceRecord must outlive the device and the cSound that owns it.
    DeviceRecord& m_record;
};

// cSound takes ownership of the device. setEnabled is called before load, since a disabled module
// opens nothing.
std::unique_ptr<cSound> makeSound(DeviceRecord& record, bool enabled) {
    auto sound = std::make_unique<cSound>(std::make_unique<RecordingDevice>(record));
    sound->setEnabled(enabled);
    return sound;
}

// The index is the sound number, and sound s owns voices 3s to 3s + 2.
const char* const files[8] = {"sounds/ctsm.wav",    "sounds/roger.wav",   "sounds/clear.wav",
                              "sounds/laught.wav",  "sounds/pistol1.wav", "sounds/pistol2.wav",
                              "sounds/pistol3.wav", "sounds/explode.wav"};

Commands onlyStarting(const Commands& all, const std::string& prefix) {
    Commands out;
    for (const std::string& c : all)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

} // namespace

TEST(Sound, LoadOpensThreeVoicesPerSoundAndLogsEachSound) {
    DeviceRecord record;
    auto sound = makeSound(record, true);
    LogCapture logs;
    sound->load();

    Commands expected;
    std::string expectedLog;
    for (int s = 0; s < 8; ++s) {
        // Voice s * 3 + i; for example, sound 7 gets voices 21, 22 and 23.
        for (int i = 0; i < 3; ++i) expected.push_back("open " + std::to_string(s * 3 + i) + " " + files[s]);
        expectedLog += std::string("DEBUG : sound : Loading sound \"") + files[s] + "\" .. OK\n";
    }
    EXPECT_EQ(record.commands, expected);
    EXPECT_EQ(logs.text(), expectedLog);
    EXPECT_TRUE(sound->opened);
    EXPECT_FALSE(sound->muted);
    EXPECT_STREQ(sound->fileName[7], "sounds/explode.wav");
}

TEST(Sound, EachSoundRotatesThroughItsThreeVoices) {
    DeviceRecord record;
    auto sound = makeSound(record, true);
    sound->load();
    record.commands.clear();

    // Sound 4 owns voices 12 to 14: four plays give 12, 13, 14, 12. Sound 7 then plays 21, and
    // sound 4 goes on to 13, so each sound keeps its own rotation.
    for (int n = 0; n < 4; ++n) sound->play(4);
    sound->play(7);
    sound->play(4);
    EXPECT_EQ(record.commands, (Commands{"play 12", "play 13", "play 14", "play 12", "play 21", "play 13"}));
}

TEST(Sound, NumbersOutsideTheTableAreIgnored) {
    DeviceRecord record;
    auto sound = makeSound(record, true);
    sound->load();
    record.commands.clear();

    // 8 and 24 are just past the last sound and the last voice. The extremes of int guard against
    // overflow when the voice number is computed.
    for (const int bad : {-1, 8, 24, -2147483647 - 1, 2147483647}) sound->play(bad);
    EXPECT_TRUE(record.commands.empty());
    sound->play(0);
    EXPECT_EQ(record.commands, (Commands{"play 0"})) << "ignored requests must not move any rotation";
}

TEST(Sound, DisabledModuleOpensPlaysAndClosesNothing) {
    DeviceRecord record;
    {
        auto sound = makeSound(record, false);
        LogCapture logs;
        sound->load();
        sound->play(1);
        EXPECT_TRUE(logs.lines().empty());
        EXPECT_FALSE(sound->opened);
    }
    EXPECT_TRUE(record.commands.empty());
}

TEST(Sound, PlayBeforeLoadSendsNothing) {
    DeviceRecord record;
    auto sound = makeSound(record, true);
    sound->play(1);
    EXPECT_TRUE(record.commands.empty());
}

TEST(Sound, DestroyClosesAllVoicesOnlyAfterALoad) {
    DeviceRecord record;
    // reset destroys the cSound at once, before any load.
    makeSound(record, true).reset();
    EXPECT_TRUE(record.commands.empty()) << "never loaded: nothing to close";

    // The temporary cSound is destroyed at the end of this statement, so its closes are already
    // recorded below.
    makeSound(record, true)->load();
    const Commands closes = onlyStarting(record.commands, "close");
    ASSERT_EQ(closes.size(), 24u);
    for (int v = 0; v < 24; ++v) EXPECT_EQ(closes[static_cast<std::size_t>(v)], "close " + std::to_string(v));
}

TEST(Sound, AFailedVoiceMarksOnlyItsSoundFailed) {
    DeviceRecord record;
    record.failing = {16}; // sound 5, instance 1
    auto sound = makeSound(record, true);
    LogCapture logs;
    sound->load();
    EXPECT_TRUE(logs.contains("Loading sound \"sounds/pistol2.wav\" .. FAILED\n")) << logs.text();
    EXPECT_TRUE(logs.contains("Loading sound \"sounds/pistol1.wav\" .. OK\n"));
    EXPECT_TRUE(logs.contains("Loading sound \"sounds/pistol3.wav\" .. OK\n"));
    EXPECT_TRUE(logs.contains("ERROR : sound : bad file\n"));
    EXPECT_EQ(onlyStarting(record.commands, "open").size(), 24u) << "the other voices are still opened";
}

TEST(Sound, ADeviceThatCannotOpenLeavesTheGameSilentButRunning) {
    DeviceRecord record;
    record.failAll = true;
    auto sound = makeSound(record, true);
    LogCapture logs;
    sound->load();
    std::size_t failed = 0;
    // Counts log pieces that are exactly "FAILED\n": one for each of the 8 sounds.
    for (const std::string& piece : logs.lines()) failed += piece == "FAILED\n";
    EXPECT_EQ(failed, 8u);
    // The reason is told once, not once per sound.
    EXPECT_EQ(logs.text().find("no audio output here"), logs.text().rfind("no audio output here"));
    EXPECT_TRUE(logs.contains("no audio output here"));
    sound->play(3); // harmless: the device ignores voices it could not open
    // Sound 3's first voice is 3 * 3 = 9. The play still reaches the device even though the open
    // failed.
    EXPECT_EQ(record.commands.back(), "play 9");
}

// ---- the mixer device ----------------------------------------------------

namespace {

// A valid 16-bit mono wave file of a few samples.
std::vector<std::uint8_t> tinyWave() {
    constexpr std::uint32_t samples = 64, rate = 22050;
    ByteWriter w;
    w.text("RIFF");
    // The RIFF size is 36 + data bytes. 36 covers "WAVE" (4), the fmt chunk with its header (8 +
    // 16) and the data chunk header (8).
    w.u32(36 + samples * 2);
    w.text("WAVE");
    w.text("fmt ");
    w.u32(16);
    w.u16(1); // PCM
    w.u16(1); // mono
    w.u32(rate);
    // Byte rate = rate * 2 and block align = 2, for one 16-bit channel.
    w.u32(rate * 2);
    w.u16(2);
    w.u16(16);
    w.text("data");
    w.u32(samples * 2);
    // i * 500 goes past 65535 from i = 132, and the cast wraps it to 16 bits.
    for (std::uint32_t i = 0; i < samples; ++i) w.u16(static_cast<std::uint16_t>(i * 500));
    return w.data();
}

// Picks SDL's audio driver for the devices made while it lives.
class ScopedAudioDriver {
public:
    explicit ScopedAudioDriver(const char* driver) {
        // Keeps any earlier value, so the destructor can restore it or unset the variable.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) m_old = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~ScopedAudioDriver() {
        if (m_old.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", m_old.c_str(), 1);
    }

private:
    std::string m_old;
};

} // namespace

TEST(MixerSoundDevice, WithoutAnAudioOutputEverySoundFailsOnceAndNothingBreaks) {
    // SDL knows no driver by this name, so audio output cannot start.
    const ScopedAudioDriver driver("no-such-driver");
    TempDir dir;
    const testsupport::ScopedCwd cwd(dir.path());
    LogCapture logs;
    {
        cSound sound; // the game's own mixer-backed device
        sound.setEnabled(true);
        sound.load();
        for (int n = 0; n < 5; ++n) sound.play(n % 8);
        // opened is true even though every sound failed, so play calls still reach the device.
        EXPECT_TRUE(sound.opened);
    }
    EXPECT_TRUE(logs.contains("Loading sound \"sounds/ctsm.wav\" .. FAILED\n")) << logs.text();
    EXPECT_TRUE(logs.contains("Loading sound \"sounds/explode.wav\" .. FAILED\n"));
    EXPECT_TRUE(logs.contains("can't start audio")) << logs.text();
}

TEST(MixerSoundDevice, OpensPlaysAndClosesWaveFilesOnASilentDriver) {
    // SDL's dummy driver accepts audio without producing any sound.
    const ScopedAudioDriver driver("dummy");
    TempDir dir;
    testsupport::writeBytes(dir.file("beep.wav"), tinyWave());
    testsupport::writeText(dir.file("broken.wav"), "RIFF but nothing else");

    auto device = platform::createMixerSoundDevice();
    ASSERT_TRUE(device->open(0, dir.file("beep.wav"))) << device->errorText();
    ASSERT_TRUE(device->open(5, dir.file("beep.wav"))) << "voices need not be opened in order";
    // Reopening voice 0 replaces its sound, and the voice stays usable.
    EXPECT_TRUE(device->open(0, dir.file("beep.wav"))) << "reopening a voice replaces it";
    device->play(0);
    device->play(0); // restarts the voice
    device->play(5);
    device->play(3);  // never opened: nothing
    device->play(99); // beyond every voice: nothing

    EXPECT_FALSE(device->open(1, dir.file("missing.wav")));
    EXPECT_NE(device->errorText().find("missing.wav"), std::string::npos) << device->errorText();
    EXPECT_FALSE(device->open(2, dir.file("broken.wav")));
    // A negative voice number is rejected.
    EXPECT_FALSE(device->open(-1, dir.file("beep.wav")));

    device->close(0);
    // A second close of the same voice is harmless.
    device->close(0);
    device->play(0); // closed: nothing
    device.reset();  // frees what is still open (voice 5) and the output

    // A second device after the first one shut the output down works again.
    auto again = platform::createMixerSoundDevice();
    // Shows the first device's shutdown left the output able to start again.
    EXPECT_TRUE(again->open(0, dir.file("beep.wav"))) << again->errorText();
}
