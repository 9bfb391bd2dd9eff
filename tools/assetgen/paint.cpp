/*
 * Builds paths and paints them with cairo: plain shapes add to the current path, fill and stroke
 * helpers paint that path and keep it, and the larger effects combine the two by calling back a
 * function that rebuilds the path. Text and glyphs are turned into paths as well, so they take the
 * same outlines. The font faces are process-wide state, so initFonts must succeed before text is
 * drawn, and shutdownFonts comes after the last use. cairo_save does not cover the current path,
 * so a caller's unfinished path is lost in the effects, text and glyphs.
 */
#include "tools/assetgen/paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

namespace assetgen {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Set by initFonts, read by useFont for each label, and put back to null by shutdownFonts.
FT_Library gFt = nullptr;
cairo_font_face_t* gBold = nullptr;
cairo_font_face_t* gRegular = nullptr;
// cairo tells user data apart by the key's address, so this must be one object with static
// lifetime; its content is unused.
const cairo_user_data_key_t kFaceKey{};

// Needs gFt to be initialised. On failure it reports the path and returns null, which initFonts
// turns into false.
cairo_font_face_t* loadFace(const char* path) {
    FT_Face face = nullptr;
    if (FT_New_Face(gFt, path, 0, &face) != 0) {
        std::fprintf(stderr, "assetgen: cannot load font %s\n", path);
        return nullptr;
    }
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    // cairo owns the FreeType face from here and frees it with the font face.
    cairo_font_face_set_user_data(cf, &kFaceKey, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
    return cf;
}

// Changes the font state of the context and leaves it changed, so textWidth and text call it
// between a save and a restore.
void useFont(cairo_t* cr, double size, bool regular) {
    cairo_set_font_face(cr, regular ? gRegular : gBold);
    cairo_set_font_size(cr, size);
    // Unhinted outlines keep every variant the same shape, only sharper.
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    // With metric hinting off, widths grow in step with the font size. The single-step shrink in
    // text() relies on that.
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}
}  // namespace

// Both faces are tried before the result is checked, so two missing fonts give two messages. After
// a false result, whatever did load stays held until shutdownFonts, which copes with the null
// ones.
bool initFonts() {
    if (FT_Init_FreeType(&gFt) != 0) return false;
    gBold = loadFace("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    gRegular = loadFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return gBold && gRegular;
}

// The order matters. Destroying a cairo face can run FT_Done_Face, which needs the FreeType
// library alive, so the library goes last.
void shutdownFonts() {
    if (gBold) cairo_font_face_destroy(gBold);
    if (gRegular) cairo_font_face_destroy(gRegular);
    gBold = gRegular = nullptr;
    // cairo's own caches may still hold references to the faces; this empties them before FreeType
    // closes. cairo allows the call just when no cairo objects are in use, so contexts and
    // surfaces must be gone by now.
    cairo_debug_reset_static_data();
    if (gFt) FT_Done_FreeType(gFt);
    gFt = nullptr;
}

// Linear per channel: t = 0 gives a, t = 1 gives b, and a channel going from 0.2 to 0.6 at t =
// 0.25 becomes 0.3. t is not clamped, so values outside 0 to 1 overshoot.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb darker(Rgb c, double amount) { return mix(c, hex(0x0a1028), amount); }
Rgb lighter(Rgb c, double amount) { return mix(c, pal::white, amount); }

void set(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Adds to the current path without clearing it, so several boxes can share one fill, as the Pause
// and Grid glyphs do.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corner arcs overlap. A 22 x 76 box with r
    // = 20 gets 11, which gives it round ends; a negative r becomes 0.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    cairo_new_sub_path(cr);
    // The arcs go clockwise from the top right corner, and cairo joins each arc to the end of the
    // one before with a straight line, which draws the sides.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    // Without a new sub-path, cairo would draw a line from the previous current point to the start
    // of the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

// Draws a unit circle under a stretched matrix. Both radii must be non-zero, as cairo puts the
// context into an error state on a zero scale.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    // The path keeps its stretched form when the matrix is restored, so a later stroke has an even
    // width instead of a stretched one.
    cairo_restore(cr);
}

// Walks 2 * points corners, switching between the outer and inner radius. With y pointing down,
// -pi/2 is straight up and growing angles turn clockwise; 5 points put a corner at each 36
// degrees, starting with an outer tip on top when turn is 0.
void star(cairo_t* cr, double cx, double cy, double ro, double ri, int points, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double a = -kPi / 2 + turn + i * kPi / points;
        double r = (i % 2 == 0) ? ro : ri;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Above y0 and below y1 the end colours carry on, as cairo pads gradients by default, so the range
// need not cover the path exactly.
void fillV(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this drops ours without ending the
    // gradient's use as the source.
    cairo_pattern_destroy(p);
}

// Past r the outer colour and aOut carry on to the edge of the path. Use aOut = 0 for a glow that
// fades out completely.
void fillR(cairo_t* cr, double cx, double cy, double r, Rgb inner, Rgb outer, double aIn, double aOut) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, aIn);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, aOut);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// The stroke is centred on the path, so half its width falls inside. Callers who want a rim of w
// outside the shape pass 2 * w and fill over the inner half. Width, joins, caps and source colour
// stay set on the context afterwards.
void edge(cairo_t* cr, double width, Rgb c, double alpha) {
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    set(cr, c, alpha);
    cairo_stroke_preserve(cr);
}

// Runs `shape` four times, so it must add the same path on each call and leave the painting to
// this function.
void softShadow(cairo_t* cr, const std::function<void()>& shape, double dy, double spread, double alpha) {
    const int steps = 4;
    for (int i = steps; i >= 1; --i) {
        cairo_save(cr);
        cairo_translate(cr, 0, dy);
        cairo_new_path(cr);
        shape();
        // The reach shrinks with each pass: a spread of 3 gives strokes 6, 4.5, 3 and 1.5 wide,
        // reaching 3, 2.25, 1.5 and 0.75 outside the shape. Each pass adds a quarter of alpha, so
        // the layers pile up towards the shape and thin out at the rim.
        edge(cr, spread * i / steps * 2, pal::deep, alpha / steps);
        set(cr, pal::deep, alpha / steps);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_new_path(cr);
}

// `shape` runs twice here, plus four times for a shadow, so it must be repeatable. y0 and y1
// should be the top and bottom of the shape, since both the body gradient and the highlight are
// placed by them.
void glossy(cairo_t* cr, const std::function<void()>& shape, double y0, double y1, const Gloss& g) {
    // The shadow is sized from the outline: an outline of 3 drops it by 2.7 and spreads it by 3.
    if (g.shadow > 0) softShadow(cr, shape, g.outline * 0.9, g.outline, g.shadow);
    cairo_new_path(cr);
    shape();
    fillV(cr, y0, y1, lighter(g.base, 0.28), darker(g.base, 0.12));
    // The white highlight: the shape clipped to its upper part, faded downwards.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // The clip is now in place, so the shape's path is cleared; otherwise the highlight fill would
    // also cover the lower half.
    cairo_new_path(cr);
    double h = y1 - y0;
    // Far wider than the artwork, so the shape's horizontal extent need not be known; the clip
    // trims it.
    cairo_rectangle(cr, -1e4, y0, 2e4, h * 0.5);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y0 + h * 0.5);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, g.highlight);
    // The highlight does not fade to nothing: at the default 0.45 it ends at 0.0675 halfway down,
    // which leaves a faint glossy edge there.
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, g.highlight * 0.15);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    cairo_new_path(cr);
    // The highlight fill used up the path, so it is built again. The outline comes after the
    // restore because the clip would cut off its outer half, and it covers the rim of the body and
    // highlight.
    shape();
    if (g.outline > 0) edge(cr, g.outline, pal::ink);
    cairo_new_path(cr);
}

// Measures the ink, not the advance, so spaces at either end add nothing. The save and restore
// keep the caller's font as it was.
double textWidth(cairo_t* cr, const std::string& s, double size, bool regular) {
    cairo_save(cr);
    useFont(cr, size, regular);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_restore(cr);
    return e.width;
}

void text(cairo_t* cr, const std::string& s, double cx, double cy, const Label& l) {
    cairo_save(cr);
    double size = l.size;
    if (l.maxWidth > 0) {
        double w = textWidth(cr, s, size, l.regular) + l.strokeWidth;
        // Scales the font in one step: at size 10, unstroked text 250 wide with a maxWidth of 200
        // is drawn at 8. Text that already fits is not enlarged.
        if (w > l.maxWidth) size *= l.maxWidth / w;
    }
    useFont(cr, size, l.regular);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    double cap = size * 0.729;  // cap height of the face: centres capitals on cy
    // x_bearing is the gap from the pen position to the first ink. With a bearing of 2, a width of
    // 40 and cx = 100, the pen starts at 78 and the ink runs from 80 to 120.
    double x = l.left ? cx - e.x_bearing : cx - (e.x_bearing + e.width / 2);
    // y is the baseline. Using the cap height instead of the measured ink keeps labels with and
    // without descenders on the same line: at size 20 the baseline sits 7.29 below cy.
    double y = cy + cap / 2;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, s.c_str());
    // The outline goes first at double width, and the fill then covers its inner half, so the
    // letters keep their full weight.
    if (l.strokeWidth > 0) edge(cr, l.strokeWidth * 2, l.stroke, l.alpha);
    set(cr, l.fill, l.alpha);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Splits on newlines and hands each line to text(), so a maxWidth shrinks long lines one by one
// while the spacing still follows l.size. An empty line in the middle keeps its gap; an empty
// string draws nothing.
void paragraph(cairo_t* cr, const std::string& s, double cx, double cy, const Label& l, double lineGap) {
    std::vector<std::string> lines;
    std::stringstream ss(s);
    for (std::string line; std::getline(ss, line);) lines.push_back(line);
    double step = l.size * lineGap;
    // Centres the block on cy: three lines of size 20 with a gap of 1.25 are 25 apart and start at
    // cy - 25. The cast to double matters, as an unsigned size of 0 minus 1 would wrap around.
    double y = cy - step * (static_cast<double>(lines.size()) - 1) / 2;
    for (const auto& line : lines) {
        text(cr, line, cx, y, l);
        y += step;
    }
}

// ---- glyphs ---------------------------------------------------------------

namespace {
// A closed polygon through the points, as a sub-path of the current path.
void poly(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts) {
    bool first = true;
    for (const auto& [x, y] : pts) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
}

// Two passes give every glyph the sticker outline: a wide stroke of the
// outline colour, then the glyph itself on top.
struct Pen {
    cairo_t* cr;
    Rgb fill, out;
    // The visible outline on each side, in the units of the 100-unit glyph box; 0 leaves it out,
    // for details drawn on top of a glyph.
    double ow;
    // For closed shapes. The stroke is 2 * ow wide and the fill hides its inner half, leaving ow
    // outside. One call to `path` is enough, as edge keeps the path.
    void shape(const std::function<void()>& path) const {
        cairo_new_path(cr);
        path();
        if (ow > 0) edge(cr, ow * 2, out);
        set(cr, fill);
        cairo_fill(cr);
    }
    // For open strokes, which have no area to fill. A width of 9 with ow = 3 is drawn as a 15 wide
    // stroke under a 9 wide one, leaving 3 on each side. `path` runs twice and must add the same
    // points both times.
    void line(double width, const std::function<void()>& path) const {
        cairo_new_path(cr);
        path();
        if (ow > 0) edge(cr, width + ow * 2, out);
        cairo_new_path(cr);
        path();
        edge(cr, width, fill);
        cairo_new_path(cr);
    }
};
}  // namespace

// Parts are painted in the order they are called, so later ones cover earlier ones. s must be
// non-zero, since it is both a scale and a divisor.
void glyph(cairo_t* cr, Glyph g, double cx, double cy, double s, Rgb fill, Rgb outline, double ow) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s / 100.0, s / 100.0);  // glyphs are drawn in a 100-unit box around 0
    // The outline width comes in the caller's units, so the scale is undone here: with s = 50 and
    // ow = 3 it becomes 6 glyph units, which the 0.5 scale draws as 3 again.
    ow = ow * 100.0 / s;
    Pen p{cr, fill, outline, ow};
    switch (g) {
        case Glyph::Play: p.shape([&] { poly(cr, {{-26, -36}, {40, 0}, {-26, 36}}); }); break;
        case Glyph::Pause:
            p.shape([&] {
                roundRect(cr, -32, -38, 22, 76, 7);
                roundRect(cr, 10, -38, 22, 76, 7);
            });
            break;
        case Glyph::Restart:
            // A circular arrow running clockwise, its head at the gap.
            p.line(15, [&] { cairo_arc(cr, 0, 0, 30, 0.2 * kPi, 1.7 * kPi); });
            // The arc above ends near (18, -24), inside this triangle, so the head must be moved
            // along with any change to the arc's end angle or radius.
            p.shape([&] { poly(cr, {{36, -11}, {25, -40}, {5, -12}}); });
            break;
        case Glyph::Home:
            p.shape([&] {
                poly(cr, {{0, -42},
                          {44, 0},
                          {32, 0},
                          {32, 38},
                          {10, 38},
                          {10, 14},
                          {-10, 14},
                          {-10, 38},
                          {-32, 38},
                          {-32, 0},
                          {-44, 0}});
            });
            break;
        case Glyph::Back:
        case Glyph::ArrowLeft:
            p.shape([&] { poly(cr, {{-42, 0}, {-4, -36}, {-4, -14}, {38, -14}, {38, 14}, {-4, 14}, {-4, 36}}); });
            break;
        case Glyph::ArrowRight:
            p.shape([&] { poly(cr, {{42, 0}, {4, -36}, {4, -14}, {-38, -14}, {-38, 14}, {4, 14}, {4, 36}}); });
            break;
        case Glyph::ArrowUp:
            p.shape([&] { poly(cr, {{0, -42}, {36, -4}, {14, -4}, {14, 38}, {-14, 38}, {-14, -4}, {-36, -4}}); });
            break;
        case Glyph::Close:
            p.line(20, [&] {
                cairo_move_to(cr, -28, -28);
                cairo_line_to(cr, 28, 28);
                cairo_move_to(cr, 28, -28);
                cairo_line_to(cr, -28, 28);
            });
            break;
        case Glyph::Speaker:
        case Glyph::SpeakerOff:
            p.shape([&] { poly(cr, {{-44, -14}, {-24, -14}, {2, -38}, {2, 38}, {-24, 14}, {-44, 14}}); });
            if (g == Glyph::Speaker) {
                p.line(9, [&] {
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, 6, 0, 18, -0.3 * kPi, 0.3 * kPi);
                    // Starts the outer wave on its own; without it a line would join the two arcs.
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, 6, 0, 34, -0.3 * kPi, 0.3 * kPi);
                });
            } else {
                // The cross gets its own fill but the same outline, so it stays coral whatever
                // colour the speaker has.
                Pen red{cr, pal::coral, outline, ow};
                red.line(11, [&] {
                    cairo_move_to(cr, 16, -18);
                    cairo_line_to(cr, 44, 18);
                    cairo_move_to(cr, 44, -18);
                    cairo_line_to(cr, 16, 18);
                });
            }
            break;
        case Glyph::Film:
            p.shape([&] { roundRect(cr, -44, -30, 62, 60, 10); });
            p.shape([&] { poly(cr, {{18, -6}, {44, -24}, {44, 24}, {18, 6}}); });
            {
                // Painted in the outline colour, the dots look like holes, but they are opaque and
                // the background does not show through. The gear's centre and the gamepad's
                // buttons work the same way.
                Pen dot{cr, outline, outline, 0};
                dot.shape([&] {
                    circle(cr, -26, -12, 7);
                    circle(cr, -2, -12, 7);
                });
            }
            break;
        case Glyph::Gear:
            // The turn of pi/8 is one corner step for 8 points, so notches instead of teeth face
            // straight up, down, left and right.
            p.shape([&] { star(cr, 0, 0, 44, 34, 8, kPi / 8); });
            {
                Pen hole{cr, outline, outline, 0};
                hole.shape([&] { circle(cr, 0, 0, 14); });
            }
            break;
        case Glyph::Bag:
            // The handle is drawn before the body, which then covers its two rounded ends at y =
            // -18.
            p.line(9, [&] { cairo_arc(cr, 0, -18, 17, kPi, 2 * kPi); });
            p.shape([&] { poly(cr, {{-36, -18}, {36, -18}, {42, 40}, {-42, 40}}); });
            break;
        case Glyph::Trophy:
            p.line(9, [&] {
                cairo_new_sub_path(cr);
                cairo_arc(cr, -30, -16, 13, 0.5 * kPi, 1.5 * kPi);
                cairo_new_sub_path(cr);
                // The left handle runs clockwise from bottom to top through its left side. This
                // one has the same angles but runs the other way, so it bulges to the right; a
                // plain cairo_arc would bulge into the cup.
                cairo_arc_negative(cr, 30, -16, 13, 0.5 * kPi, 1.5 * kPi);
            });
            p.shape([&] {
                cairo_move_to(cr, -30, -36);
                cairo_line_to(cr, 30, -36);
                cairo_curve_to(cr, 30, 0, 16, 10, 8, 12);
                cairo_line_to(cr, 8, 24);
                cairo_line_to(cr, 22, 24);
                cairo_line_to(cr, 22, 40);
                cairo_line_to(cr, -22, 40);
                cairo_line_to(cr, -22, 24);
                cairo_line_to(cr, -8, 24);
                cairo_line_to(cr, -8, 12);
                cairo_curve_to(cr, -16, 10, -30, 0, -30, -36);
                cairo_close_path(cr);
            });
            break;
        case Glyph::Question:
            p.line(16, [&] {
                // Runs from the left over the top to the lower right, and the line then brings the
                // hook back to the middle above the dot.
                cairo_arc(cr, 0, -16, 20, -kPi, 0.25 * kPi);
                cairo_line_to(cr, 0, 10);
            });
            p.shape([&] { circle(cr, 0, 34, 10); });
            break;
        case Glyph::Share:
            p.shape([&] {
                roundRect(cr, -42, -38, 84, 58, 18);
                poly(cr, {{-18, 14}, {-24, 42}, {4, 14}});
            });
            {
                Pen heart{cr, pal::coral, outline, 0};
                heart.shape([&] {
                    cairo_move_to(cr, 0, 8);
                    cairo_curve_to(cr, -30, -10, -18, -36, 0, -22);
                    cairo_curve_to(cr, 18, -36, 30, -10, 0, 8);
                    cairo_close_path(cr);
                });
            }
            break;
        case Glyph::Gift:
            p.shape([&] { roundRect(cr, -38, -12, 76, 52, 6); });
            p.shape([&] { roundRect(cr, -44, -28, 88, 20, 6); });
            {
                // Comes after the box and the lid so the ribbon crosses both, from the lid's top
                // at -28 to the box's bottom at 40.
                Pen rib{cr, pal::coral, outline, 0};
                rib.shape([&] { cairo_rectangle(cr, -8, -28, 16, 68); });
                Pen bow{cr, pal::coral, outline, ow};
                bow.shape([&] {
                    ellipse(cr, -14, -38, 14, 9);
                    ellipse(cr, 14, -38, 14, 9);
                });
            }
            break;
        case Glyph::Grid:
            p.shape([&] {
                // Squares of 36 at a step of 44 leave gaps of 8 and span -40 to 40, so the block
                // stays centred. An outline wider than 4 units would close the gaps.
                for (int r = 0; r < 2; ++r)
                    for (int c = 0; c < 2; ++c) roundRect(cr, -40 + c * 44, -40 + r * 44, 36, 36, 9);
            });
            break;
        case Glyph::Gamepad:
            p.shape([&] {
                cairo_move_to(cr, -30, -22);
                cairo_line_to(cr, 30, -22);
                cairo_curve_to(cr, 52, -22, 56, 34, 38, 34);
                cairo_curve_to(cr, 26, 34, 22, 16, 12, 16);
                cairo_line_to(cr, -12, 16);
                cairo_curve_to(cr, -22, 16, -26, 34, -38, 34);
                cairo_curve_to(cr, -56, 34, -52, -22, -30, -22);
                cairo_close_path(cr);
            });
            {
                Pen k{cr, outline, outline, 0};
                k.shape([&] {
                    // Two crossing bars centred on (-22, 0) make the direction pad. Both wind the
                    // same way, so cairo's default fill rule leaves no hole where they overlap.
                    cairo_rectangle(cr, -34, -4, 24, 8);
                    cairo_rectangle(cr, -26, -12, 8, 24);
                    circle(cr, 22, -6, 5);
                    circle(cr, 32, 4, 5);
                });
            }
            break;
        // A five-pointed star reaches higher than it drops, so its centre is moved down by 2: it
        // then spans about -44 to 39.
        case Glyph::Star: p.shape([&] { star(cr, 0, 2, 46, 21, 5); }); break;
        case Glyph::Heart:
            p.shape([&] {
                cairo_move_to(cr, 0, 40);
                cairo_curve_to(cr, -60, 0, -38, -52, 0, -22);
                cairo_curve_to(cr, 38, -52, 60, 0, 0, 40);
                cairo_close_path(cr);
            });
            break;
        case Glyph::Coin:
            p.shape([&] { circle(cr, 0, 0, 42); });
            {
                // Both inner tones are derived from the fill, so the coin keeps its relief in any
                // colour passed in.
                Pen in{cr, darker(fill, 0.18), outline, 0};
                in.shape([&] { circle(cr, 0, 0, 30); });
                Pen sh{cr, lighter(fill, 0.55), outline, 0};
                sh.shape([&] { star(cr, 0, 2, 20, 9, 5); });
            }
            break;
        case Glyph::Bolt:
            p.shape([&] { poly(cr, {{10, -48}, {-28, 6}, {-4, 6}, {-12, 48}, {28, -8}, {4, -8}}); });
            break;
        case Glyph::Snowflake:
            p.line(9, [&] {
                // Six spokes, 60 degrees apart. Each carries two twigs starting 26 out of 44 along
                // it and turned 45 degrees to either side; for the first spoke they run from (26,
                // 0) to about (36, -10) and (36, 10).
                for (int i = 0; i < 6; ++i) {
                    double a = i * kPi / 3;
                    double ca = std::cos(a), sa = std::sin(a);
                    cairo_move_to(cr, 0, 0);
                    cairo_line_to(cr, 44 * ca, 44 * sa);
                    double bx = 26 * ca, by = 26 * sa;
                    for (int side = -1; side <= 1; side += 2) {
                        double b = a + side * kPi / 4;
                        cairo_move_to(cr, bx, by);
                        cairo_line_to(cr, bx + 14 * std::cos(b), by + 14 * std::sin(b));
                    }
                }
            });
            break;
        case Glyph::Chevrons:
            p.line(13, [&] {
                for (int i = 0; i < 2; ++i) {
                    // The arms' lower ends lie at -4 and 26 and the tips 30 higher, at -34 and -4,
                    // so the pair is roughly centred.
                    double y = -4 + i * 30;
                    cairo_move_to(cr, -32, y);
                    cairo_line_to(cr, 0, y - 30);
                    cairo_line_to(cr, 32, y);
                }
            });
            break;
        case Glyph::WhaleTail:
            p.shape([&] {
                // The outline goes up the left side and comes down the right as its mirror image
                // about x = 0, so a change to one half needs the same change in the other with x
                // negated.
                cairo_move_to(cr, -9, 44);
                cairo_curve_to(cr, -10, 26, -8, 14, -6, 6);
                cairo_curve_to(cr, -26, 2, -46, -10, -50, -34);
                cairo_curve_to(cr, -38, -26, -24, -24, -14, -20);
                cairo_curve_to(cr, -8, -18, -2, -12, 0, -6);
                cairo_curve_to(cr, 2, -12, 8, -18, 14, -20);
                cairo_curve_to(cr, 24, -24, 38, -26, 50, -34);
                cairo_curve_to(cr, 46, -10, 26, 2, 6, 6);
                cairo_curve_to(cr, 8, 14, 10, 26, 9, 44);
                cairo_close_path(cr);
            });
            break;
        case Glyph::Check:
            p.line(16, [&] {
                cairo_move_to(cr, -32, 2);
                cairo_line_to(cr, -8, 26);
                cairo_line_to(cr, 34, -24);
            });
            break;
        case Glyph::Crown:
            p.shape([&] { poly(cr, {{-42, 30}, {-46, -24}, {-22, 0}, {0, -36}, {22, 0}, {46, -24}, {42, 30}}); });
            break;
        case Glyph::Plus:
            p.line(18, [&] {
                cairo_move_to(cr, -30, 0);
                cairo_line_to(cr, 30, 0);
                cairo_move_to(cr, 0, -30);
                cairo_line_to(cr, 0, 30);
            });
            break;
        case Glyph::Hand:
            // A cartoon glove pointing up-left; its fingertip is at (-40, -42).
            p.shape([&] {
                // To put the fingertip on a target, offset the glyph's centre by the scaled tip
                // position: at s = 80 the tip lies at (-32, -33.6) from the centre, so the centre
                // goes 32 right of and 33.6 below the target.
                cairo_move_to(cr, -44, -38);
                cairo_curve_to(cr, -48, -46, -38, -52, -32, -46);
                cairo_line_to(cr, -2, -16);
                cairo_curve_to(cr, 4, -22, 14, -20, 16, -12);
                cairo_curve_to(cr, 22, -16, 32, -12, 32, -4);
                cairo_curve_to(cr, 38, -6, 46, 0, 44, 8);
                cairo_curve_to(cr, 50, 18, 46, 36, 30, 46);
                cairo_curve_to(cr, 16, 54, -4, 50, -14, 36);
                cairo_line_to(cr, -28, 14);
                cairo_curve_to(cr, -34, 6, -26, -2, -18, 4);
                cairo_line_to(cr, -10, 10);
                cairo_close_path(cr);
            });
            break;
    }
    cairo_restore(cr);
}

}  // namespace assetgen
