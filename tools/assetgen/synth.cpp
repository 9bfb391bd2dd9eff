/*
 * Mixes tones and noise sample by sample into a float buffer, then shapes the whole with echo, a
 * one-pole low-pass and a final levelling pass. Both forms of add sum onto what is there without
 * resizing or clipping, so voices simply stack; echo, lowpass and master rework the entire buffer
 * and must follow the voices they are meant to affect. With wrap or loop set, the buffer is
 * treated as a ring. Random numbers come from a generator the caller owns, so the order of draws
 * is part of the sound.
 */
#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/sound.h"

namespace assetgen::dsp {

namespace {
constexpr double kTwoPi = 6.28318530717958647692;

// PolyBLEP smooths the jumps of squares and saws, so high notes do not alias.
double blep(double t, double dt) {
    // Here t is the phase since the jump and dt the phase step per sample; only the samples within
    // one step of the jump are corrected. At t = 0 the result is -1, which puts a square's rising
    // edge at 0, midway.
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

double osc(Wave w, double phase, double dt, double duty) {
    switch (w) {
        case Wave::Sine: return std::sin(kTwoPi * phase);
        case Wave::Triangle: return 1.0 - 4.0 * std::fabs(phase - 0.5);
        case Wave::Saw: return 2.0 * phase - 1.0 - blep(phase, dt);
        case Wave::Square: {
            double v = phase < duty ? 1.0 : -1.0;
            v += blep(phase, dt);
            // The falling edge sits at duty, so the phase is shifted to bring that edge to 0 and
            // wrapped back into 0..1: phase 0.1 with duty 0.25 becomes 0.85.
            double p2 = phase - duty;
            if (p2 < 0) p2 += 1.0;
            v -= blep(p2, dt);
            return v;
        }
    }
    return 0;
}

size_t index(const Buffer& b, long i, bool wrap, bool& inside) {
    long n = static_cast<long>(b.size());
    if (wrap) {
        inside = n > 0;
        // The remainder takes the sign of i in C++, hence the second step: i = -3 with n = 10
        // gives -3, then 7.
        return static_cast<size_t>(((i % n) + n) % n);
    }
    inside = i >= 0 && i < n;
    return inside ? static_cast<size_t>(i) : 0;
}
}  // namespace

// A zero state would stay zero for good, which is why the constructor swaps a zero seed for 1.
uint32_t Rng::next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
// The upper 24 bits divided by 2^24 give 0 up to just below 1.
double Rng::uniform() { return (next() >> 8) / 16777216.0; }
double Rng::bipolar() { return uniform() * 2.0 - 1.0; }
int Rng::pick(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }

double midiHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

void add(Buffer& b, int rate, const Tone& t, bool wrap) {
    const long first = std::lround(t.start * rate);
    const long count = std::lround(t.dur * rate);
    double phase = 0;
    for (long k = 0; k < count; ++k) {
        bool inside = false;
        size_t i = index(b, first + k, wrap, inside);
        if (!inside) continue;
        double time = static_cast<double>(k) / rate;
        double u = static_cast<double>(k) / static_cast<double>(count);
        // The glide moves by equal ratios, so 400 to 100 Hz passes 200 Hz halfway. With f1 set, f0
        // must be above zero.
        double f = t.f1 > 0 ? t.f0 * std::pow(t.f1 / t.f0, u) : t.f0;
        if (t.vibrato > 0 && time > t.delayVibrato) {
            double depth = t.vibrato * std::min(1.0, (time - t.delayVibrato) / 0.2);
            f *= std::pow(2.0, depth * std::sin(kTwoPi * t.vibratoHz * time) / 12.0);
        }
        double env;
        if (time < t.attack)
            env = time / t.attack;
        else
            env = t.sustain + (1.0 - t.sustain) * std::exp(-(time - t.attack) / std::max(1e-4, t.decay));
        double left = t.dur - time;
        if (left < t.release) env *= std::max(0.0, left / t.release);
        double dt = f / rate;
        b[i] += static_cast<float>(t.gain * env * osc(t.wave, phase, dt, t.duty));
        // Phase is accumulated from the current frequency, so glides and vibrato cause no jumps in
        // the wave; osc needs it kept within 0..1.
        phase += dt;
        phase -= std::floor(phase);
    }
}

void add(Buffer& b, int rate, const Noise& n, Rng& rng, bool wrap) {
    const long first = std::lround(n.start * rate);
    const long count = std::lround(n.dur * rate);
    double lp = 0;
    for (long k = 0; k < count; ++k) {
        double time = static_cast<double>(k) / rate;
        double u = static_cast<double>(k) / static_cast<double>(std::max(1L, count));
        double cutoff = n.cutoff1 > 0 ? n.cutoff0 * std::pow(n.cutoff1 / n.cutoff0, u) : n.cutoff0;
        double a = 1.0 - std::exp(-kTwoPi * cutoff / rate);
        // The draw happens even for samples outside the buffer, so the generator always advances
        // by count.
        double x = rng.bipolar();
        lp += a * (x - lp);
        double v = n.highpass ? x - lp : lp;
        double env = time < n.attack ? time / n.attack : std::exp(-(time - n.attack) / std::max(1e-4, n.release));
        double tail = std::min(1.0, (n.dur - time) / 0.004);  // no click at the cut
        bool inside = false;
        size_t i = index(b, first + k, wrap, inside);
        if (inside) b[i] += static_cast<float>(n.gain * env * tail * v);
    }
}

void echo(Buffer& b, int rate, double delaySeconds, double feedback, double mix, bool loop) {
    const size_t d = static_cast<size_t>(std::lround(delaySeconds * rate));
    if (d == 0 || d >= b.size()) return;
    Buffer wet(b.size(), 0.0f);
    const int passes = loop ? 2 : 1;
    // On a loop the first pass starts from silence; the second starts with the first one's tail
    // already in wet.
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < b.size(); ++i) {
            float prev;
            if (i >= d)
                prev = wet[i - d];
            else
                prev = loop ? wet[b.size() - d + i] : 0.0f;
            float delayedDry = i >= d ? b[i - d] : (loop ? b[b.size() - d + i] : 0.0f);
            // With feedback 0.3 and mix 0.25, a sample of 1 returns as 0.25, 0.075, 0.0225 and so
            // on, one delay apart.
            wet[i] = static_cast<float>(delayedDry + feedback * prev);
        }
    }
    for (size_t i = 0; i < b.size(); ++i) b[i] += static_cast<float>(mix * wet[i]);
}

void lowpass(Buffer& b, int rate, double hz, bool loop) {
    const double a = 1.0 - std::exp(-kTwoPi * hz / rate);
    double y = loop && !b.empty() ? b.back() : 0.0;
    const int passes = loop ? 2 : 1;
    Buffer out(b.size());
    for (int pass = 0; pass < passes; ++pass)
        for (size_t i = 0; i < b.size(); ++i) {
            y += a * (b[i] - y);
            // On a loop the second pass overwrites the first, so the kept output starts from a
            // settled filter.
            out[i] = static_cast<float>(y);
        }
    b.swap(out);
}

}  // namespace assetgen::dsp

namespace assetgen {

void master(Buffer& b, int rate, double peak, double rms, double fadeMs) {
    if (b.empty()) return;
    double mean = 0;
    for (float s : b) mean += s;
    mean /= static_cast<double>(b.size());
    double top = 0, power = 0;
    for (float& s : b) {
        s = static_cast<float>(s - mean);
        top = std::max(top, std::fabs(static_cast<double>(s)));
        power += static_cast<double>(s) * s;
    }
    const double level = std::sqrt(power / static_cast<double>(b.size()));
    // The smaller gain wins, so neither limit is passed: peak 0.8 over 0.5 gives 1.6, rms 0.2 over
    // 0.1 gives 2, and 1.6 is used. Silence takes 0 to avoid dividing by zero.
    double gain = top > 0 ? std::min(peak / top, rms / level) : 0;
    // Limiting each fade to half the buffer keeps the two from overlapping.
    const size_t fade = std::min(b.size() / 2, static_cast<size_t>(fadeMs * rate / 1000.0));
    for (size_t i = 0; i < b.size(); ++i) {
        double g = gain;
        if (i < fade) g *= static_cast<double>(i) / static_cast<double>(fade);
        size_t fromEnd = b.size() - 1 - i;
        if (fromEnd < fade) g *= static_cast<double>(fromEnd) / static_cast<double>(fade);
        b[i] = static_cast<float>(b[i] * g);
    }
}

}  // namespace assetgen
