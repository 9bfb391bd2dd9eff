// A tiny deterministic synthesizer: band-limited chip waves, envelopes,
// noise and one-pole filters. Loops mix note tails back onto their start.
#pragma once
#include <cstdint>
#include <vector>

namespace assetgen::dsp {

using Buffer = std::vector<float>;

// xorshift32: the same stream on every machine.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
    uint32_t next();
    double uniform();          // 0..1
    double bipolar();          // -1..1
    int pick(int lo, int hi);  // lo..hi inclusive
};

double midiHz(double midi);

enum class Wave { Sine, Triangle, Square, Saw };

struct Tone {
    double start = 0;  // seconds
    double dur = 0.2;  // seconds, release included
    double f0 = 440;   // Hz at the start
    double f1 = 0;     // Hz at the end (0: no glide)
    Wave wave = Wave::Square;
    double duty = 0.5;  // squares
    double gain = 0.3;
    double attack = 0.005;  // seconds
    double decay = 0.08;    // seconds to fall to sustain
    double sustain = 0.6;   // level after decay
    double release = 0.05;  // seconds at the end
    double vibrato = 0;     // depth in semitones
    double vibratoHz = 5.5;
    double delayVibrato = 0.15;  // seconds before vibrato comes in
};

// Adds the tone; when `wrap` is set, samples past the end continue at the start.
void add(Buffer& b, int rate, const Tone& t, bool wrap = false);

struct Noise {
    double start = 0, dur = 0.1;
    double gain = 0.3;
    double attack = 0.001, release = 0.08;  // release: exponential fall time constant
    double cutoff0 = 8000, cutoff1 = 0;     // low-pass cutoff, swept when cutoff1 > 0
    bool highpass = false;                  // keep what the low-pass removes
};
void add(Buffer& b, int rate, const Noise& n, Rng& rng, bool wrap = false);

// Feedback echo; on a loop it runs round twice so the tail wraps seamlessly.
void echo(Buffer& b, int rate, double delaySeconds, double feedback, double mix, bool loop);
void lowpass(Buffer& b, int rate, double hz, bool loop);

}  // namespace assetgen::dsp
