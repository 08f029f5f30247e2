/*
 * Plays wave files through SDL_mixer, using voice numbers directly as mixer channel numbers. The
 * chunk table grows to the highest voice opened, and the mixer's channel count follows it. The
 * audio output opens lazily on the first open(), and its state gates every later call: chunkOf()
 * returns null unless the output is open, so play() and close() do nothing on a silent machine.
 */
#include "platform/SoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>

#include <vector>

namespace platform {
namespace {

constexpr int outputFrequency = 44100;
constexpr int outputChannels = 2;    // stereo
constexpr int chunkSamples = 1024;   // about 23 ms of latency at 44.1 kHz

// One mixer channel per voice: playing a voice halts its channel and starts
// the chunk again from the beginning.
class MixerSoundDevice final : public SoundDevice {
public:
    MixerSoundDevice() = default;
    MixerSoundDevice(const MixerSoundDevice&) = delete;
    MixerSoundDevice& operator=(const MixerSoundDevice&) = delete;

    ~MixerSoundDevice() override {
        // Nothing was started unless the output opened, and a failed open has already quit the
        // audio subsystem.
        if (m_state != State::Open) return;
        // Chunks are freed before the output closes, each voice halted first.
        for (int voice = 0; voice < static_cast<int>(m_chunks.size()); ++voice) close(voice);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(int voice, const std::string& file) override {
        if (voice < 0) {
            m_error = "negative voice number";
            return false;
        }
        if (!openOutput()) return false;
        // Any chunk the voice held is freed even if the new file then fails to load, which leaves
        // the voice empty.
        close(voice);
        if (voice >= static_cast<int>(m_chunks.size())) {
            // For example, opening voice 5 with 2 chunks grows the table to 6 with null entries
            // for 2..4, and the mixer is given 6 channels so channel 5 exists.
            m_chunks.resize(static_cast<std::size_t>(voice) + 1, nullptr);
            Mix_AllocateChannels(static_cast<int>(m_chunks.size()));
        }
        // A pipe or a device would block the open or never end.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            m_error = "can't load \"" + file + "\": not a regular file";
            return false;
        }
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            m_error = "can't load \"" + file + "\": " + Mix_GetError();
            return false;
        }
        m_chunks[static_cast<std::size_t>(voice)] = chunk;
        return true;
    }

    void play(int voice) override {
        Mix_Chunk* chunk = chunkOf(voice);
        if (!chunk) return;
        // Halting first makes a voice that is still playing restart from its beginning.
        Mix_HaltChannel(voice);
        Mix_PlayChannel(voice, chunk, 0);
    }

    void close(int voice) override {
        Mix_Chunk* chunk = chunkOf(voice);
        if (!chunk) return;
        Mix_HaltChannel(voice);
        Mix_FreeChunk(chunk);
        m_chunks[static_cast<std::size_t>(voice)] = nullptr;
    }

    std::string errorText() const override { return m_error; }

private:
    enum class State { Closed, Open, Failed };

    // Opens the audio output once; a failure is remembered, so a machine
    // without sound costs one attempt, not one per voice.
    bool openOutput() {
        if (m_state == State::Open) return true;
        if (m_state == State::Failed) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            m_error = std::string("can't start audio: ") + SDL_GetError();
            m_state = State::Failed;
            return false;
        }
        if (Mix_OpenAudio(outputFrequency, MIX_DEFAULT_FORMAT, outputChannels, chunkSamples) != 0) {
            m_error = std::string("can't open audio output: ") + Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_state = State::Failed;
            return false;
        }
        m_state = State::Open;
        return true;
    }

    Mix_Chunk* chunkOf(int voice) const {
        // A negative voice, one past the table, or any voice on an output that is not open counts
        // as not open.
        if (m_state != State::Open || voice < 0 || voice >= static_cast<int>(m_chunks.size())) return nullptr;
        return m_chunks[static_cast<std::size_t>(voice)];
    }

    State m_state = State::Closed;
    std::vector<Mix_Chunk*> m_chunks;
    std::string m_error;
};

} // namespace

std::unique_ptr<SoundDevice> createMixerSoundDevice() { return std::make_unique<MixerSoundDevice>(); }

} // namespace platform
