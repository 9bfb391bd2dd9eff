// Three gentle chiptune loops. Each is a whole number of bars; notes that
// ring past the last bar wrap onto the first, so the loop has no seam.
#include <array>
#include <cmath>

#include "tools/assetgen/sound.h"
#include "tools/assetgen/synth.h"

namespace assetgen {

using namespace dsp;

namespace {

// Other parts are placed relative to root: the bass an octave below, the pad one above, the
// arpeggio two above.
struct Chord {
    int root;  // MIDI, around the third octave
    bool minor;
};

// The songs at the end fill this by position, so reordering fields changes them without an error
// wherever the types still convert.
struct Song {
    double bpm;
    std::vector<Chord> progression;  // one chord a bar, repeated over the song
    bool minorKey;
    int key;  // MIDI of the tonic, lead octave
    uint32_t seed;
    int introBars;  // bars before the lead comes in
    double drums;   // 0 .. 1
    double leadDuty;
    int bassStyle;  // 0 halves, 1 walking eighths
};

std::array<int, 3> triad(const Chord& c) { return {c.root, c.root + (c.minor ? 3 : 4), c.root + 7}; }

// Scale steps of the lead (pentatonic keeps every pick consonant).
int scaleNote(const Song& s, int degree) {
    static const int major[] = {0, 2, 4, 7, 9};
    static const int minor[] = {0, 3, 5, 7, 10};
    const int* sc = s.minorKey ? minor : major;
    // Division rounded down, so that d stays within 0 to 4 below the tonic too: degree -1 gives
    // octave -1 and step 4, while degree 7 gives octave 1 and step 2.
    int oct = degree >= 0 ? degree / 5 : -((-degree + 4) / 5);
    int d = degree - oct * 5;
    return s.key + oct * 12 + sc[d];
}

// Nearest scale degree whose note is a tone of the chord.
int chordDegree(const Song& s, const Chord& c, int near) {
    auto tones = triad(c);
    // Searches outward up to five degrees, trying upward first, so a tie goes to the higher note.
    // In C major over an F chord, degree 6 is a D; 7 is an E and fails, 5 is a C and is returned.
    for (int off = 0; off < 6; ++off)
        for (int sign : {1, -1}) {
            int d = near + sign * off;
            int pc = ((scaleNote(s, d) % 12) + 12) % 12;
            for (int t : tones)
                if (pc == t % 12) return d;
        }
    return near;
}

struct Note {
    double beat;  // from the phrase start
    double len;   // beats
    int degree;
};

// A two-bar phrase: rhythm from a few friendly patterns, pitches a gentle walk.
std::vector<Note> phrase(const Song& s, Rng& rng, const Chord& c1, const Chord& c2, int startDegree) {
    // Each pattern adds up to 8 beats and has a note starting at beat 4, so no note straddles the
    // bar line. New patterns must keep both, as the chord is chosen by where a note starts.
    static const std::vector<std::vector<double>> rhythms = {
        {1, 0.5, 0.5, 1, 1, 1.5, 0.5, 2},
        {0.5, 0.5, 1, 0.5, 0.5, 1, 2, 2},
        {1.5, 0.5, 1, 1, 1, 1, 2},
        {1, 1, 0.5, 0.5, 1, 3, 1},
    };
    // Picks come from the song's seeded generator, so adding or removing one changes the picks
    // after it and thus the tune.
    const auto& r = rhythms[static_cast<size_t>(rng.pick(0, static_cast<int>(rhythms.size()) - 1))];
    std::vector<Note> notes;
    double beat = 0;
    int d = startDegree;
    for (double len : r) {
        const Chord& c = beat < 4 ? c1 : c2;
        bool strong = std::fmod(beat, 2.0) == 0.0;
        int step = rng.pick(-2, 2);
        d += step;
        // Turns the walk back into degrees 2 to 9. The chord fit comes afterwards and may step
        // outside again.
        if (d < 2) d = 2 + rng.pick(0, 1);
        if (d > 9) d = 9 - rng.pick(0, 1);
        // Notes on beats 0, 2, 4 and 6 land on chord tones; those between may pass through any
        // scale step.
        if (strong) d = chordDegree(s, c, d);
        notes.push_back({beat, len, d});
        beat += len;
    }
    return notes;
}

// Adds one song to a buffer the caller has already sized. The accompaniment goes straight into
// out, bar by bar; the lead is built in its own buffer so that the echo touches nothing else.
void compose(Buffer& out, int rate, const Song& s) {
    const double beat = 60.0 / s.bpm;
    const double bar = beat * 4;
    // The buffer's length sets the number of bars: at 100 bpm a bar lasts 2.4 s, so 38.4 s makes
    // 16. Rounding absorbs a length cut to whole samples.
    const int bars = static_cast<int>(std::lround(static_cast<double>(out.size()) / rate / bar));
    Rng rng(s.seed);
    Buffer lead(out.size(), 0.0f);
    auto chordAt = [&](int b) { return s.progression[static_cast<size_t>(b) % s.progression.size()]; };

    for (int b = 0; b < bars; ++b) {
        const double t0 = b * bar;
        const Chord c = chordAt(b);
        const auto tones = triad(c);
        // Soft pad under everything.
        for (int t : tones) {
            // Lasts 0.05 s beyond the bar so that successive chords overlap.
            Tone pad{.start = t0,
                     .dur = bar + 0.05,
                     .f0 = midiHz(t + 12),
                     .wave = Wave::Triangle,
                     .gain = 0.045,
                     .attack = 0.08,
                     .decay = 0.6,
                     .sustain = 0.7,
                     .release = 0.12};
            add(out, rate, pad, true);
        }
        // Bass.
        const int bassNotes = s.bassStyle == 0 ? 2 : 8;
        for (int i = 0; i < bassNotes; ++i) {
            double len = bar / bassNotes;
            int note = c.root - 12;
            if (s.bassStyle == 1) {
                static const int walk[] = {0, 12, 7, 12, 0, 12, 7, 10};
                // The 10 in walk is a marker for the chord's colour: it stays a minor seventh over
                // a minor chord and becomes a major sixth, 9, over a major one.
                note += walk[i] == 10 ? (c.minor ? 10 : 9) : walk[i];
            } else if (i == 1) {
                // Half-note style plays the root, then the fifth.
                note += 7;
            }
            Tone bass{.start = t0 + i * len,
                      .dur = len * 0.92,
                      .f0 = midiHz(note),
                      .wave = Wave::Triangle,
                      .gain = 0.32,
                      .attack = 0.004,
                      .decay = len * 0.6,
                      .sustain = 0.55,
                      .release = 0.03};
            add(out, rate, bass, true);
        }
        // Arpeggio in sixteenths, quiet and bright.
        static const int order[] = {0, 1, 2, 3, 2, 1, 0, 1};
        for (int i = 0; i < 16; ++i) {
            int k = order[i % 8];
            // Index 3 stands for the root an octave up, so a C chord runs C E G C G E C E.
            int note = (k == 3 ? tones[0] + 12 : tones[static_cast<size_t>(k)]) + 24;
            Tone arp{.start = t0 + i * beat / 4,
                     .dur = beat / 4 * 0.9,
                     .f0 = midiHz(note),
                     .wave = Wave::Square,
                     .duty = 0.125,
                     .gain = (b < s.introBars) ? 0.06 : 0.045,
                     .attack = 0.002,
                     .decay = 0.04,
                     .sustain = 0.3,
                     .release = 0.02};
            add(out, rate, arp, true);
        }
        // Drums.
        if (s.drums > 0) {
            for (int q = 0; q < 4; ++q) {
                double t = t0 + q * beat;
                // Kick on the first and third beats. The snare on the others needs drums above
                // 0.5, so the menu song at 0.35 has none, while the hats never drop below half
                // strength.
                if (q == 0 || q == 2) {
                    Tone kick{.start = t,
                              .dur = 0.18,
                              .f0 = 130,
                              .f1 = 42,
                              .wave = Wave::Sine,
                              .gain = 0.5 * s.drums,
                              .attack = 0.002,
                              .decay = 0.06,
                              .sustain = 0.1,
                              .release = 0.06};
                    add(out, rate, kick, true);
                } else if (s.drums > 0.5) {
                    Noise snare{.start = t, .dur = 0.14, .gain = 0.22 * s.drums, .release = 0.04, .cutoff0 = 5000};
                    add(out, rate, snare, rng, true);
                }
                for (int e = 0; e < 2; ++e) {
                    Noise hat{.start = t + e * beat / 2,
                              .dur = 0.05,
                              .gain = (e == 0 ? 0.09 : 0.06) * std::max(0.5, s.drums),
                              .release = 0.012,
                              .cutoff0 = 7000,
                              .highpass = true};
                    add(out, rate, hat, rng, true);
                }
            }
        }
    }

    // The lead, in two-bar phrases shaped A A' B A'' over each eight bars.
    std::vector<Note> a, bPhrase;
    // Degree 5 is the tonic one octave up. Later phrases start from the last degree played, which
    // keeps the line connected.
    int degree = 5;
    for (int b = s.introBars; b + 1 < bars + s.introBars; b += 2) {
        // With two intro bars, b = 2, 4, 6, 8 gives 0, 1, 2, 3, that is A, A', B, A''.
        int inGroup = ((b - s.introBars) / 2) % 4;
        const Chord c1 = chordAt(b), c2 = chordAt(b + 1);
        std::vector<Note> notes;
        if (inGroup == 0 || a.empty()) {
            a = phrase(s, rng, c1, c2, degree);
            notes = a;
        } else if (inGroup == 2) {
            bPhrase = phrase(s, rng, c1, c2, degree + 2);
            notes = bPhrase;
        } else {
            notes = a;  // the answer: same rhythm, ending re-fit to its chords
            // Halves the phrase by note count, not by time, so a re-fitted note can still lie in
            // the first bar; hence the check on its beat. The last answer searches from one degree
            // lower, the other from one higher.
            for (size_t i = notes.size() / 2; i < notes.size(); ++i) {
                const Chord& c = notes[i].beat < 4 ? c1 : c2;
                notes[i].degree = chordDegree(s, c, notes[i].degree + (inGroup == 3 ? -1 : 1));
            }
        }
        if (b >= bars) break;
        for (const Note& n : notes) {
            Tone t{.start = b * bar + n.beat * beat,
                   .dur = n.len * beat * 0.95,
                   .f0 = midiHz(scaleNote(s, n.degree)),
                   .wave = Wave::Square,
                   .duty = s.leadDuty,
                   .gain = 0.16,
                   .attack = 0.006,
                   .decay = 0.12,
                   .sustain = 0.55,
                   .release = 0.05,
                   .vibrato = n.len >= 1.5 ? 0.18 : 0.0,
                   .delayVibrato = 0.18};
            add(lead, rate, t, true);
            degree = n.degree;
        }
    }
    // Three quarters of a beat is a dotted eighth, 0.375 s at 120 bpm. This comes before the mix,
    // and the lowpass after it, so the filter covers everything.
    echo(lead, rate, beat * 0.75, 0.3, 0.35, true);
    for (size_t i = 0; i < out.size(); ++i) out[i] += lead[i];
    lowpass(out, rate, 9000, true);
}

}  // namespace

// The four chords fill 9.6 s, so a seamless loop needs a buffer that is a multiple of that.
void musicMenu(Buffer& out, int rate) {
    // Calm and bright: C, Am, F, G.
    Song s{100, {{48, false}, {45, true}, {41, false}, {43, false}}, false, 72, 1001, 2, 0.35, 0.25, 0};
    compose(out, rate, s);
}

// At 120 bpm the progression repeats every 8 s; the lead uses the minor scale and the bass walks.
void musicGameA(Buffer& out, int rate) {
    // Bouncy climb in A minor: Am, F, C, G.
    Song s{120, {{45, true}, {41, false}, {48, false}, {43, false}}, true, 69, 2002, 2, 0.8, 0.5, 1};
    compose(out, rate, s);
}

// The quickest of the three: a bar lasts 1.875 s and the progression 7.5 s.
void musicGameB(Buffer& out, int rate) {
    // Sunny in D: D, Bm, G, A.
    Song s{128, {{50, false}, {47, true}, {43, false}, {45, false}}, false, 74, 3003, 2, 0.7, 0.25, 1};
    compose(out, rate, s);
}

}  // namespace assetgen
