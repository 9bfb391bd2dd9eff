#include "tools/assetgen/movie.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "tools/assetgen/art.h"
#include "tools/assetgen/sound.h"
#include "tools/assetgen/synth.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// When things happen, in seconds.
constexpr double kStoneAt[3] = {0, 0.35, 0.7};
constexpr double kStones[3][2] = {{90, 420}, {230, 350}, {150, 290}};
constexpr double kHopAt = 0.6, kHopSeconds = 0.9;
constexpr double kTitleAt = 2.0;
constexpr double kBurstAt = 2.5;
constexpr double kFriendAt[4] = {2.7, 3.0, 3.3, 3.6};
constexpr double kCloseAt = 5.0;

double ease(double t) { return t <= 0 ? 0 : t >= 1 ? 1 : 1 - std::pow(1 - t, 3); }
// A springy pop-in: overshoots and settles.
double pop(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return 1 + std::sin(t * kPi * 2.5) * std::exp(-t * 5) * 0.6 - std::exp(-t * 8) * (1 - t);
}

// Big-endian atom writer.
struct Atoms {
    std::vector<uint8_t> b;
    void u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v & 0xffff);
    }
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(t[i]));
    }
    void zeros(int n) {
        for (int i = 0; i < n; ++i) u8(0);
    }
    size_t open(const char* t) {
        size_t at = b.size();
        u32(0);
        tag(t);
        return at;
    }
    void close(size_t at) {
        uint32_t size = static_cast<uint32_t>(b.size() - at);
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
    }
    void matrix() {
        const uint32_t m[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
        for (uint32_t v : m) u32(v);
    }
    void handler(const char* kind, const char* sub, const std::string& name) {
        size_t at = open("hdlr");
        u32(0);
        tag(kind);
        tag(sub);
        zeros(12);
        pascal(name, 0);
        close(at);
    }
    void pascal(const std::string& s, int field) {
        u8(static_cast<uint32_t>(s.size()));
        for (char c : s) u8(static_cast<uint8_t>(c));
        if (field > 0) zeros(field - 1 - static_cast<int>(s.size()));
    }
};

}  // namespace

namespace {

// What differs between the picture's track and the sound's.
struct Track {
    uint32_t id = 1;
    uint32_t timescale = 1, duration = 0;  // in the track's own units
    uint32_t movieDuration = 0;            // in the movie's units
    bool sound = false;
    int width = 0, height = 0;
    std::function<void(Atoms&)> sampleDescription;
    uint32_t sharedSize = 0;  // bytes of every sample, or 0 when `sizes` lists them
    std::vector<uint32_t> sizes;
    uint32_t sampleCount = 0;
    uint32_t chunkOffset = 0;  // all samples lie in one chunk
};

void writeTrack(Atoms& a, const Track& t) {
    size_t trak = a.open("trak");
    size_t tkhd = a.open("tkhd");
    a.u32(0x3);  // enabled, in movie
    a.u32(0);
    a.u32(0);
    a.u32(t.id);
    a.u32(0);
    a.u32(t.movieDuration);
    a.zeros(8);
    a.u16(0);                    // layer
    a.u16(0);                    // alternate group
    a.u16(t.sound ? 0x100 : 0);  // volume
    a.u16(0);
    a.matrix();
    a.u32(static_cast<uint32_t>(t.width) << 16);
    a.u32(static_cast<uint32_t>(t.height) << 16);
    a.close(tkhd);

    size_t mdia = a.open("mdia");
    size_t mdhd = a.open("mdhd");
    a.u32(0);
    a.u32(0);
    a.u32(0);
    a.u32(t.timescale);
    a.u32(t.duration);
    a.u16(0);  // language
    a.u16(0);  // quality
    a.close(mdhd);
    a.handler("mhlr", t.sound ? "soun" : "vide", t.sound ? "SoundHandler" : "VideoHandler");

    size_t minf = a.open("minf");
    if (t.sound) {
        size_t smhd = a.open("smhd");
        a.u32(0);
        a.u16(0);  // balance: centre
        a.u16(0);
        a.close(smhd);
    } else {
        size_t vmhd = a.open("vmhd");
        a.u32(0x1);
        a.u16(0x40);  // graphics mode: copy
        a.zeros(6);
        a.close(vmhd);
    }
    a.handler("dhlr", "alis", "DataHandler");
    size_t dinf = a.open("dinf");
    size_t dref = a.open("dref");
    a.u32(0);
    a.u32(1);
    size_t alis = a.open("alis");
    a.u32(0x1);  // the data is in this file
    a.close(alis);
    a.close(dref);
    a.close(dinf);

    size_t stbl = a.open("stbl");
    size_t stsd = a.open("stsd");
    a.u32(0);
    a.u32(1);
    t.sampleDescription(a);
    a.close(stsd);
    size_t stts = a.open("stts");
    a.u32(0);
    a.u32(1);
    a.u32(t.sampleCount);
    a.u32(1);  // each sample one unit of the track's time scale
    a.close(stts);
    size_t stsc = a.open("stsc");
    a.u32(0);
    a.u32(1);
    a.u32(1);              // first chunk
    a.u32(t.sampleCount);  // every sample in the one chunk
    a.u32(1);
    a.close(stsc);
    size_t stsz = a.open("stsz");
    a.u32(0);
    a.u32(t.sharedSize);
    a.u32(t.sampleCount);
    if (t.sharedSize == 0)
        for (uint32_t size : t.sizes) a.u32(size);
    a.close(stsz);
    size_t stco = a.open("stco");
    a.u32(0);
    a.u32(1);
    a.u32(t.chunkOffset);
    a.close(stco);
    a.close(stbl);
    a.close(minf);
    a.close(mdia);
    a.close(trak);
}

}  // namespace

std::vector<uint8_t> quickTime(const std::vector<std::vector<uint8_t>>& frames, int width, int height, int fps,
                               const std::vector<int16_t>& sound, int soundRate) {
    Atoms a;
    const uint32_t count = static_cast<uint32_t>(frames.size());
    const bool hasSound = !sound.empty() && soundRate > 0;
    size_t ftyp = a.open("ftyp");
    a.tag("qt  ");
    a.u32(0x200);
    a.tag("qt  ");
    a.close(ftyp);

    size_t mdat = a.open("mdat");
    const uint32_t firstFrame = static_cast<uint32_t>(a.b.size());
    for (const auto& f : frames) a.b.insert(a.b.end(), f.begin(), f.end());
    const uint32_t firstSample = static_cast<uint32_t>(a.b.size());
    for (int16_t v : sound) a.u16(static_cast<uint16_t>(v));  // 'twos': signed, big-endian
    a.close(mdat);

    Track picture;
    picture.id = 1;
    picture.timescale = static_cast<uint32_t>(fps);  // one tick per frame
    picture.duration = picture.movieDuration = count;
    picture.width = width;
    picture.height = height;
    picture.sampleCount = count;
    for (const auto& f : frames) picture.sizes.push_back(static_cast<uint32_t>(f.size()));
    picture.chunkOffset = firstFrame;
    picture.sampleDescription = [width, height](Atoms& at) {
        size_t png = at.open("png ");
        at.zeros(6);
        at.u16(1);  // data reference
        at.u16(0);
        at.u16(0);
        at.u32(0);      // vendor
        at.u32(0);      // temporal quality
        at.u32(0x200);  // spatial quality: lossless
        at.u16(static_cast<uint32_t>(width));
        at.u16(static_cast<uint32_t>(height));
        at.u32(0x480000);  // 72 dpi
        at.u32(0x480000);
        at.u32(0);
        at.u16(1);  // frames per sample
        at.pascal("PNG", 32);
        at.u16(24);      // depth
        at.u16(0xffff);  // no colour table
        at.close(png);
    };

    Track voice;
    if (hasSound) {
        const auto samples = static_cast<uint32_t>(sound.size());
        voice.id = 2;
        voice.sound = true;
        voice.timescale = static_cast<uint32_t>(soundRate);
        voice.duration = samples;
        voice.movieDuration =
            static_cast<uint32_t>((uint64_t(samples) * uint32_t(fps) + uint32_t(soundRate) - 1) / uint32_t(soundRate));
        voice.sampleCount = samples;
        voice.sharedSize = 2;  // one 16-bit mono sample each
        voice.chunkOffset = firstSample;
        voice.sampleDescription = [soundRate](Atoms& at) {
            size_t twos = at.open("twos");
            at.zeros(6);
            at.u16(1);  // data reference
            at.u16(0);  // version 0
            at.u16(0);
            at.u32(0);                                       // vendor
            at.u16(1);                                       // channels
            at.u16(16);                                      // bits per sample
            at.u16(0);                                       // compression: none
            at.u16(0);                                       // packet size
            at.u32(static_cast<uint32_t>(soundRate) << 16);  // 16.16 fixed point
            at.close(twos);
        };
    }

    size_t moov = a.open("moov");
    size_t mvhd = a.open("mvhd");
    a.u32(0);                           // version, flags
    a.u32(0);                           // created: none, so the bytes never change
    a.u32(0);                           // modified
    a.u32(static_cast<uint32_t>(fps));  // time scale: one tick per frame
    a.u32(std::max(picture.movieDuration, voice.movieDuration));
    a.u32(0x10000);  // rate 1.0
    a.u16(0x100);    // volume 1.0
    a.zeros(10);
    a.matrix();
    a.zeros(24);              // preview, poster, selection, current time
    a.u32(hasSound ? 3 : 2);  // next track id
    a.close(mvhd);
    writeTrack(a, picture);
    if (hasSound) writeTrack(a, voice);
    a.close(moov);
    return a.b;
}

// Six seconds: bubbles rise, the little robot hops up three bubbles, the
// title pops in, its four friends pop up below and wave, and the ring closes
// around the climber.
void movieFrame(cairo_t* cr, const Cell& c) {
    const double t = (c.frame - 1) / static_cast<double>(kMovieFps);
    const double w = c.w, h = c.h;
    background(Backdrop::Game)(cr, Cell{w, h, 1, 1});

    // Rising bubbles, each on its own lane.
    for (int i = 0; i < 14; ++i) {
        double lane = std::fmod(i * 73.0, w);
        double speed = 40 + (i * 37) % 50;
        double y = h + 20 - std::fmod(t * speed + i * 61.0, h + 60);
        double r = 3 + (i * 7) % 6;
        circle(cr, lane + std::sin(t * 2 + i) * 6, y, r);
        set(cr, pal::sky, 0.25);
        cairo_fill_preserve(cr);
        edge(cr, 1, pal::white, 0.35);
        cairo_new_path(cr);
    }

    // Three stepping-stone bubbles and the hop from one to the next; the two
    // left behind burst to make room for the friends.
    for (int i = 0; i < 3; ++i) {
        double appear = ease((t - kStoneAt[i]) * 3);
        double burst = i < 2 ? 1 - ease((t - kBurstAt) * 4) : 1;
        double r = 26 * appear * burst;
        if (r > 0.5) drawDot(cr, 2 + i, kStones[i][0], kStones[i][1], r);
    }
    double hop = std::clamp((t - kHopAt) / kHopSeconds, 0.0, 2.0);  // 0..2: two hops
    int seg = std::min(1, static_cast<int>(hop));
    double u = ease(hop - seg);
    double rx = kStones[seg][0] + (kStones[seg + 1][0] - kStones[seg][0]) * u;
    double ry = kStones[seg][1] + (kStones[seg + 1][1] - kStones[seg][1]) * u - std::sin(u * kPi) * 50 - 30;
    Pose p;
    p.legs = t * 10;
    p.mouth = hop >= 2 ? 0.8 * (0.5 + 0.5 * std::sin(t * 12)) : 0;
    p.bob = std::sin(t * 8) * 2;
    drawRobot(cr, 1, rx, ry, 0.95, p);

    // The title.
    double s = pop((t - kTitleAt) / 1.0);
    if (s > 0) {
        cairo_save(cr);
        cairo_translate(cr, w / 2, 100);
        cairo_scale(cr, s, s);
        drawLogo(cr, 0, 0, 50);
        cairo_restore(cr);
    }
    double tag = ease((t - kTitleAt - 1.2) * 2);
    if (tag > 0) text(cr, "Climb the bubbles!", w / 2, 180, Label{20, pal::white, pal::ink, 3, 0, false, tag});

    // The other four characters pop up in a row along the bottom and wave.
    for (int i = 0; i < 4; ++i) {
        double k = pop((t - kFriendAt[i]) / 0.7);
        if (k <= 0) continue;
        Pose f;
        f.arms = std::sin(t * 9 + i) * 0.8;
        f.bob = std::sin(t * 6 + i * 1.7) * 2.5;
        f.blink = std::fmod(t + i * 0.7, 2.1) < 0.12;
        f.mouth = 0.4 + 0.3 * std::sin(t * 7 + i);
        drawRobot(cr, 2 + i, 48 + 75 * i, h - 70 + (1 - k) * 90, 0.7, f);
    }

    // The ring closes in at the end and fades to the menu's navy.
    if (t > kCloseAt) {
        double k = ease((t - kCloseAt) / 0.9);
        circle(cr, rx, ry, 420 * (1 - k) + 1);
        cairo_rectangle(cr, w, 0, -w, h);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        set(cr, pal::deep);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
}

// The picture's events, each with a sound: pops as the stones appear, a hop
// for each leap, a chime for the title, a note per friend, a sweep as the
// ring closes.
std::vector<int16_t> movieSound(int rate) {
    using namespace dsp;
    Buffer b(static_cast<size_t>(rate * kMovieFrames / kMovieFps));
    auto blip = [&](double at, double from, double to, double gain) {
        add(b, rate,
            Tone{.start = at,
                 .dur = 0.16,
                 .f0 = from,
                 .f1 = to,
                 .wave = Wave::Sine,
                 .gain = gain,
                 .attack = 0.002,
                 .decay = 0.05,
                 .sustain = 0.1,
                 .release = 0.05});
    };
    for (double at : kStoneAt) blip(at, 320, 1100, 0.6);
    for (int i = 0; i < 2; ++i) {
        const double at = kHopAt + i * kHopSeconds;
        add(b, rate,
            Tone{.start = at,
                 .dur = 0.35,
                 .f0 = 300,
                 .f1 = 760,
                 .wave = Wave::Triangle,
                 .gain = 0.35,
                 .attack = 0.03,
                 .decay = 0.2,
                 .sustain = 0.3,
                 .release = 0.1});
    }
    blip(kBurstAt, 900, 300, 0.4);
    blip(kBurstAt + 0.06, 1000, 350, 0.3);
    const double chime[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        add(b, rate,
            Tone{.start = kTitleAt + 0.1 + i * 0.09,
                 .dur = 0.5,
                 .f0 = midiHz(chime[i]),
                 .wave = Wave::Square,
                 .duty = 0.25,
                 .gain = 0.18,
                 .decay = 0.2,
                 .sustain = 0.3,
                 .release = 0.2});
    const double friends[] = {67, 69, 71, 72};
    for (int i = 0; i < 4; ++i)
        add(b, rate,
            Tone{.start = kFriendAt[i] + 0.05,
                 .dur = 0.22,
                 .f0 = midiHz(friends[i]),
                 .f1 = midiHz(friends[i] + 5),
                 .wave = Wave::Triangle,
                 .gain = 0.4,
                 .decay = 0.08,
                 .sustain = 0.3,
                 .release = 0.08});
    add(b, rate,
        Tone{.start = kCloseAt,
             .dur = 0.9,
             .f0 = 900,
             .f1 = 140,
             .wave = Wave::Sine,
             .gain = 0.35,
             .attack = 0.05,
             .decay = 0.5,
             .sustain = 0.4,
             .release = 0.3});
    master(b, rate, 0.89, 0.15, 5.0);
    std::vector<int16_t> pcm(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(static_cast<double>(b[i]), -1.0, 1.0) * 32767));
    return pcm;
}

}  // namespace assetgen
