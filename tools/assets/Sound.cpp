// Sound.cpp — synthesises the four sound effects and the music track. Noise comes from
// a fixed linear congruential generator, so every run makes the same samples; the
// music is rendered into a ring exactly one loop long, so note tails that run past the
// end sound over its start and the loop has no seam.
#include "Sound.h"

#include <SFML/Audio/OutputSoundFile.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace quillassets {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr unsigned kEffectRate = 44100;
constexpr unsigned kMusicRate = 22050;
constexpr double kPeak = 0.89;  // about -1 dBFS

// A fixed noise source: the same numbers on every run and every machine.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double next() {  // in [-1, 1)
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// Scales to the peak level, fades the first and last few milliseconds, converts to 16 bits.
std::vector<sf::Int16> finish(std::vector<double> s, unsigned rate, double fadeInSeconds, double fadeOutSeconds) {
    double peak = 1e-9;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    const std::size_t in = static_cast<std::size_t>(fadeInSeconds * rate);
    const std::size_t out = static_cast<std::size_t>(fadeOutSeconds * rate);
    std::vector<sf::Int16> pcm(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        double g = kPeak / peak;
        if (i < in) g *= static_cast<double>(i) / static_cast<double>(in);
        if (i + out >= s.size()) g *= static_cast<double>(s.size() - 1 - i) / static_cast<double>(out);
        pcm[i] = static_cast<sf::Int16>(std::lround(s[i] * g * 32767.0));
    }
    return pcm;
}

// A gush of water: a burst of hissing noise, bright at first, with a low rush under it.
std::vector<sf::Int16> gush() {
    const double seconds = 0.8;
    const std::size_t n = static_cast<std::size_t>(seconds * kEffectRate);
    std::vector<double> s(n);
    Noise noise(7);
    double low = 0, band = 0, prev = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kEffectRate;
        const double r = noise.next();
        low += (r - low) * 0.05;           // rumble
        const double hp = r - prev;        // hiss
        prev = r;
        band += (hp - band) * (0.35 - 0.25 * t / seconds);
        const double env = std::min(1.0, t / 0.03) * std::exp(-3.2 * t) * (1.0 + 0.25 * std::sin(2 * kPi * 9 * t));
        s[i] = env * (0.9 * band + 1.6 * low);
    }
    return finish(s, kEffectRate, 0.004, 0.05);
}

// The click of a turning mechanism: two ratchet ticks and a heavier clunk as it gives way.
std::vector<sf::Int16> click() {
    const double seconds = 0.35;
    const std::size_t n = static_cast<std::size_t>(seconds * kEffectRate);
    std::vector<double> s(n);
    Noise noise(11);
    const double ticks[] = {0.0, 0.07, 0.16};
    const double pitch[] = {2400, 2600, 900};
    const double weight[] = {0.6, 0.6, 1.0};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kEffectRate;
        const double r = noise.next();
        double v = 0;
        for (int k = 0; k < 3; ++k) {
            const double dt = t - ticks[k];
            if (dt < 0) continue;
            const double decay = k == 2 ? 40.0 : 120.0;
            v += weight[k] * std::exp(-decay * dt) * (0.6 * std::sin(2 * kPi * pitch[k] * dt) + 0.5 * r);
            if (k == 2) v += 0.8 * std::exp(-25.0 * dt) * std::sin(2 * kPi * 140 * dt);
        }
        s[i] = v;
    }
    return finish(s, kEffectRate, 0.001, 0.04);
}

// A spring's boing: a twangy tone whose pitch wobbles and settles.
std::vector<sf::Int16> spring() {
    const double seconds = 0.7;
    const std::size_t n = static_cast<std::size_t>(seconds * kEffectRate);
    std::vector<double> s(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kEffectRate;
        const double f = 220 + 140 * t + 90 * std::sin(2 * kPi * 11 * t) * std::exp(-2.5 * t);
        phase += 2 * kPi * f / kEffectRate;
        const double tone = std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase);
        s[i] = tone * std::exp(-4.0 * t) * std::min(1.0, t / 0.01);
    }
    return finish(s, kEffectRate, 0.003, 0.06);
}

// A bright little bell: a struck tone with inharmonic partials ringing out.
std::vector<sf::Int16> ding() {
    const double seconds = 0.9;
    const std::size_t n = static_cast<std::size_t>(seconds * kEffectRate);
    std::vector<double> s(n);
    const double base = 1318.5;  // E6
    const double ratio[] = {1.0, 2.76, 5.40, 0.5};
    const double amp[] = {1.0, 0.45, 0.2, 0.25};
    const double decay[] = {4.5, 8.0, 14.0, 3.5};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kEffectRate;
        double v = 0;
        for (int k = 0; k < 4; ++k) v += amp[k] * std::exp(-decay[k] * t) * std::sin(2 * kPi * base * ratio[k] * t);
        s[i] = v;
    }
    return finish(s, kEffectRate, 0.002, 0.08);
}

// --- music ----------------------------------------------------------------------------

// A band-limited pulse wave (polyBLEP) so that the square tones do not alias harshly.
double polyBlep(double t, double dt) {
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

// Centred on zero: a narrow pulse spends most of its time low, and that mean would put a
// DC offset into the track (a click at the start and at every pause and resume).
double pulse(double phase, double dt, double duty) {
    double v = (phase < duty ? 1.0 : -1.0) - (2 * duty - 1);
    v += polyBlep(phase, dt);
    double p2 = phase - duty;
    if (p2 < 0) p2 += 1.0;
    v -= polyBlep(p2, dt);
    return v;
}

double triangle(double phase) { return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; }

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

enum class Voice { Lead, Arp, Bass, Hat };

struct Note {
    Voice voice;
    double start;   // in beats
    double length;  // in beats
    int pitch;      // MIDI note; for the hat, ignored
    double volume;
};

constexpr double kTempo = 112.0;   // beats a minute
constexpr int kBars = 16;          // of 4 beats: about 34 s
constexpr int kBeatsPerBar = 4;

// The tune: a gentle, slightly hesitant walk in C major. Chords per bar, a melody
// written out in eighth notes ('-' holds the note, '.' rests), an arpeggio and a bass.
std::vector<Note> compose() {
    // Chord roots and qualities, one chord a bar.
    struct Chord { int root; bool minor; };
    const Chord chords[kBars] = {{48, false}, {45, true}, {41, false}, {43, false},
                                 {48, false}, {45, true}, {41, false}, {43, false},
                                 {41, false}, {43, false}, {40, true}, {45, true},
                                 {41, false}, {43, false}, {48, false}, {43, false}};
    // Melody, eight eighth-note slots a bar: note names in C major around C5.
    const char* melody[kBars] = {
        "E-G-c---", "A-c-e-d-", "c-A-F-A-", "G-------",
        "E-G-c-d-", "e-d-c-A-", "F-A-c-d-", "d-c-B-G-",
        "A-c-f---", "d-B-G---", "G-B-e-d-", "c---A---",
        "F-A-c-f-", "e-d-c-d-", "e---c---", "d-B-G-B-",
    };
    const auto pitchOf = [](char ch) {
        switch (ch) {
            case 'F': return 65; case 'G': return 67; case 'A': return 69; case 'B': return 71;
            case 'c': return 72; case 'd': return 74; case 'e': return 76; case 'f': return 77;
            case 'E': return 64; default: return -1;
        }
    };
    std::vector<Note> notes;
    for (int bar = 0; bar < kBars; ++bar) {
        const double b0 = bar * kBeatsPerBar;
        const std::string line = melody[bar];
        for (std::size_t i = 0; i < line.size(); ++i) {
            const int p = pitchOf(line[i]);
            if (p < 0) continue;
            std::size_t len = 1;
            while (i + len < line.size() && line[i + len] == '-') ++len;
            notes.push_back({Voice::Lead, b0 + static_cast<double>(i) * 0.5, static_cast<double>(len) * 0.5 - 0.06, p, 0.30});
        }
        const Chord c = chords[bar];
        const int third = c.minor ? 3 : 4;
        const int tones[4] = {c.root + 12, c.root + 12 + third, c.root + 19, c.root + 24};
        // Arpeggio in sixteenths, quiet, up and down.
        const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
        for (int k = 0; k < 16; ++k)
            notes.push_back({Voice::Arp, b0 + k * 0.25, 0.2, tones[order[k % 8]] + 12, 0.09});
        // Bass: root on the beat, fifth on the off-beat of beats 2 and 4, in the octave
        // of 87-196 Hz where small speakers still give it body.
        for (int beat = 0; beat < 4; ++beat) {
            notes.push_back({Voice::Bass, b0 + beat, 0.45, c.root, 0.42});
            if (beat % 2 == 1) notes.push_back({Voice::Bass, b0 + beat + 0.5, 0.4, c.root + 7, 0.34});
        }
        // Soft hats on the off-beats, a slightly louder one before each bar.
        for (int k = 0; k < 8; ++k)
            if (k % 2 == 1) notes.push_back({Voice::Hat, b0 + k * 0.5, 0.1, 0, k == 7 ? 0.16 : 0.1});
    }
    return notes;
}

std::vector<sf::Int16> music(std::size_t& loopSamples) {
    const double secondsPerBeat = 60.0 / kTempo;
    const std::size_t n = static_cast<std::size_t>(std::llround(kBars * kBeatsPerBar * secondsPerBeat * kMusicRate));
    loopSamples = n;
    std::vector<double> mix(n, 0.0);
    Noise noise(1234);
    for (const Note& note : compose()) {
        const std::size_t start = static_cast<std::size_t>(std::llround(note.start * secondsPerBeat * kMusicRate));
        const double length = note.length * secondsPerBeat;
        const double release = note.voice == Voice::Hat ? 0.0 : 0.05;
        const std::size_t count = static_cast<std::size_t>((length + release) * kMusicRate);
        const double hz = midiHz(note.pitch);
        const double dt = hz / kMusicRate;
        double phase = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kMusicRate;
            double env = std::min(1.0, t / 0.005);
            if (t > length) env *= std::max(0.0, 1.0 - (t - length) / release);
            double v = 0;
            switch (note.voice) {
                case Voice::Lead: {
                    // A touch of vibrato after the attack and a gentle decay.
                    const double vib = 1.0 + 0.004 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t / 0.2);
                    phase += dt * vib;
                    env *= 0.7 + 0.3 * std::exp(-4.0 * t);
                    v = pulse(phase - std::floor(phase), dt, 0.25);
                    break;
                }
                case Voice::Arp:
                    phase += dt;
                    env *= std::exp(-10.0 * t);
                    v = pulse(phase - std::floor(phase), dt, 0.125);
                    break;
                case Voice::Bass:
                    // A triangle with some square in it: the odd harmonics carry the line.
                    phase += dt;
                    env *= 0.6 + 0.4 * std::exp(-6.0 * t);
                    v = 0.6 * triangle(phase - std::floor(phase)) + 0.4 * pulse(phase - std::floor(phase), dt, 0.5);
                    break;
                case Voice::Hat:
                    env = std::exp(-60.0 * t);
                    v = noise.next();
                    break;
            }
            mix[(start + i) % n] += note.volume * env * v;  // tails wrap over the start
        }
    }
    // A gentle low-pass takes the edge off, run twice round the ring so it is seamless.
    double state = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < n; ++i) {
            state += (mix[i] - state) * 0.6;
            if (pass == 1) mix[i] = state;
        }
    // Whatever mean is left (the hats' noise, the envelopes) comes off the whole ring,
    // which keeps the loop seamless.
    double mean = 0;
    for (double v : mix) mean += v;
    mean /= static_cast<double>(n);
    for (double& v : mix) v -= mean;
    return finish(mix, kMusicRate, 0.0, 0.0);
}

bool save(const std::string& path, const std::vector<sf::Int16>& pcm, unsigned rate) {
    // The Ogg writer numbers its stream from std::rand(): seed it so the bytes repeat.
    std::srand(0x51u);
    sf::OutputSoundFile file;
    if (!file.openFromFile(path, rate, 1)) return false;
    file.write(pcm.data(), pcm.size());
    return true;
}

}  // namespace

bool writeSounds(const std::string& folder, SoundReport& report) {
    const auto effect = [&](const char* name, const std::vector<sf::Int16>& pcm) {
        report.lengths.push_back({name, pcm.size(), kEffectRate});
        return save(folder + "/" + name, pcm, kEffectRate);
    };
    if (!effect("gush.wav", gush()) || !effect("click.wav", click()) || !effect("spring.wav", spring()) ||
        !effect("ding.wav", ding()))
        return false;
    std::size_t loop = 0;
    const std::vector<sf::Int16> track = music(loop);
    report.lengths.push_back({"vezorezove.ogg", loop, kMusicRate});
    return save(folder + "/vezorezove.ogg", track, kMusicRate);
}

}  // namespace quillassets
