// Buttons and the small interface pieces around them. Every button has a
// darker lip under its body; the pressed look is a shade darker and sits one
// unit lower on a thinner lip, so it reads as pushed in.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {
// Builds Painters for buttons, markers and header pieces, each a closure that works out its layout
// from the Cell it is given. Box and round buttons share one path: the closure derives outline,
// lip and margin from the cell, calls boxBody or roundBody, then places icon and label using the
// body position handed back. That is how the contents follow a pressed body down. Arguments are
// captured by value, so a Painter does not depend on the caller's variables. Shapes are painted
// back to front, and the path is cleared after strokes so that it does not run into the next
// shape.
constexpr double kPi = 3.14159265358979323846;

// The look of a button's body in one state, worked out by press and used by both body helpers.
struct Press {
    Rgb base;
    double lip;   // depth of the lip below the body
    double drop;  // how far the body has gone down
};
// The pressed body goes down by one unit whatever the size of the button, so the change is
// relatively stronger on small ones.
Press press(Rgb base, double lip, bool pressed) {
    if (!pressed) return {base, lip, 0};
    return {darker(base, 0.16), std::max(0.0, lip - 1), 1};
}

// Outline width grows with size but stays between 1.6 and 4. A size of 50 gives 2.75; below about
// 29 the lower limit holds, and above about 73 the upper one.
double outlineFor(double size) { return std::clamp(size * 0.055, 1.6, 4.0); }

// Body and lip of a rounded box button; returns the body's top and height.
void boxBody(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base, double lip, bool pressed,
             double& top, double& bodyH) {
    Press p = press(base, lip, pressed);
    double ow = outlineFor(std::min(w, h));
    // Body and lip have the same height, and the lip stands lip units lower, so together they fill
    // exactly h. With h 50 and lip 5, the body covers 0 to 45 and the lip 5 to 50. lip must be
    // smaller than h.
    bodyH = h - lip;
    top = y + p.drop;
    // The lip: the same shape, darker, standing lower.
    Gloss under{darker(p.base, 0.35), ow, 0.3, 0};
    // The lip's place does not depend on pressed. Only the body moves, so pressing covers one more
    // unit of the lip while the button's foot stays where it was.
    double lipTop = y + lip;
    glossy(
        cr, [&] { roundRect(cr, x, lipTop, w, bodyH, r); }, lipTop, lipTop + bodyH, under);
    // The last value is lower for a pressed body, so the two states differ in finish as well as in
    // shade and position.
    Gloss body{p.base, ow, 0, pressed ? 0.32 : 0.45};
    double t = top;
    glossy(
        cr, [&] { roundRect(cr, x, t, w, bodyH, r); }, t, t + bodyH, body);
}

// Spans from cy - r to cy + lip + r before outlines, so a caller who wants the whole button
// centred must pass a centre raised by half the lip. bodyCy returns the body's real centre, to
// which icons should be aligned.
void roundBody(cairo_t* cr, double cx, double cy, double r, Rgb base, double lip, bool pressed, double& bodyCy) {
    Press p = press(base, lip, pressed);
    double ow = outlineFor(r * 2);
    Gloss under{darker(p.base, 0.35), ow, 0.3, 0};
    glossy(
        cr, [&] { circle(cr, cx, cy + lip, r); }, cy + lip - r, cy + lip + r, under);
    bodyCy = cy + p.drop;
    Gloss body{p.base, ow, 0, pressed ? 0.32 : 0.5};
    // The shapes and the shine below use this centre, so they move together when the button is
    // pressed.
    double c = bodyCy;
    glossy(
        cr, [&] { circle(cr, cx, c, r); }, c - r, c + r, body);
    // A small white shine in the upper left.
    ellipse(cr, cx - r * 0.38, c - r * 0.48, r * 0.22, r * 0.12);
    set(cr, pal::white, 0.55);
    cairo_fill(cr);
}
}  // namespace

Painter roundButton(Rgb base, Glyph g, bool pressed) {
    return [=](cairo_t* cr, const Cell& c) {
        double s = std::min(c.w, c.h);
        double ow = outlineFor(s);
        double lip = s * 0.07;
        // The radius leaves room for the lip, the outline and a small margin. For a cell of 50,
        // the outline is 2.75 and the lip 3.5, so r is 19; body and lip take 41.5, leaving 4.25
        // above and below.
        double r = (s - lip) / 2 - ow - s * 0.03;
        double cy;
        roundBody(cr, c.w / 2, c.h / 2 - lip / 2, r, base, lip, pressed, cy);
        // Uses the centre returned by roundBody and not the cell's middle, so the icon sinks with
        // the body.
        glyph(cr, g, c.w / 2, cy, r * 1.15, pal::white, pal::ink, ow * 0.8);
    };
}

Painter pillButton(Rgb base, const std::string& label, bool pressed, std::optional<Glyph> g) {
    // The label arrives by reference, but the capture copies the string itself, so it remains
    // valid after the caller's string is gone.
    return [=](cairo_t* cr, const Cell& c) {
        double ow = outlineFor(c.h);
        // The margin keeps the outline, half of which lies outside the shape, within the cell.
        double m = ow + c.h * 0.04;
        double lip = c.h * 0.1;
        double w = c.w - 2 * m, h = c.h - 2 * m;
        double top, bodyH;
        boxBody(cr, m, m, w, h, h * 0.42, base, lip, pressed, top, bodyH);
        double cy = top + (bodyH) / 2;
        double size = bodyH * 0.5;
        // Without an icon the text area is inset equally on both sides, so the label is centred on
        // the button.
        double textLeft = m + h * 0.25, textRight = m + w - h * 0.25;
        if (g) {
            double gr = bodyH * 0.56;
            glyph(cr, *g, m + bodyH * 0.62, cy, gr, *g == Glyph::Coin ? pal::gold : pal::white, pal::ink, ow * 0.7);
            // Starts the text just past the icon: its centre plus 0.6 of its size, where half
            // would be its edge. With a body 35.5 high and a margin of 4.75, the icon is centred
            // near 26.8 and the text starts near 38.7.
            textLeft = m + bodyH * 0.62 + gr * 0.6;
        }
        // Centred in the space left over, with that space as the width to fit. The cell must be
        // wide enough to keep textRight beyond textLeft.
        text(cr, label, (textLeft + textRight) / 2, cy,
             Label{size, pal::white, darker(base, 0.55), ow * 0.75, textRight - textLeft});
    };
}

Painter tallButton(Rgb base, Glyph g, const std::string& label, bool pressed) {
    return [=](cairo_t* cr, const Cell& c) {
        double ow = outlineFor(std::min(c.w, c.h));
        double m = ow + 2;
        double lip = c.h * 0.07;
        double w = c.w - 2 * m, h = c.h - 2 * m;
        double top, bodyH;
        boxBody(cr, m, m, w, h, std::min(w, h) * 0.28, base, lip, pressed, top, bodyH);
        // The smaller limit wins, so a narrow button shrinks its icon by width and a wide one by
        // height.
        double gs = std::min(w * 0.62, bodyH * 0.5);
        glyph(cr, g, c.w / 2, top + bodyH * 0.4, gs, pal::white, pal::ink, ow * 0.75);
        // Icon and label share the body at 0.4 and 0.8 of its height. In a body 100 high, an icon
        // of 50 ends at 65 and a label of 17 starts at 71.5, so they do not meet.
        text(cr, label, c.w / 2, top + bodyH * 0.8,
             Label{bodyH * 0.17, pal::white, darker(base, 0.55), ow * 0.6, w - 8});
    };
}

Painter playButton(bool pressed) {
    return [=](cairo_t* cr, const Cell& c) {
        double s = std::min(c.w, c.h);
        // Outline allowance and lip are fixed here, not scaled. roundBody picks its own outline,
        // which is at most 4, so this allowance covers it.
        double ow = 4;
        double lip = 7;
        // A cell of 100 gives a radius of 39.5. The fixed parts use up 21 units, so the shorter
        // side must be larger than that.
        double r = (s - lip) / 2 - ow - 3;
        // A soft glow ring behind it draws the eye.
        circle(cr, c.w / 2, c.h / 2, s / 2);
        fillR(cr, c.w / 2, c.h / 2, s / 2, pal::sun, pal::sun, 0.0, 0.0);
        cairo_new_path(cr);
        double cy;
        roundBody(cr, c.w / 2, c.h / 2 - lip / 2, r, pal::coral, lip, pressed, cy);
        // Inner ring.
        circle(cr, c.w / 2, cy, r * 0.84);
        edge(cr, 2.5, pal::white, 0.35);
        cairo_new_path(cr);
        // The icon is raised to make room for the word below, and moved slightly right because a
        // play triangle looks off-centre when its box is centred.
        glyph(cr, Glyph::Play, c.w / 2 + r * 0.06, cy - r * 0.16, r * 0.85, pal::white, pal::ink, 3);
        text(cr, "PLAY", c.w / 2, cy + r * 0.5, Label{r * 0.3, pal::sun, pal::ink, 2.6});
    };
}

Painter closeButton(bool pressed) { return roundButton(pal::coral, Glyph::Close, pressed); }

Painter arrowHint(bool right) {
    return [=](cairo_t* cr, const Cell& c) {
        double s = std::min(c.w, c.h);
        cairo_save(cr);
        cairo_translate(cr, c.w / 2, c.h / 2);
        // Mirrors the right-pointing arrow about the cell's middle, which is why the origin is
        // moved there first.
        if (!right) cairo_scale(cr, -1, 1);
        double hw = c.w * 0.26, hh = c.h * 0.34;
        auto chevron = [&] {
            cairo_move_to(cr, -hw, -hh);
            cairo_line_to(cr, hw, 0);
            cairo_line_to(cr, -hw, hh);
        };
        chevron();
        // The wide dark stroke goes under a narrower white one on the same line, leaving a rim of
        // 0.08 s: for a cell of 50, widths 18 and 10 leave 4 on each side.
        edge(cr, s * 0.36, pal::ink, 0.8);
        cairo_new_path(cr);
        chevron();
        edge(cr, s * 0.2, pal::white);
        cairo_new_path(cr);
        cairo_restore(cr);
    };
}

Painter pageDot(bool current) {
    return [=](cairo_t* cr, const Cell& c) {
        double ow = std::max(1.0, std::min(c.w, c.h) * 0.12);
        double m = ow;
        // Insetting by a full outline width leaves half of it clear outside the stroke. The corner
        // radius is half the height, so a square cell gives a circle and a wider one a pill.
        roundRect(cr, m, m, c.w - 2 * m, c.h - 2 * m, (c.h - 2 * m) / 2);
        if (current) {
            fillV(cr, m, c.h - m, lighter(pal::sun, 0.3), pal::gold);
            edge(cr, ow, pal::ink);
        } else {
            set(cr, pal::white, 0.45);
            cairo_fill_preserve(cr);
            edge(cr, ow, pal::ink, 0.6);
        }
        cairo_new_path(cr);
    };
}

// Both states share the box and outline, so marks in a row line up whatever their state. The empty
// star has no outline and one flat colour, which makes it look like a hollow in the box.
Painter levelMark(bool filled) {
    return [=](cairo_t* cr, const Cell& c) {
        double ow = 1.8;
        roundRect(cr, ow, ow, c.w - 2 * ow, c.h - 2 * ow, 6);
        if (filled)
            fillV(cr, 0, c.h, lighter(pal::violet, 0.25), darker(pal::violet, 0.2));
        else
            fillV(cr, 0, c.h, darker(pal::navy, 0.1), pal::deep, 0.7);
        edge(cr, ow, pal::ink);
        cairo_new_path(cr);
        if (filled)
            glyph(cr, Glyph::Star, c.w / 2, c.h / 2, c.h * 0.66, pal::sun, pal::ink, 1.2);
        else
            glyph(cr, Glyph::Star, c.w / 2, c.h / 2, c.h * 0.6, hex(0x3a4a72), hex(0x3a4a72), 0);
    };
}

// The heart has the same size and place in both states, so swapping one picture for the other does
// not make it jump.
Painter lifeMark(bool filled) {
    return [=](cairo_t* cr, const Cell& c) {
        if (filled) {
            glyph(cr, Glyph::Heart, c.w / 2, c.h / 2 + 0.5, c.h * 0.86, pal::coral, pal::ink, 1.8);
            ellipse(cr, c.w * 0.36, c.h * 0.36, c.w * 0.09, c.h * 0.06);
            set(cr, pal::white, 0.8);
            cairo_fill(cr);
        } else {
            glyph(cr, Glyph::Heart, c.w / 2, c.h / 2 + 0.5, c.h * 0.86, hex(0x2a3960), pal::ink, 1.8);
        }
    };
}

Painter selectedMark() {
    return [](cairo_t* cr, const Cell& c) {
        // A mint badge with a tick and a point at the bottom.
        auto shape = [&] {
            double r = c.w / 2 - 2.5;
            cairo_new_sub_path(cr);
            // The arc runs clockwise from 144 to 396 degrees, over the top, and leaves a gap of
            // 108 degrees at the bottom. The line to the tip and the closing line fill that gap,
            // so the cell must be taller than it is wide for a clear point. Starting a new
            // sub-path first keeps a stray line from joining the arc.
            cairo_arc(cr, c.w / 2, r + 2.5, r, kPi * 0.8, kPi * 2.2);
            cairo_line_to(cr, c.w / 2, c.h - 2);
            cairo_close_path(cr);
        };
        glossy(cr, shape, 0, c.h, Gloss{pal::mint, 2.2, 0.25, 0.5});
        // The height used here is also half the width, because the arc's centre is at r + 2.5,
        // which equals c.w / 2. The tick is therefore centred in the round part, not in the whole
        // badge.
        glyph(cr, Glyph::Check, c.w / 2, c.w / 2, c.w * 0.55, pal::white, pal::ink, 1.4);
    };
}

Painter goldHeader() {
    return [](cairo_t* cr, const Cell& c) {
        double ow = 2.5;
        // The panel starts 12.5 units in so that the coin can stick out past its left end. In a
        // cell 40 high the coin is centred at x 22 with size 33.6, so its box starts near 5.
        roundRect(cr, ow + 10, ow + 3, c.w - 2 * ow - 12, c.h - 2 * ow - 6, (c.h - 2 * ow - 6) / 2);
        fillV(cr, 0, c.h, hex(0x2b3f78), pal::navy, 0.92);
        edge(cr, ow, pal::ink);
        cairo_new_path(cr);
        roundRect(cr, ow + 14, ow + 6, c.w - 2 * ow - 20, (c.h - 2 * ow - 12) * 0.45, 8);
        set(cr, pal::white, 0.12);
        cairo_fill(cr);
        glyph(cr, Glyph::Coin, c.h / 2 + 2, c.h / 2, c.h * 0.84, pal::gold, pal::ink, 2);
    };
}

Painter ribbonHeader(const std::string& words, Rgb base) {
    return [=](cairo_t* cr, const Cell& c) {
        double ow = 2.5;
        double tail = c.h * 0.7;
        // Folded tails behind the band.
        for (int side = 0; side < 2; ++side) {
            cairo_save(cr);
            if (side) {
                // The second pass flips the x axis about the right edge, so one set of points
                // draws both tails.
                cairo_translate(cr, c.w, 0);
                cairo_scale(cr, -1, 1);
            }
            cairo_move_to(cr, ow, c.h * 0.3);
            // The tail's inner end reaches under the band: for a height of 40 it stops at 34 while
            // the band starts at 21, so the join is hidden.
            cairo_line_to(cr, tail + 6, c.h * 0.3);
            cairo_line_to(cr, tail + 6, c.h - ow);
            cairo_line_to(cr, ow, c.h - ow);
            // This point cuts the notch into the outer end, roughly halfway between the tail's top
            // and bottom.
            cairo_line_to(cr, tail * 0.45, c.h * 0.65);
            cairo_close_path(cr);
            set(cr, darker(base, 0.3));
            cairo_fill_preserve(cr);
            edge(cr, ow, pal::ink);
            cairo_new_path(cr);
            cairo_restore(cr);
        }
        // The band ends at 0.82 of the height, higher than the tails, so they show below it and
        // look folded behind.
        double x0 = tail * 0.75, x1 = c.w - tail * 0.75, y0 = ow, y1 = c.h * 0.82;
        glossy(
            cr, [&] { roundRect(cr, x0, y0, x1 - x0, y1 - y0, 6); }, y0, y1, Gloss{base, ow, 0, 0.45});
        text(cr, words, c.w / 2, (y0 + y1) / 2, Label{c.h * 0.5, pal::white, darker(base, 0.6), 2.2, x1 - x0 - 16});
        for (int side = -1; side <= 1; side += 2)
            glyph(cr, Glyph::Star, c.w / 2 + side * (x1 - x0) * 0.43, (y0 + y1) / 2, c.h * 0.38, pal::sun, pal::ink,
                  1.2);
    };
}

Painter scoreBar() {
    return [](cairo_t* cr, const Cell& c) {
        double ow = 2;
        // The white field the score is written on, black text reads on it.
        roundRect(cr, ow, ow, c.w - 2 * ow, c.h - 2 * ow, (c.h - 2 * ow) / 2);
        fillV(cr, 0, c.h, pal::white, hex(0xdde8f7));
        edge(cr, ow, pal::ink);
        cairo_new_path(cr);
        // The tab on the left says what the number is.
        double tabW = 74;
        roundRect(cr, ow, ow, tabW, c.h - 2 * ow, (c.h - 2 * ow) / 2);
        fillV(cr, 0, c.h, lighter(pal::sun, 0.25), pal::gold);
        edge(cr, ow, pal::ink);
        cairo_new_path(cr);
        glyph(cr, Glyph::ArrowUp, ow + 13, c.h / 2, c.h * 0.6, pal::white, pal::ink, 1.2);
        text(cr, "HEIGHT", ow + 46, c.h / 2, Label{10, pal::white, hex(0x9a5a00), 1.2, 48});
    };
}

Painter titleBadge(const std::string& words) {
    return [=](cairo_t* cr, const Cell& c) {
        double ow = 3;
        cairo_save(cr);
        cairo_translate(cr, c.w / 2, c.h / 2);
        cairo_rotate(cr, -0.06);
        // The badge is smaller than the cell to make room for its tilt. At a width of 200, turning
        // by 0.06 radians lifts the ends by about 6 units, within the 9 left above and below.
        double w = c.w - 16, h = c.h - 18;
        glossy(
            cr, [&] { roundRect(cr, -w / 2, -h / 2, w, h, 14); }, -h / 2, h / 2, Gloss{pal::mint, ow, 0.3, 0.45});
        // The words sit 8 units right of centre to balance the question mark, which hangs over the
        // upper left corner.
        text(cr, words, 8, 0, Label{h * 0.56, pal::white, darker(pal::mint, 0.6), 2.5, w - 40});
        glyph(cr, Glyph::Question, -w / 2 + 6, -h / 2 + 4, h * 0.7, pal::sun, pal::ink, 2);
        cairo_restore(cr);
    };
}

Painter moreAppsButton(bool pressed) {
    return [=](cairo_t* cr, const Cell& c) {
        double s = std::min(c.w, c.h);
        double ow = outlineFor(s);
        double lip = s * 0.07;
        double m = ow + s * 0.04;
        double top, bodyH;
        // The box is a square placed from the cell's top left, while the icons and label use the
        // middle of the cell's width. They line up when the width is the shorter side, as in a
        // square cell.
        boxBody(cr, m, m, s - 2 * m, s - 2 * m, s * 0.24, pal::violet, lip, pressed, top, bodyH);
        glyph(cr, Glyph::Grid, c.w / 2, top + bodyH * 0.4, bodyH * 0.42, pal::white, pal::ink, ow * 0.7);
        // Painted after the grid, so the plus lies on top of its upper right corner.
        glyph(cr, Glyph::Plus, c.w / 2 + bodyH * 0.24, top + bodyH * 0.22, bodyH * 0.22, pal::sun, pal::ink, ow * 0.6);
        text(cr, "APPS", c.w / 2, top + bodyH * 0.8,
             Label{bodyH * 0.2, pal::white, darker(pal::violet, 0.6), ow * 0.6});
    };
}

}  // namespace assetgen
