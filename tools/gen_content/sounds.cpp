// The game's sounds, synthesised: a start jingle, two radio acknowledgements
// ("roger", "clear"), a laugh, three pistol shots and an explosion. All are
// 16-bit PCM mono waves at 22050 Hz.
//
// The voices are made like a tiny formant synthesiser: a buzzing pulse
// source (the vocal cords) or hiss (breath, consonants) shaped by three
// resonators (the vowel), whose targets follow a short script per sound.

#include "Content.h"
#include "art_common.h"
#include "utils/ByteWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int sampleRate = 22050;
constexpr double peakLevel = 0.89;       // of full scale, after normalising
constexpr double fadeIn = 0.002;         // seconds, against clicks at the ends
constexpr double fadeOut = 0.010;

using Samples = std::vector<double>;

int sampleCount(double seconds) {
    return static_cast<int>(std::lround(seconds * sampleRate));
}

double timeOf(int i) {
    return static_cast<double>(i) / sampleRate;
}

// --- Filters ---------------------------------------------------------------------

// Two-pole resonator with unity gain at 0 Hz (as in cascade formant synthesis).
class Resonator {
public:
    double step(double x, double frequency, double bandwidth) {
        const double c = -std::exp(-2 * art::pi * bandwidth / sampleRate);
        const double b = 2 * std::exp(-art::pi * bandwidth / sampleRate) * std::cos(2 * art::pi * frequency / sampleRate);
        const double a = 1 - b - c;
        const double y = a * x + b * m_y1 + c * m_y2;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    double m_y1 = 0, m_y2 = 0;
};

// Second-order sections (low-pass, high-pass, band-pass with 0 dB peak).
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };
    Biquad(Kind kind, double frequency, double q) { set(kind, frequency, q); }

    void set(Kind kind, double frequency, double q) {
        const double w = 2 * art::pi * frequency / sampleRate;
        const double alpha = std::sin(w) / (2 * q), cw = std::cos(w);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (kind) {
        case Kind::LowPass: b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2; break;
        case Kind::HighPass: b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2; break;
        case Kind::BandPass: b0 = alpha, b1 = 0, b2 = -alpha; break;
        }
        const double a0 = 1 + alpha;
        m_b0 = b0 / a0, m_b1 = b1 / a0, m_b2 = b2 / a0, m_a1 = -2 * cw / a0, m_a2 = (1 - alpha) / a0;
    }

    double step(double x) {
        const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1, m_x1 = x, m_y2 = m_y1, m_y1 = y;
        return y;
    }

private:
    double m_b0 = 0, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

void filter(Samples& s, Biquad f) {
    for (double& x : s) x = f.step(x);
}

double decay(double t, double seconds) {
    return t < 0 ? 0.0 : std::exp(-t / seconds);
}

// --- The wave file -----------------------------------------------------------------

// Normalises to peakLevel, fades the ends and writes a 16-bit mono PCM wave.
void writeWave(const std::string& path, Samples s) {
    double peak = 0;
    for (const double x : s) peak = std::max(peak, std::abs(x));
    const double gain = peak > 0 ? peakLevel / peak : 0.0;
    const int n = static_cast<int>(s.size());
    const int in = sampleCount(fadeIn), out = sampleCount(fadeOut);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(n) * 2;
    ByteWriter bytes;
    bytes.text("RIFF");
    bytes.u32(36 + dataBytes);
    bytes.text("WAVE");
    bytes.text("fmt ");
    bytes.u32(16);
    bytes.u16(1);                 // PCM
    bytes.u16(1);                 // mono
    bytes.u32(sampleRate);
    bytes.u32(sampleRate * 2);    // bytes per second
    bytes.u16(2);                 // bytes per frame
    bytes.u16(16);                // bits per sample
    bytes.text("data");
    bytes.u32(dataBytes);
    for (int i = 0; i < n; ++i) {
        double x = s[i] * gain;
        if (i < in) x *= static_cast<double>(i) / in;
        if (i >= n - out) x *= static_cast<double>(n - 1 - i) / out;
        bytes.s16(static_cast<std::int16_t>(std::lround(art::clamp(x, -1.0, 1.0) * 32767.0)));
    }
    art::writeFile(path, bytes.data());
    art::reportFile(path, art::format("%.2f s", static_cast<double>(n) / sampleRate));
}

// --- Pistol shots and the explosion -------------------------------------------------------

struct Shot {
    double length;        // seconds
    double cutoff;        // of the body noise, Hz
    double bodyDecay;     // seconds
    double thumpFrom, thumpTo, thumpDecay;
    double ringFrequency, ringLevel;  // a metallic ring (0 level: none)
    double tailLevel;     // the echo of the surroundings
    unsigned long long seed;
};

// Three distinct guns: a middle one, a heavier lower one, a sharp small one with a ring.
constexpr Shot pistolShots[3] = {
    {0.55, 3000, 0.060, 150, 55, 0.035, 0, 0, 0.20, 0x5407},
    {0.70, 1800, 0.090, 110, 42, 0.050, 0, 0, 0.28, 0x5408},
    {0.45, 4800, 0.038, 190, 70, 0.025, 2750, 0.10, 0.14, 0x5409},
};

Samples pistol(const Shot& shot) {
    const int n = sampleCount(shot.length);
    art::Random random(shot.seed);
    Samples out(n, 0.0);
    Biquad body(Biquad::Kind::LowPass, shot.cutoff, 0.9);
    Biquad tail(Biquad::Kind::LowPass, 900, 0.7);
    Biquad crack(Biquad::Kind::HighPass, 2500, 0.7);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = timeOf(i);
        const double noise = random.range(-1.0, 1.0);
        const double f = shot.thumpTo + (shot.thumpFrom - shot.thumpTo) * decay(t, 0.02);
        phase += 2 * art::pi * f / sampleRate;
        double x = crack.step(noise) * decay(t, 0.004) * 1.2;
        x += body.step(noise) * decay(t, shot.bodyDecay) * 1.6;
        x += std::sin(phase) * decay(t, shot.thumpDecay) * 0.9;
        x += tail.step(noise) * shot.tailLevel * decay(t - 0.03, 0.16) * art::smoothstep(0.0, 0.03, t) * 3.0;
        if (shot.ringLevel > 0) x += std::sin(2 * art::pi * shot.ringFrequency * t) * shot.ringLevel * decay(t, 0.07);
        out[i] = std::tanh(x * 1.5);
    }
    return out;
}

Samples explosion() {
    const int n = sampleCount(1.45);
    art::Random random(0xB00A);
    Samples out(n, 0.0);
    Biquad bang(Biquad::Kind::LowPass, 1000, 0.8);
    Biquad rumble(Biquad::Kind::LowPass, 220, 0.9);
    Biquad rumbleLow(Biquad::Kind::LowPass, 90, 0.8);
    Biquad debris(Biquad::Kind::BandPass, 1100, 2.5);
    double phase = 0;
    double grain = 0;  // envelope of the current crackle
    for (int i = 0; i < n; ++i) {
        const double t = timeOf(i);
        const double noise = random.range(-1.0, 1.0);
        // The low roll sinks in pitch as it fades.
        rumble.set(Biquad::Kind::LowPass, 90 + 180 * decay(t, 0.35), 0.9);
        phase += 2 * art::pi * (34 + 30 * decay(t, 0.15)) / sampleRate;
        double x = bang.step(noise) * decay(t, 0.05) * 2.0;
        x += rumble.step(noise) * decay(t, 0.45) * 3.5;
        x += rumbleLow.step(noise) * decay(t, 0.7) * 4.0;
        x += std::sin(phase) * decay(t, 0.25) * 1.0;
        // Falling debris: sparse short crackles over the first second.
        if (random.unit() < 0.0015 * decay(t - 0.1, 0.4)) grain = random.range(0.3, 1.0);
        grain *= 0.995;
        x += debris.step(noise * grain) * 1.5 * art::smoothstep(0.05, 0.15, t);
        out[i] = std::tanh(x * 1.2);
    }
    return out;
}

// --- Voices -------------------------------------------------------------------------------

// One target of a spoken sound: from `at` seconds on, the sound glides to
// these values by the next target.
struct Phone {
    double at;
    double f1, f2, f3;   // formants, Hz
    double voice;        // buzz level
    double breath;       // hiss level through the same formants
    double frication;    // hiss of a consonant, band around `hissAt`
    double hissAt;
};

struct Voice {
    double pitchStart, pitchEnd;  // Hz over the utterance
    double vibrato;               // Hz of pitch wobble depth
    double vibratoRate;           // wobbles per second
    unsigned long long seed;
};

// Band-limited sawtooth (polyBLEP), the buzz of the voice.
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

Samples speak(const std::vector<Phone>& script, const Voice& voice, double length) {
    const int n = sampleCount(length);
    Samples out(n, 0.0);
    art::Random random(voice.seed);
    Resonator r1, r2, r3;
    Biquad hiss(Biquad::Kind::BandPass, 3000, 2.0);
    double phase = 0;
    const double end = script.back().at;
    for (int i = 0; i < n; ++i) {
        const double t = timeOf(i);
        std::size_t k = 0;
        while (k + 1 < script.size() && script[k + 1].at <= t) ++k;
        const Phone& a = script[k];
        const Phone& b = script[std::min(k + 1, script.size() - 1)];
        const double span = b.at - a.at;
        const double g = span > 0 ? art::smoothstep(0.0, 1.0, (t - a.at) / span) : 0.0;
        const auto lerp = [&](double x, double y) { return art::mix(x, y, g); };
        const double pitch = art::mix(voice.pitchStart, voice.pitchEnd, art::clamp01(t / end)) +
                             voice.vibrato * std::sin(2 * art::pi * voice.vibratoRate * t);
        const double dt = pitch / sampleRate;
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        const double buzz = (2.0 * phase - 1.0) - blep(phase, dt);
        const double noise = random.range(-1.0, 1.0);
        const double source = lerp(a.voice, b.voice) * buzz + lerp(a.breath, b.breath) * noise * 0.6;
        double x = r1.step(source, lerp(a.f1, b.f1), 90);
        x = r2.step(x, lerp(a.f2, b.f2), 120);
        x = r3.step(x, lerp(a.f3, b.f3), 180);
        hiss.set(Biquad::Kind::BandPass, lerp(a.hissAt, b.hissAt), 2.0);
        x += hiss.step(noise) * lerp(a.frication, b.frication) * 2.5;
        out[i] = x;
    }
    return out;
}

// A walkie-talkie: squelch click, the voice squeezed into a narrow band and
// overdriven, hiss while the key is down, and a short beep with a squelch
// tail when it is released.
Samples radio(const Samples& voice, double beepHz, unsigned long long seed) {
    const double lead = 0.07, tailLength = 0.16;
    const int n = static_cast<int>(voice.size()) + sampleCount(lead + tailLength);
    Samples out(n, 0.0);
    art::Random random(seed);
    Biquad low(Biquad::Kind::HighPass, 350, 0.7), high(Biquad::Kind::LowPass, 2800, 0.7);
    Biquad low2(Biquad::Kind::HighPass, 350, 0.7), high2(Biquad::Kind::LowPass, 2800, 0.7);
    Biquad squelch(Biquad::Kind::BandPass, 2200, 0.8), squelchTail(Biquad::Kind::BandPass, 2200, 0.8);
    double peak = 1e-9;
    for (const double x : voice) peak = std::max(peak, std::abs(x));
    const int start = sampleCount(lead);
    const int voiceEnd = start + static_cast<int>(voice.size());
    for (int i = 0; i < n; ++i) {
        const double t = timeOf(i);
        const double noise = random.range(-1.0, 1.0);
        double v = i >= start && i < voiceEnd ? voice[i - start] / peak : 0.0;
        v = std::tanh(3.0 * v);
        double x = high.step(low.step(v)) * 0.8;
        // Key down: a click and a burst of squelch, then a low hiss.
        const double open = art::smoothstep(0.0, 0.01, t) * (i < voiceEnd ? 1.0 : decay(timeOf(i - voiceEnd), 0.03));
        x += squelch.step(noise) * (0.5 * decay(t, 0.025) + 0.05 * open);
        if (i < sampleCount(0.003)) x += 0.6 * (1.0 - t / 0.003);
        // Released: a short beep and the squelch tail.
        const double after = timeOf(i - voiceEnd);
        if (i >= voiceEnd) {
            if (after < 0.07) x += 0.3 * std::sin(2 * art::pi * beepHz * after) * art::smoothstep(0.0, 0.005, after);
            x += squelchTail.step(noise) * 0.45 * decay(after - 0.07, 0.03) * (after > 0.07 ? 1.0 : 0.0);
        }
        out[i] = high2.step(low2.step(x));
    }
    return out;
}

Samples roger() {
    // r - o - dzh - er
    const std::vector<Phone> script = {
        {0.00, 380, 1050, 1600, 0.0, 0.0, 0.0, 2500},
        {0.03, 380, 1050, 1600, 1.0, 0.05, 0.0, 2500},
        {0.10, 520, 900, 2400, 1.0, 0.05, 0.0, 2500},
        {0.21, 500, 880, 2400, 0.9, 0.05, 0.0, 2500},
        {0.25, 300, 1800, 2600, 0.3, 0.0, 0.5, 3000},
        {0.29, 300, 1800, 2600, 0.5, 0.0, 0.1, 3000},
        {0.33, 480, 1300, 1650, 1.0, 0.05, 0.0, 2500},
        {0.50, 470, 1250, 1600, 0.9, 0.05, 0.0, 2500},
        {0.60, 460, 1250, 1600, 0.0, 0.02, 0.0, 2500},
    };
    return radio(speak(script, {138, 102, 3, 5.5, 0x80623}, 0.62), 1300, 0x80624);
}

Samples clear() {
    // k - l - ee - r
    const std::vector<Phone> script = {
        {0.00, 400, 1800, 2600, 0.0, 0.0, 0.0, 2200},
        {0.01, 400, 1800, 2600, 0.0, 0.0, 0.9, 2200},
        {0.045, 400, 1800, 2600, 0.0, 0.3, 0.0, 2200},
        {0.06, 350, 1000, 2700, 0.8, 0.05, 0.0, 2200},
        {0.12, 350, 1050, 2700, 1.0, 0.05, 0.0, 2200},
        {0.18, 290, 2250, 3000, 1.0, 0.05, 0.0, 2200},
        {0.33, 300, 2200, 2950, 1.0, 0.05, 0.0, 2200},
        {0.45, 460, 1350, 1700, 0.9, 0.05, 0.0, 2200},
        {0.56, 460, 1300, 1650, 0.0, 0.02, 0.0, 2200},
    };
    return radio(speak(script, {150, 110, 3, 5.0, 0xC1EA5}, 0.58), 1300, 0xC1EA6);
}

Samples laugh() {
    // "ha" five times, each a breath of h and a falling, wobbling a.
    std::vector<Phone> script;
    const double a1 = 760, a2 = 1250, a3 = 2550;
    double t = 0.0;
    for (int k = 0; k < 5; ++k) {
        const double length = 0.20 + 0.015 * k;
        script.push_back({t, a1, a2, a3, 0.0, 0.0, 0.0, 2000});
        script.push_back({t + 0.01, a1, a2, a3, 0.0, 0.9, 0.0, 2000});
        script.push_back({t + 0.05, a1, a2, a3, 1.0, 0.15, 0.0, 2000});
        script.push_back({t + length * 0.55, a1 - 40, a2 - 60, a3, 0.9, 0.1, 0.0, 2000});
        script.push_back({t + length * 0.85, a1 - 80, a2 - 100, a3, 0.0, 0.05, 0.0, 2000});
        t += length;
    }
    script.push_back({t, a1, a2, a3, 0.0, 0.0, 0.0, 2000});
    Samples s = speak(script, {270, 175, 14, 9.0, 0x1A6F}, t + 0.05);
    filter(s, Biquad(Biquad::Kind::HighPass, 150, 0.7));
    return s;
}

// --- Start jingle ----------------------------------------------------------------------------

struct Note {
    double at, length;   // seconds
    double frequency;
    double level;
};

// A short fanfare: a rising arpeggio and a bright held chord over a bass.
Samples jingle() {
    constexpr double c4 = 261.63, e4 = 329.63, g4 = 392.00, c5 = 523.25, e5 = 659.25, g5 = 783.99, c6 = 1046.50,
                     c3 = 130.81, g3 = 196.00;
    const Note notes[] = {
        {0.00, 0.14, g4, 0.8}, {0.13, 0.14, c5, 0.8},  {0.26, 0.14, e5, 0.8},  {0.39, 0.22, g5, 0.9},
        {0.60, 0.10, e5, 0.7}, {0.70, 1.05, c5, 0.55}, {0.70, 1.05, e5, 0.5},  {0.70, 1.05, g5, 0.5},
        {0.70, 1.05, c6, 0.45}, {0.00, 0.60, c3, 0.6}, {0.39, 0.30, g3, 0.55}, {0.70, 1.10, c3, 0.7},
        {0.70, 1.05, c4, 0.3}, {0.70, 1.05, e4, 0.2},
    };
    const int n = sampleCount(2.2);
    Samples out(n, 0.0);
    for (const Note& note : notes) {
        // Each note rings out for its release (8 time constants) or to the end.
        const int from = sampleCount(note.at), to = std::min(n, sampleCount(note.at + note.length + 0.64));
        for (int i = from; i < to; ++i) {
            const double t = timeOf(i - from);
            const double vibrato = 1.0 + 0.004 * std::sin(2 * art::pi * 5.5 * t) * art::smoothstep(0.2, 0.5, t);
            // A soft square: odd harmonics up to 5 kHz, fading faster when high.
            double x = 0;
            for (int h = 1; h <= 15; h += 2) {
                const double f = note.frequency * h * vibrato;
                if (f > 5000) break;
                x += std::sin(2 * art::pi * f * t) / h * decay(t, 0.6 / h + 0.15);
            }
            const double attack = art::smoothstep(0.0, 0.012, t);
            const double release = t < note.length ? 1.0 : decay(t - note.length, 0.08);
            out[i] += x * note.level * attack * release * (0.75 + 0.25 * decay(t, 0.08));
        }
    }
    // A little room: one echo.
    const int delay = sampleCount(0.17);
    for (int i = n - 1; i >= delay; --i) out[i] += 0.28 * out[i - delay];
    return out;
}

} // namespace

namespace content {

void generateSounds(const std::string& dataDir) {
    const std::string dir = art::joinPath(dataDir, "sounds");
    writeWave(art::joinPath(dir, "ctsm.wav"), jingle());
    writeWave(art::joinPath(dir, "roger.wav"), roger());
    writeWave(art::joinPath(dir, "clear.wav"), clear());
    writeWave(art::joinPath(dir, "laught.wav"), laugh());
    for (int k = 0; k < 3; ++k) {
        writeWave(art::joinPath(dir, art::format("pistol%d.wav", k + 1)), pistol(pistolShots[k]));
    }
    writeWave(art::joinPath(dir, "explode.wav"), explosion());
}

} // namespace content
