// Drawing toolkit shared by every painter: the palette, shapes, glossy fills,
// outlined labels and a small set of glyphs. All sizes are content units;
// the caller has already scaled the context to the variant's pixel density.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

constexpr Rgb hex(uint32_t v) { return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0}; }
Rgb mix(Rgb a, Rgb b, double t);
Rgb darker(Rgb c, double amount);   // towards navy-black
Rgb lighter(Rgb c, double amount);  // towards white

// One palette for the whole game.
namespace pal {
constexpr Rgb navy = hex(0x16254a);
constexpr Rgb deep = hex(0x0c1631);
constexpr Rgb ink = hex(0x12203f);  // outlines
constexpr Rgb aqua = hex(0x33d1e6);
constexpr Rgb sky = hex(0x8fe8ff);
constexpr Rgb coral = hex(0xff6b5e);
constexpr Rgb sun = hex(0xffc83a);
constexpr Rgb mint = hex(0x4fe3a0);
constexpr Rgb violet = hex(0x9a6bff);
constexpr Rgb white = hex(0xffffff);
constexpr Rgb cream = hex(0xfff6df);
constexpr Rgb pink = hex(0xff8fb8);
// The four tools read at a glance.
constexpr Rgb green = hex(0x48dd5a);
constexpr Rgb yellow = hex(0xffd12e);
constexpr Rgb blue = hex(0x43a8ff);
constexpr Rgb purple = hex(0xb05cff);
constexpr Rgb gold = hex(0xffb422);
}  // namespace pal

void set(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double turn = 0);

// Fill the current path with a vertical gradient; keeps the path.
void fillV(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1.0);
// Fill the current path with a radial gradient from the centre colour out; keeps the path.
void fillR(cairo_t* cr, double cx, double cy, double r, Rgb inner, Rgb outer, double alphaIn = 1.0,
           double alphaOut = 1.0);
// Stroke the current path with round joins and caps; keeps the path.
void edge(cairo_t* cr, double width, Rgb c, double alpha = 1.0);

// A soft blurred-looking shadow made of stacked translucent copies of a shape.
void softShadow(cairo_t* cr, const std::function<void()>& shape, double dy, double spread, double alpha);

// The game's glossy sticker look: shadow, gradient body, top highlight, thick outline.
struct Gloss {
    Rgb base;
    double outline = 3;
    double shadow = 0.25;  // alpha of the drop shadow, 0 for none
    double highlight = 0.45;
};
void glossy(cairo_t* cr, const std::function<void()>& shape, double y0, double y1, const Gloss& g);

// Text in the game's bold face, centred on (cx, cy) by its ink box.
struct Label {
    double size = 14;
    Rgb fill = pal::white;
    Rgb stroke = pal::ink;
    double strokeWidth = 0;  // 0: no outline
    double maxWidth = 0;     // shrink to fit when set
    bool regular = false;
    double alpha = 1.0;
    bool left = false;  // cx is the left edge instead of the centre
};
void text(cairo_t* cr, const std::string& s, double cx, double cy, const Label& l);
double textWidth(cairo_t* cr, const std::string& s, double size, bool regular = false);
// Multi-line text, lines centred, `lineGap` times the size apart.
void paragraph(cairo_t* cr, const std::string& s, double cx, double cy, const Label& l, double lineGap = 1.25);

// Glyphs: small symbols centred on (cx, cy) within a box of size s.
enum class Glyph {
    Play,
    Pause,
    Restart,
    Home,
    Back,
    Close,
    Speaker,
    SpeakerOff,
    Film,
    Gear,
    Bag,
    Trophy,
    Question,
    Share,
    Gift,
    Grid,
    Gamepad,
    Star,
    Heart,
    Coin,
    Bolt,
    Snowflake,
    Chevrons,
    WhaleTail,
    Check,
    Crown,
    Plus,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    Hand
};
void glyph(cairo_t* cr, Glyph g, double cx, double cy, double s, Rgb fill, Rgb outline, double outlineWidth);

// Process-wide font set-up (call once before any thread draws).
bool initFonts();
void shutdownFonts();

}  // namespace assetgen
