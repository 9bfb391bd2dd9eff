#include "tools/assetgen/movie.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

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

std::vector<uint8_t> quickTime(const std::vector<std::vector<uint8_t>>& frames, int width, int height, int fps) {
    Atoms a;
    const uint32_t count = static_cast<uint32_t>(frames.size());
    size_t ftyp = a.open("ftyp");
    a.tag("qt  ");
    a.u32(0x200);
    a.tag("qt  ");
    a.close(ftyp);

    size_t mdat = a.open("mdat");
    const uint32_t firstFrame = static_cast<uint32_t>(a.b.size());
    for (const auto& f : frames) a.b.insert(a.b.end(), f.begin(), f.end());
    a.close(mdat);

    size_t moov = a.open("moov");
    size_t mvhd = a.open("mvhd");
    a.u32(0);           // version, flags
    a.u32(0);           // created: none, so the bytes never change
    a.u32(0);           // modified
    a.u32(static_cast<uint32_t>(fps));  // time scale: one tick per frame
    a.u32(count);       // duration
    a.u32(0x10000);     // rate 1.0
    a.u16(0x100);       // volume 1.0
    a.zeros(10);
    a.matrix();
    a.zeros(24);        // preview, poster, selection, current time
    a.u32(2);           // next track id
    a.close(mvhd);

    size_t trak = a.open("trak");
    size_t tkhd = a.open("tkhd");
    a.u32(0x3);  // enabled, in movie
    a.u32(0);
    a.u32(0);
    a.u32(1);  // track id
    a.u32(0);
    a.u32(count);
    a.zeros(8);
    a.u16(0);  // layer
    a.u16(0);  // alternate group
    a.u16(0);  // volume: video
    a.u16(0);
    a.matrix();
    a.u32(static_cast<uint32_t>(width) << 16);
    a.u32(static_cast<uint32_t>(height) << 16);
    a.close(tkhd);

    size_t mdia = a.open("mdia");
    size_t mdhd = a.open("mdhd");
    a.u32(0);
    a.u32(0);
    a.u32(0);
    a.u32(static_cast<uint32_t>(fps));
    a.u32(count);
    a.u16(0);  // language
    a.u16(0);  // quality
    a.close(mdhd);
    a.handler("mhlr", "vide", "VideoHandler");

    size_t minf = a.open("minf");
    size_t vmhd = a.open("vmhd");
    a.u32(0x1);
    a.u16(0x40);  // graphics mode: copy
    a.zeros(6);
    a.close(vmhd);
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
    size_t png = a.open("png ");
    a.zeros(6);
    a.u16(1);  // data reference
    a.u16(0);
    a.u16(0);
    a.u32(0);  // vendor
    a.u32(0);  // temporal quality
    a.u32(0x200);  // spatial quality: lossless
    a.u16(static_cast<uint32_t>(width));
    a.u16(static_cast<uint32_t>(height));
    a.u32(0x480000);  // 72 dpi
    a.u32(0x480000);
    a.u32(0);
    a.u16(1);  // frames per sample
    a.pascal("PNG", 32);
    a.u16(24);      // depth
    a.u16(0xffff);  // no colour table
    a.close(png);
    a.close(stsd);
    size_t stts = a.open("stts");
    a.u32(0);
    a.u32(1);
    a.u32(count);
    a.u32(1);
    a.close(stts);
    size_t stsc = a.open("stsc");
    a.u32(0);
    a.u32(1);
    a.u32(1);      // first chunk
    a.u32(count);  // every frame in the one chunk
    a.u32(1);
    a.close(stsc);
    size_t stsz = a.open("stsz");
    a.u32(0);
    a.u32(0);  // sizes differ
    a.u32(count);
    for (const auto& f : frames) a.u32(static_cast<uint32_t>(f.size()));
    a.close(stsz);
    size_t stco = a.open("stco");
    a.u32(0);
    a.u32(1);
    a.u32(firstFrame);
    a.close(stco);
    a.close(stbl);
    a.close(minf);
    a.close(mdia);
    a.close(trak);
    a.close(moov);
    return a.b;
}

// Five seconds: bubbles rise, the little robot hops up three bubbles, the
// title pops in, and the ring closes around it.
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

    // Three stepping-stone bubbles and the hop from one to the next.
    const double stones[3][2] = {{90, 420}, {230, 350}, {150, 290}};
    for (int i = 0; i < 3; ++i) {
        double appear = ease((t - i * 0.35) * 3);
        if (appear <= 0) continue;
        drawDot(cr, 2 + i, stones[i][0], stones[i][1], 26 * appear);
    }
    double hop = std::clamp((t - 0.6) / 0.9, 0.0, 2.0);  // 0..2: two hops
    int seg = std::min(1, static_cast<int>(hop));
    double u = ease(hop - seg);
    double rx = stones[seg][0] + (stones[seg + 1][0] - stones[seg][0]) * u;
    double ry = stones[seg][1] + (stones[seg + 1][1] - stones[seg][1]) * u - std::sin(u * kPi) * 50 - 30;
    Pose p;
    p.legs = t * 10;
    p.mouth = hop >= 2 ? 0.8 * (0.5 + 0.5 * std::sin(t * 12)) : 0;
    p.bob = std::sin(t * 8) * 2;
    drawRobot(cr, 1, rx, ry, 0.95, p);

    // The title.
    double s = pop((t - 2.0) / 1.0);
    if (s > 0) {
        cairo_save(cr);
        cairo_translate(cr, w / 2, 100);
        cairo_scale(cr, s, s);
        drawLogo(cr, 0, 0, 50);
        cairo_restore(cr);
    }
    double tag = ease((t - 3.2) * 2);
    if (tag > 0)
        text(cr, "Climb the bubbles!", w / 2, 180, Label{20, pal::white, pal::ink, 3, 0, false, tag});

    // The ring closes in at the end and fades to the menu's navy.
    if (t > 4.0) {
        double k = ease((t - 4.0) / 0.9);
        circle(cr, rx, ry, 420 * (1 - k) + 1);
        cairo_rectangle(cr, w, 0, -w, h);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        set(cr, pal::deep);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
}

}  // namespace assetgen
