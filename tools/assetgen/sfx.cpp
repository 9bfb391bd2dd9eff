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
void arpeggio(Buffer& b, int rate, std::initializer_list<double> notes, double start, double step, double hold, Wave w,
              double duty, double gain) {
    // Each note goes through add, which sums into the buffer and drops samples past its end, so
    // the caller must leave room for the last note's hold.
    double t = start;
    for (double n : notes) {
        // Decay and release scale with hold, so a short note still fades out within its own
        // length: a hold of 0.14 s gives a release of 0.056 s, while 0.3 s is capped at 0.06 s.
        Tone tone{.start = t,
                  .dur = hold,
                  .f0 = midiHz(n),
                  .wave = w,
                  .duty = duty,
                  .gain = gain,
                  .decay = hold * 0.5,
                  .sustain = 0.35,
                  .release = std::min(0.06, hold * 0.4)};
        add(b, rate, tone);
        // Time moves on by step, not hold, so a hold longer than the step makes notes overlap and
        // their gains add up: 0.16 s notes 0.07 s apart sound up to three at once.
        t += step;
    }
}
}  // namespace

void sfxClick(Buffer& b, int rate) {
    Tone t{.dur = 0.07,
           .f0 = 1500,
           .f1 = 900,
           .wave = Wave::Sine,
           .gain = 0.8,
           .attack = 0.001,
           .decay = 0.018,
           .sustain = 0,
           .release = 0.02};
    add(b, rate, t);
    // The fixed seed gives the same noise on every run; changing it changes the rendered sound.
    Rng rng(11);
    // The release is a time constant here: after the default 1 ms attack, the remaining 11 ms
    // bring the burst down to about 3 % of its level.
    Noise n{.dur = 0.012, .gain = 0.25, .release = 0.003, .cutoff0 = 6000};
    add(b, rate, n, rng);
}

void sfxStart(Buffer& b, int rate) {
    // A bubble pop: a fast upward blip with a rounder body under it.
    Tone t{.dur = 0.16,
           .f0 = 320,
           .f1 = 1100,
           .wave = Wave::Sine,
           .gain = 0.8,
           .attack = 0.002,
           .decay = 0.05,
           .sustain = 0.1,
           .release = 0.05};
    add(b, rate, t);
    // The copy keeps the blip's attack and release; everything else that shapes the sound is set
    // again below. It enters at 0.05 s, while the blip lasts until 0.16 s, so the two blend.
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
    // Taking the duration from the buffer makes the sweep end with it, whatever its length. The
    // cutoff rises by equal ratios, so halfway through it is near 1450 Hz, not 2350.
    Noise n{.dur = len(b, rate), .gain = 1.0, .attack = 0.12, .release = 0.11, .cutoff0 = 500, .cutoff1 = 4200};
    add(b, rate, n, rng);
    Tone t{.start = 0.03,
           .dur = 0.3,
           .f0 = 260,
           .f1 = 700,
           .wave = Wave::Sine,
           .gain = 0.12,
           .attack = 0.08,
           .decay = 0.2,
           .sustain = 0.2,
           .release = 0.12};
    add(b, rate, t);
}

void sfxBlast(Buffer& b, int rate) {
    Rng rng(37);
    // The crack spans the whole buffer while its cutoff falls from 5000 to 180 Hz, so the noise
    // turns from a bright snap into a rumble.
    Noise crack{.dur = len(b, rate), .gain = 1.0, .attack = 0.002, .release = 0.22, .cutoff0 = 5000, .cutoff1 = 180};
    add(b, rate, crack, rng);
    Tone boom{.dur = 0.8,
              .f0 = 110,
              .f1 = 34,
              .wave = Wave::Sine,
              .gain = 0.9,
              .attack = 0.003,
              .decay = 0.25,
              .sustain = 0.05,
              .release = 0.3};
    // Crack and boom together can pass 1.0; add does not clip, and the float samples keep the
    // excess.
    add(b, rate, boom);
    // The filter works on what is already in the buffer, so it has to follow both voices; one
    // added later would stay unfiltered.
    lowpass(b, rate, 6000, false);
}

void sfxSprint(Buffer& b, int rate) {
    arpeggio(b, rate, {72, 76, 79, 84, 88, 91}, 0.0, 0.07, 0.16, Wave::Square, 0.25, 0.28);
    // The held note lands where a seventh arpeggio note would: six steps of 0.07 s make 0.42 s.
    // Move it if the note count or the step changes.
    Tone top{.start = 0.42,
             .dur = 0.7,
             .f0 = midiHz(96),
             .wave = Wave::Square,
             .duty = 0.125,
             .gain = 0.18,
             .decay = 0.2,
             .sustain = 0.3,
             .release = 0.35,
             .vibrato = 0.3,
             .delayVibrato = 0.05};
    add(b, rate, top);
    Rng rng(41);
    Noise whoosh{.dur = 0.55, .gain = 0.35, .attack = 0.2, .release = 0.12, .cutoff0 = 800, .cutoff1 = 7000};
    add(b, rate, whoosh, rng);
    // The echo comes last so that it repeats all the voices. It does not lengthen the buffer, so
    // repeats past the end are lost.
    echo(b, rate, 0.11, 0.3, 0.25, false);
}

void sfxBolted(Buffer& b, int rate) {
    // One generator feeds both the zaps and the crackle. Each zap draws two numbers, so another
    // zap would also change the crackle that follows.
    Rng rng(53);
    // Electric zaps: jumpy square chirps with crackle.
    for (int i = 0; i < 6; ++i) {
        // Start pitches lie from 600 up to just under 2000 Hz, and each zap falls to 40 to 70 % of
        // its own start: 1000 Hz with a drop of 0.5 ends at 500 Hz.
        const double f0 = 600 + rng.uniform() * 1400;
        const double drop = 0.4 + rng.uniform() * 0.3;
        Tone z{.start = i * 0.055,
               .dur = 0.05,
               .f0 = f0,
               .f1 = f0 * drop,
               .wave = Wave::Square,
               .duty = 0.3,
               .gain = 0.2,
               .decay = 0.02,
               .sustain = 0.4,
               .release = 0.01};
        add(b, rate, z);
    }
    Noise crackle{.dur = 0.36, .gain = 0.25, .release = 0.12, .cutoff0 = 3000, .highpass = true};
    add(b, rate, crackle, rng);
    // The last zap starts at 0.275 s and ends at 0.325 s, just before this arpeggio comes in at
    // 0.34 s.
    arpeggio(b, rate, {79, 83, 86, 91}, 0.34, 0.08, 0.3, Wave::Square, 0.5, 0.22);
    echo(b, rate, 0.09, 0.35, 0.3, false);
}

void sfxFreeze(Buffer& b, int rate) {
    // Icy bells falling, with a glassy shimmer.
    double notes[] = {100, 95, 91, 88, 83};
    // The bound must match the number of notes. Bells start 0.09 s apart but last 0.75 s, so all
    // five ring together for a while.
    for (int i = 0; i < 5; ++i) {
        Tone bell{.start = i * 0.09,
                  .dur = 0.75,
                  .f0 = midiHz(notes[i]),
                  .wave = Wave::Sine,
                  .gain = 0.35,
                  .attack = 0.002,
                  .decay = 0.18,
                  .sustain = 0.0,
                  .release = 0.2};
        add(b, rate, bell);
        Tone over = bell;
        // Sines have no band limiting, so this partial must stay below half the sample rate: the
        // top bell, about 2637 Hz, puts it near 7280 Hz.
        over.f0 *= 2.76;  // the inharmonic partial that makes it a bell
        over.gain = 0.1;
        // The partial decays three times as fast as the bell, leaving a bright strike and a
        // plainer ring.
        over.decay = 0.06;
        add(b, rate, over);
    }
    Rng rng(61);
    Noise shimmer{.dur = 1.0, .gain = 0.12, .attack = 0.05, .release = 0.35, .cutoff0 = 7000, .highpass = true};
    add(b, rate, shimmer, rng);
    echo(b, rate, 0.13, 0.4, 0.35, false);
}

void sfxWhale(Buffer& b, int rate) {
    // A deep whale song under a bright fanfare.
    Tone song{.dur = 1.2,
              .f0 = 150,
              .f1 = 260,
              .wave = Wave::Triangle,
              .gain = 0.5,
              .attack = 0.15,
              .decay = 0.4,
              .sustain = 0.7,
              .release = 0.4,
              .vibrato = 0.6,
              .vibratoHz = 4};
    add(b, rate, song);
    arpeggio(b, rate, {72, 76, 79}, 0.25, 0.1, 0.2, Wave::Square, 0.25, 0.18);
    // This starts one step after the arpeggio's last note, at 0.25 + 3 * 0.1 = 0.55 s, and
    // overlaps that note's final 0.1 s.
    Tone hold{.start = 0.55,
              .dur = 0.95,
              .f0 = midiHz(84),
              .wave = Wave::Square,
              .duty = 0.25,
              .gain = 0.17,
              .decay = 0.3,
              .sustain = 0.5,
              .release = 0.45,
              .vibrato = 0.25};
    add(b, rate, hold);
    // Copying the held note keeps start, vibrato and fade in step; only the pitch, five semitones
    // lower, and the gain differ.
    Tone fifth = hold;
    fifth.f0 = midiHz(79);
    fifth.gain = 0.1;
    add(b, rate, fifth);
    echo(b, rate, 0.15, 0.3, 0.25, false);
}

void sfxCountUp(Buffer& b, int rate) {
    // One tick per step of the count-up (every 50 ms), rising, then a ding.
    for (int i = 0; i < 29; ++i) {
        // The pitch climbs 0.6 semitone a tick, from 72 to 88.8; midiHz accepts fractions. The
        // last tick starts at 1.4 s and is over by 1.435 s, before the ding at 1.45 s.
        Tone tick{.start = i * 0.05,
                  .dur = 0.035,
                  .f0 = midiHz(72 + i * 0.6),
                  .wave = Wave::Square,
                  .duty = 0.25,
                  .gain = 0.22,
                  .decay = 0.012,
                  .sustain = 0.2,
                  .release = 0.01};
        add(b, rate, tick);
    }
    arpeggio(b, rate, {91, 96}, 1.45, 0.03, 0.14, Wave::Sine, 0.5, 0.45);
}

void sfxNewScore(Buffer& b, int rate) {
    arpeggio(b, rate, {72, 76, 79}, 0.0, 0.11, 0.18, Wave::Square, 0.5, 0.22);
    double chord[] = {84, 88, 91};
    for (double n : chord) {
        // The three chord notes sound together, so each has a low gain: 0.12 apiece adds up to at
        // most about 0.36.
        Tone t{.start = 0.36,
               .dur = 1.5,
               .f0 = midiHz(n),
               .wave = Wave::Square,
               .duty = 0.25,
               .gain = 0.12,
               .decay = 0.4,
               .sustain = 0.45,
               .release = 0.6,
               .vibrato = 0.2};
        add(b, rate, t);
    }
    Rng rng(71);
    for (int i = 0; i < 10; ++i) {
        Tone sparkle{.start = 0.4 + i * 0.11,
                     .dur = 0.12,
                     .f0 = midiHz(96 + rng.pick(0, 7)),
                     .wave = Wave::Sine,
                     .gain = 0.12,
                     .decay = 0.03,
                     .sustain = 0};
        add(b, rate, sparkle);
    }
    echo(b, rate, 0.12, 0.3, 0.25, false);
}

void sfxEnd(Buffer& b, int rate) {
    // A gentle "aww": three falling notes, the last one wobbling down.
    double notes[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i) {
        Tone t{.start = i * 0.3,
               .dur = 0.28,
               .f0 = midiHz(notes[i]),
               .wave = Wave::Square,
               .duty = 0.5,
               .gain = 0.2,
               .decay = 0.1,
               .sustain = 0.6,
               .release = 0.06};
        add(b, rate, t);
    }
    // It follows the three notes at 3 * 0.3 = 0.9 s and slides down two semitones. The vibrato
    // starts after 0.1 s and takes another 0.2 s to reach full depth.
    Tone last{.start = 0.9,
              .dur = 0.85,
              .f0 = midiHz(64),
              .f1 = midiHz(62),
              .wave = Wave::Square,
              .gain = 0.2,
              .decay = 0.3,
              .sustain = 0.6,
              .release = 0.4,
              .vibrato = 0.5,
              .vibratoHz = 6,
              .delayVibrato = 0.1};
    add(b, rate, last);
    // The bass inherits the last note's decay, sustain and release. Its 1.75 s equals 0.9 + 0.85,
    // so both fade out together, and the inherited vibrato has to be switched off.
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
