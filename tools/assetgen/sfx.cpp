// Short effects: clicks, pops, whooshes, the blast, one jingle per tool and
// the results stingers. Each fills its whole buffer and ends in silence.
#include <cmath>

#include "tools/assetgen/sound.h"
#include "tools/assetgen/synth.h"

namespace assetgen {

using namespace dsp;

namespace {
double len(const Buffer& b, int rate) { return static_cast<double>(b.size()) / rate; }

// A quick chip arpeggio: notes (MIDI) `step` seconds apart.
void arpeggio(Buffer& b, int rate, std::initializer_list<double> notes, double start, double step, double hold,
              Wave w, double duty, double gain) {
    double t = start;
    for (double n : notes) {
        Tone tone;
        tone.start = t;
        tone.dur = hold;
        tone.f0 = midiHz(n);
        tone.wave = w;
        tone.duty = duty;
        tone.gain = gain;
        tone.decay = hold * 0.5;
        tone.sustain = 0.35;
        tone.release = std::min(0.06, hold * 0.4);
        add(b, rate, tone);
        t += step;
    }
}
}  // namespace

void sfxClick(Buffer& b, int rate) {
    Tone t;
    t.dur = 0.07;
    t.f0 = 1500;
    t.f1 = 900;
    t.wave = Wave::Sine;
    t.gain = 0.8;
    t.attack = 0.001;
    t.decay = 0.018;
    t.sustain = 0;
    t.release = 0.02;
    add(b, rate, t);
    Rng rng(11);
    Noise n;
    n.dur = 0.012;
    n.gain = 0.25;
    n.release = 0.003;
    n.cutoff0 = 6000;
    add(b, rate, n, rng);
}

void sfxStart(Buffer& b, int rate) {
    // A bubble pop: a fast upward blip with a rounder body under it.
    Tone t;
    t.dur = 0.16;
    t.f0 = 320;
    t.f1 = 1100;
    t.wave = Wave::Sine;
    t.gain = 0.8;
    t.attack = 0.002;
    t.decay = 0.05;
    t.sustain = 0.1;
    t.release = 0.05;
    add(b, rate, t);
    Tone ring = t;
    ring.start = 0.05;
    ring.dur = 0.22;
    ring.f0 = 1320;
    ring.f1 = 1250;
    ring.wave = Wave::Triangle;
    ring.gain = 0.25;
    ring.decay = 0.06;
    ring.sustain = 0;
    add(b, rate, ring);
}

void sfxMoving(Buffer& b, int rate) {
    Rng rng(23);
    Noise n;
    n.dur = len(b, rate);
    n.gain = 1.0;
    n.attack = 0.12;
    n.release = 0.11;
    n.cutoff0 = 500;
    n.cutoff1 = 4200;
    add(b, rate, n, rng);
    Tone t;
    t.start = 0.03;
    t.dur = 0.3;
    t.f0 = 260;
    t.f1 = 700;
    t.wave = Wave::Sine;
    t.gain = 0.12;
    t.attack = 0.08;
    t.decay = 0.2;
    t.sustain = 0.2;
    t.release = 0.12;
    add(b, rate, t);
}

void sfxBlast(Buffer& b, int rate) {
    Rng rng(37);
    Noise crack;
    crack.dur = len(b, rate);
    crack.gain = 1.0;
    crack.attack = 0.002;
    crack.release = 0.22;
    crack.cutoff0 = 5000;
    crack.cutoff1 = 180;
    add(b, rate, crack, rng);
    Tone boom;
    boom.dur = 0.8;
    boom.f0 = 110;
    boom.f1 = 34;
    boom.wave = Wave::Sine;
    boom.gain = 0.9;
    boom.attack = 0.003;
    boom.decay = 0.25;
    boom.sustain = 0.05;
    boom.release = 0.3;
    add(b, rate, boom);
    lowpass(b, rate, 6000, false);
}

void sfxSprint(Buffer& b, int rate) {
    arpeggio(b, rate, {72, 76, 79, 84, 88, 91}, 0.0, 0.07, 0.16, Wave::Square, 0.25, 0.28);
    Tone top;
    top.start = 0.42;
    top.dur = 0.7;
    top.f0 = midiHz(96);
    top.wave = Wave::Square;
    top.duty = 0.125;
    top.gain = 0.18;
    top.decay = 0.2;
    top.sustain = 0.3;
    top.release = 0.35;
    top.vibrato = 0.3;
    top.delayVibrato = 0.05;
    add(b, rate, top);
    Rng rng(41);
    Noise whoosh;
    whoosh.dur = 0.55;
    whoosh.gain = 0.35;
    whoosh.attack = 0.2;
    whoosh.release = 0.12;
    whoosh.cutoff0 = 800;
    whoosh.cutoff1 = 7000;
    add(b, rate, whoosh, rng);
    echo(b, rate, 0.11, 0.3, 0.25, false);
}

void sfxBolted(Buffer& b, int rate) {
    Rng rng(53);
    // Electric zaps: jumpy square chirps with crackle.
    for (int i = 0; i < 6; ++i) {
        Tone z;
        z.start = i * 0.055;
        z.dur = 0.05;
        z.f0 = 600 + rng.uniform() * 1400;
        z.f1 = z.f0 * (0.4 + rng.uniform() * 0.3);
        z.wave = Wave::Square;
        z.duty = 0.3;
        z.gain = 0.2;
        z.decay = 0.02;
        z.sustain = 0.4;
        z.release = 0.01;
        add(b, rate, z);
    }
    Noise crackle;
    crackle.dur = 0.36;
    crackle.gain = 0.25;
    crackle.release = 0.12;
    crackle.cutoff0 = 3000;
    crackle.highpass = true;
    add(b, rate, crackle, rng);
    arpeggio(b, rate, {79, 83, 86, 91}, 0.34, 0.08, 0.3, Wave::Square, 0.5, 0.22);
    echo(b, rate, 0.09, 0.35, 0.3, false);
}

void sfxFreeze(Buffer& b, int rate) {
    // Icy bells falling, with a glassy shimmer.
    double notes[] = {100, 95, 91, 88, 83};
    for (int i = 0; i < 5; ++i) {
        Tone bell;
        bell.start = i * 0.09;
        bell.dur = 0.75;
        bell.f0 = midiHz(notes[i]);
        bell.wave = Wave::Sine;
        bell.gain = 0.35;
        bell.attack = 0.002;
        bell.decay = 0.18;
        bell.sustain = 0.0;
        bell.release = 0.2;
        add(b, rate, bell);
        Tone over = bell;
        over.f0 *= 2.76;  // the inharmonic partial that makes it a bell
        over.gain = 0.1;
        over.decay = 0.06;
        add(b, rate, over);
    }
    Rng rng(61);
    Noise shimmer;
    shimmer.dur = 1.0;
    shimmer.gain = 0.12;
    shimmer.attack = 0.05;
    shimmer.release = 0.35;
    shimmer.cutoff0 = 7000;
    shimmer.highpass = true;
    add(b, rate, shimmer, rng);
    echo(b, rate, 0.13, 0.4, 0.35, false);
}

void sfxWhale(Buffer& b, int rate) {
    // A deep whale song under a bright fanfare.
    Tone song;
    song.dur = 1.2;
    song.f0 = 150;
    song.f1 = 260;
    song.wave = Wave::Triangle;
    song.gain = 0.5;
    song.attack = 0.15;
    song.decay = 0.4;
    song.sustain = 0.7;
    song.release = 0.4;
    song.vibrato = 0.6;
    song.vibratoHz = 4;
    add(b, rate, song);
    arpeggio(b, rate, {72, 76, 79}, 0.25, 0.1, 0.2, Wave::Square, 0.25, 0.18);
    Tone hold;
    hold.start = 0.55;
    hold.dur = 0.95;
    hold.f0 = midiHz(84);
    hold.wave = Wave::Square;
    hold.duty = 0.25;
    hold.gain = 0.17;
    hold.decay = 0.3;
    hold.sustain = 0.5;
    hold.release = 0.45;
    hold.vibrato = 0.25;
    add(b, rate, hold);
    Tone fifth = hold;
    fifth.f0 = midiHz(79);
    fifth.gain = 0.1;
    add(b, rate, fifth);
    echo(b, rate, 0.15, 0.3, 0.25, false);
}

void sfxCountUp(Buffer& b, int rate) {
    // One tick per step of the count-up (every 50 ms), rising, then a ding.
    for (int i = 0; i < 29; ++i) {
        Tone tick;
        tick.start = i * 0.05;
        tick.dur = 0.035;
        tick.f0 = midiHz(72 + i * 0.6);
        tick.wave = Wave::Square;
        tick.duty = 0.25;
        tick.gain = 0.22;
        tick.decay = 0.012;
        tick.sustain = 0.2;
        tick.release = 0.01;
        add(b, rate, tick);
    }
    arpeggio(b, rate, {91, 96}, 1.45, 0.03, 0.14, Wave::Sine, 0.5, 0.45);
}

void sfxNewScore(Buffer& b, int rate) {
    arpeggio(b, rate, {72, 76, 79}, 0.0, 0.11, 0.18, Wave::Square, 0.5, 0.22);
    double chord[] = {84, 88, 91};
    for (double n : chord) {
        Tone t;
        t.start = 0.36;
        t.dur = 1.5;
        t.f0 = midiHz(n);
        t.wave = Wave::Square;
        t.duty = 0.25;
        t.gain = 0.12;
        t.decay = 0.4;
        t.sustain = 0.45;
        t.release = 0.6;
        t.vibrato = 0.2;
        add(b, rate, t);
    }
    Rng rng(71);
    for (int i = 0; i < 10; ++i) {
        Tone sparkle;
        sparkle.start = 0.4 + i * 0.11;
        sparkle.dur = 0.12;
        sparkle.f0 = midiHz(96 + rng.pick(0, 7));
        sparkle.wave = Wave::Sine;
        sparkle.gain = 0.12;
        sparkle.decay = 0.03;
        sparkle.sustain = 0;
        add(b, rate, sparkle);
    }
    echo(b, rate, 0.12, 0.3, 0.25, false);
}

void sfxEnd(Buffer& b, int rate) {
    // A gentle "aww": three falling notes, the last one wobbling down.
    double notes[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i) {
        Tone t;
        t.start = i * 0.3;
        t.dur = 0.28;
        t.f0 = midiHz(notes[i]);
        t.wave = Wave::Square;
        t.duty = 0.5;
        t.gain = 0.2;
        t.decay = 0.1;
        t.sustain = 0.6;
        t.release = 0.06;
        add(b, rate, t);
    }
    Tone last;
    last.start = 0.9;
    last.dur = 0.85;
    last.f0 = midiHz(64);
    last.f1 = midiHz(62);
    last.wave = Wave::Square;
    last.gain = 0.2;
    last.decay = 0.3;
    last.sustain = 0.6;
    last.release = 0.4;
    last.vibrato = 0.5;
    last.vibratoHz = 6;
    last.delayVibrato = 0.1;
    add(b, rate, last);
    Tone bass = last;
    bass.start = 0;
    bass.dur = 1.75;
    bass.f0 = midiHz(40);
    bass.f1 = midiHz(38);
    bass.wave = Wave::Triangle;
    bass.gain = 0.3;
    bass.vibrato = 0;
    add(b, rate, bass);
    lowpass(b, rate, 5000, false);
}

}  // namespace assetgen
