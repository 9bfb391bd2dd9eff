// App icons: the more-games grid (each app its own colours and emblem) and
// the desktop icon of the game itself.
#include <cmath>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {
// Makes painters that draw an icon into the cairo context and cell they are handed later. Both lay
// down a rounded square, outline it, then trace the same square again as a clip so that later
// decoration stays inside the corners. The app icon takes its two colours and emblem from a table
// and drops the clip before drawing emblem and initials. The game icon keeps one clip for its
// ring, dots and robot. Every cairo_save must meet its restore, or the clip leaks into later
// drawing.
struct IconLook {
    Rgb a, b;
    Glyph emblem;
};
const IconLook kLooks[16] = {
    {pal::coral, pal::sun, Glyph::Star},       {pal::violet, pal::pink, Glyph::Heart},
    {pal::sun, pal::coral, Glyph::Coin},       {pal::aqua, pal::blue, Glyph::Crown},
    {pal::mint, pal::aqua, Glyph::Share},      {pal::blue, pal::violet, Glyph::Trophy},
    {pal::blue, pal::violet, Glyph::Trophy},   {pal::violet, pal::pink, Glyph::Heart},
    {pal::gold, pal::coral, Glyph::Bolt},      {pal::pink, pal::violet, Glyph::Gift},
    {pal::aqua, pal::mint, Glyph::Snowflake},  {pal::green, pal::aqua, Glyph::Check},
    {pal::coral, pal::violet, Glyph::Gamepad}, {pal::sun, pal::mint, Glyph::WhaleTail},
    {pal::violet, pal::blue, Glyph::Chevrons}, {pal::mint, pal::sun, Glyph::Film},
};
}  // namespace

// The index wraps, so 17 takes row 1; it must not be negative, because % keeps the sign.
Painter appIcon(int index, const std::string& initials, bool lite) {
    const IconLook look = kLooks[index % 16];
    return [look, initials, lite](cairo_t* cr, const Cell& c) {
        const double ow = 1.8, m = 1.5;
        // The side comes from the width alone: a 60 wide cell gives a 57 square.
        const double s = c.w - 2 * m;
        roundRect(cr, m, m, s, s, s * 0.24);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, c.w, c.h);
        cairo_pattern_add_color_stop_rgb(p, 0, lighter(look.a, 0.15).r, lighter(look.a, 0.15).g,
                                         lighter(look.a, 0.15).b);
        cairo_pattern_add_color_stop_rgb(p, 1, darker(look.b, 0.15).r, darker(look.b, 0.15).g, darker(look.b, 0.15).b);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        // The context holds its own reference, so dropping ours here avoids a leak.
        cairo_pattern_destroy(p);
        edge(cr, ow, pal::ink);
        cairo_new_path(cr);
        // Gloss over the top half.
        cairo_save(cr);
        roundRect(cr, m, m, s, s, s * 0.24);
        cairo_clip(cr);
        // Centred on the top edge, so the clip leaves just the lower half, 0.42 of the side deep.
        ellipse(cr, c.w / 2, m, s * 0.7, s * 0.42);
        set(cr, pal::white, 0.25);
        cairo_fill(cr);
        cairo_restore(cr);
        glyph(cr, look.emblem, c.w / 2, c.h * 0.42, s * 0.5, pal::white, pal::ink, 1.1);
        text(cr, initials, c.w / 2, c.h * 0.8, Label{9, pal::white, pal::ink, 1.0});
        if (lite) {
            // A corner sash says it is the free edition.
            cairo_save(cr);
            roundRect(cr, m, m, s, s, s * 0.24);
            cairo_clip(cr);
            // Moving before turning puts the sash's middle 10 units in from the corner; the clip
            // trims its ends.
            cairo_translate(cr, c.w - 10, 10);
            cairo_rotate(cr, 0.785398);
            cairo_rectangle(cr, -20, -5, 40, 10);
            set(cr, pal::coral);
            cairo_fill(cr);
            text(cr, "FREE", 0, 0, Label{6, pal::white, pal::ink, 0});
            cairo_restore(cr);
        }
    };
}

Painter gameIcon() {
    return [](cairo_t* cr, const Cell& c) {
        const double m = 4, s = c.w - 2 * m;
        roundRect(cr, m, m, s, s, s * 0.22);
        fillV(cr, 0, c.h, hex(0x47a6e0), pal::navy);
        edge(cr, 4, pal::ink);
        cairo_new_path(cr);
        cairo_save(cr);
        roundRect(cr, m, m, s, s, s * 0.22);
        cairo_clip(cr);
        circle(cr, c.w / 2, c.h / 2 + 6, 46);
        // Both strokes use one path: 5 over 8 leaves 1.5 of ink on either side.
        edge(cr, 8, pal::ink);
        edge(cr, 5, pal::sky);
        cairo_new_path(cr);
        drawDot(cr, 3, 28, 30, 12);
        drawDot(cr, 2, 104, 40, 10);
        Pose p;
        p.mouth = 0.6;
        p.arms = 1.0;
        drawRobot(cr, 1, c.w / 2, c.h / 2 + 8, 0.8, p);
        cairo_restore(cr);
    };
}

}  // namespace assetgen
