// Panels: shop rows, the continue offer, the pause strip, the results
// boards, the name-entry overlay, the guide words and the popups.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art.h"
#include "tools/assetgen/synth.h"

namespace assetgen {

namespace {
// Returns painters that build a panel from back to front: the body first, then tabs or badges over
// it, then emblems and words, because later layers cover earlier ones. The skill and character
// rows share one card helper, and the reward and not-enough cards share another. Many offsets are
// fixed units from the cell's edges, so a changed cell size moves some parts and not others. The
// edge and fill helpers leave the path in place, which is why cairo_new_path is called before the
// next shape is traced.
constexpr double kPi = 3.14159265358979323846;
constexpr Rgb kText = hex(0x1b2a55);
constexpr Rgb kSoft = hex(0x4a6294);

// The shop's row card: a light body, a coloured badge on the left, a rail
// along the foot for the level marks and a clear column on the right for the
// price and its button.
void rowCard(cairo_t* cr, const Cell& c, Rgb accent) {
    const double ow = 3;
    glossy(
        cr, [&] { roundRect(cr, ow, ow, c.w - 2 * ow, c.h - 2 * ow - 2, 16); }, 0, c.h,
        Gloss{hex(0xeef5ff), ow, 0.3, 0.35});
    cairo_save(cr);
    roundRect(cr, ow, ow, c.w - 2 * ow, c.h - 2 * ow - 2, 16);
    cairo_clip(cr);
    // The stripe starts at the cell's edge but the clip starts at 3, so 9 of its 12 units show,
    // with the card's rounded corners.
    cairo_rectangle(cr, 0, 0, 12, c.h);
    set(cr, accent);
    cairo_fill(cr);
    cairo_restore(cr);
    // The groove the five level marks sit in.
    roundRect(cr, 94, c.h - 40, 150, 32, 12);
    fillV(cr, c.h - 40, c.h - 8, hex(0xc9d8f0), hex(0xdfe9f8));
    edge(cr, 1.5, hex(0xa9bde0));
    cairo_new_path(cr);
    // Outlined a second time because the stripe has just been painted over the inner half of the
    // left outline.
    roundRect(cr, ow, ow, c.w - 2 * ow, c.h - 2 * ow - 2, 16);
    edge(cr, ow, pal::ink);
    cairo_new_path(cr);
}

Label left(double size, Rgb colour, double maxWidth, bool regular = false) {
    Label l{size, colour, pal::white, 0, maxWidth, regular};
    // The left flag is set by name because the list above stops at the weight flag.
    l.left = true;
    return l;
}

// A cream card with a coloured line inside its outline.
void framedCard(cairo_t* cr, const Cell& c, double ow, double radius, Rgb frame) {
    glossy(
        cr, [&] { roundRect(cr, ow, ow, c.w - 2 * ow, c.h - 2 * ow - 2, radius); }, 0, c.h,
        Gloss{pal::cream, ow, 0.35, 0.32});
    // The inner line's inset grows with the outline, and its corners tighten by half the inset: an
    // outline of 4 with radius 24 gives an inset of 11.2 and a radius of 18.4.
    const double in = ow * 2.8;
    roundRect(cr, in, in, c.w - 2 * in, c.h - 2 * in - 2, radius - in / 2);
    edge(cr, ow * 0.75, frame, 0.8);
    cairo_new_path(cr);
}

void badge(cairo_t* cr, double cx, double cy, double r, Rgb base) {
    glossy(
        cr, [&] { circle(cr, cx, cy, r); }, cy - r, cy + r, Gloss{base, 3, 0.25, 0.5});
}
}  // namespace

// The row indexes the table directly and is not checked, so it must be 0 to 5. Row 0 is a blank
// entry that lets the real rows count from 1.
Painter skillRow(int row) {
    struct Skill {
        int dot;  // 0 for the continue heart
        Rgb colour;
        const char* name;
        const char* what;
    };
    static const Skill skills[6] = {
        {0, {}, "", ""},
        {5, pal::yellow, "BOLTED", "Every tap is a jump"},
        {3, pal::green, "SPRINT", "More automatic jumps"},
        {4, pal::blue, "FREEZE", "Longer frozen time"},
        {6, pal::purple, "WHALE OF FORCE", "Longer reach-all time"},
        {0, pal::coral, "SAVE ME", "Go on when the ring shrinks"},
    };
    const Skill s = skills[row];
    // The chosen entry is copied into the painter; its text pointers stay valid because they point
    // to string literals.
    return [s](cairo_t* cr, const Cell& c) {
        rowCard(cr, c, s.colour);
        badge(cr, 52, c.h / 2 - 2, 34, lighter(s.colour, 0.25));
        if (s.dot)
            drawDot(cr, s.dot, 52, c.h / 2 - 2, 25);
        else
            glyph(cr, Glyph::Heart, 52, c.h / 2, 40, pal::coral, pal::ink, 2.5);
        // The right part of the row holds the price and its button.
        text(cr, s.name, 98, 26, left(17, kText, 100));
        text(cr, s.what, 98, 46, left(10.5, kSoft, 100, true));
    };
}

// Types run from 1 to 5, with slot 0 blank. The tables are static, so the painter can read them
// after this function has returned without capturing them.
Painter characterRow(int type) {
    static const char* names[6] = {"", "ZUB", "PIP", "GIZMO", "TANK", "ZAP"};
    static const char* lines[6] = {
        "", "Your first buddy", "Rolls on one wheel", "Flies with style", "Big claws, big hops", "Bounces on a spring"};
    static const Rgb colours[6] = {{}, pal::aqua, pal::coral, pal::sun, pal::mint, pal::violet};
    return [type](cairo_t* cr, const Cell& c) {
        rowCard(cr, c, colours[type]);
        badge(cr, 52, c.h / 2 - 2, 40, hex(0x1d3466));
        cairo_save(cr);
        // The clip is 2 units smaller than the badge, which keeps a robot's hands and wings off
        // the badge's rim.
        circle(cr, 52, c.h / 2 - 2, 38);
        cairo_clip(cr);
        // The two widest robots take the smaller scale: a half-width of 74 at 0.5 comes to 37,
        // just under the clip radius of 38.
        const double scale[6] = {0, 0.62, 0.62, 0.5, 0.5, 0.62};
        Pose p;
        p.mouth = 0.5;
        drawRobot(cr, type, 52, c.h / 2 + 2, scale[type], p);
        cairo_restore(cr);
        text(cr, names[type], 104, 26, left(19, kText, 96));
        text(cr, lines[type], 104, 46, left(10.5, kSoft, 96, true));
    };
}

Painter saveMePanel() {
    return [](cairo_t* cr, const Cell& c) {
        const double ow = 3.5;
        glossy(
            cr, [&] { roundRect(cr, ow, 14, c.w - 2 * ow, c.h - 14 - ow - 2, 20); }, 14, c.h,
            Gloss{hex(0xf4f9ff), ow, 0.35, 0.3});
        // The tab spans 3.5 to 37.5 while the body starts at 14, so it has to be drawn after the
        // body to sit across its top edge.
        glossy(
            cr, [&] { roundRect(cr, 26, ow, c.w - 52, 34, 16); }, ow, ow + 34, Gloss{pal::coral, 3, 0, 0.45});
        text(cr, "SAVE ME?", c.w / 2, ow + 17, Label{20, pal::white, darker(pal::coral, 0.6), 2.4});
        glyph(cr, Glyph::Heart, 42, 66, 36, pal::coral, pal::ink, 2.2);
        paragraph(cr, "Use a continue\nto keep climbing!", 120, 66, Label{12.5, kText, pal::white, 0, 140});
    };
}

Painter pauseStrip() {
    return [](cairo_t* cr, const Cell& c) {
        // Tiles sideways: every wave and bubble repeats after exactly one width.
        const double amp = 7;
        // Traces the upper wave left to right and the lower one back again, making one closed
        // region. Forty steps at ten to a wave give four whole waves, so both ends of the upper
        // line sit at 14 and its swing stays between 7 and 21.
        auto band = [&] {
            cairo_move_to(cr, 0, amp * 2);
            for (int i = 0; i <= 40; ++i) cairo_line_to(cr, c.w * i / 40.0, amp * 2 + std::sin(i * 2 * kPi / 10) * amp);
            for (int i = 40; i >= 0; --i)
                cairo_line_to(cr, c.w * i / 40.0, c.h - amp * 2 - std::sin(i * 2 * kPi / 10) * amp);
            cairo_close_path(cr);
        };
        band();
        fillV(cr, 0, c.h, hex(0x1b3a7a), pal::deep, 0.88);
        cairo_new_path(cr);
        // The two wavy edges are traced again as open lines. Stroking the closed band would also
        // draw its upright sides, and those would show as seams between tiles.
        cairo_move_to(cr, 0, amp * 2);
        for (int i = 0; i <= 40; ++i) cairo_line_to(cr, c.w * i / 40.0, amp * 2 + std::sin(i * 2 * kPi / 10) * amp);
        edge(cr, 4, pal::aqua, 0.9);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, c.h - amp * 2);
        for (int i = 0; i <= 40; ++i)
            cairo_line_to(cr, c.w * i / 40.0, c.h - amp * 2 - std::sin(i * 2 * kPi / 10) * amp);
        edge(cr, 4, pal::aqua, 0.9);
        cairo_new_path(cr);
        // The generator is created inside the painter with a fixed seed, so the bubbles land in
        // the same places whenever the strip is drawn.
        dsp::Rng rng(31);
        for (int i = 0; i < 24; ++i) {
            // The draws are taken in the order x, y, radius, and swapping them changes the whole
            // layout. For draws between 0 and 1 the highest bubble reaches up to 30 - 7 = 23,
            // below the wave's lowest point of 21.
            double x = rng.uniform() * c.w, y = 30 + rng.uniform() * (c.h - 60), r = 2 + rng.uniform() * 5;
            // Copies one width to either side complete any bubble cut by the edge: one at x = 2
            // with radius 5 loses 3 units on the left, and its right-hand copy puts them back at
            // the far side.
            for (double dx : {-c.w, 0.0, c.w}) {
                circle(cr, x + dx, y, r);
                edge(cr, 1.3, pal::white, 0.3);
                cairo_new_path(cr);
            }
        }
    };
}

Painter pauseLayer() {
    return [](cairo_t* cr, const Cell& c) {
        // Soft diagonal stripes, eight to a width so the copies join.
        cairo_save(cr);
        roundRect(cr, -20, 0, c.w + 40, c.h, 0);
        cairo_clip(cr);
        // A stripe fills half of a step and leaves the other half empty, so the pattern repeats at
        // every eighth of the width.
        const double step = c.w / 8;
        // A stripe's foot lies half the cell's height to the right of its head, so the loop starts
        // at -4 to fill the lower left corner. That is enough while the cell is no taller than it
        // is wide.
        for (int i = -4; i < 14; ++i) {
            double x = i * step;
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x + step * 0.5, 0);
            cairo_line_to(cr, x + step * 0.5 + c.h * 0.5, c.h);
            cairo_line_to(cr, x + c.h * 0.5, c.h);
            cairo_close_path(cr);
        }
        set(cr, pal::aqua, 0.12);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_rectangle(cr, 0, 0, c.w, 3);
        cairo_rectangle(cr, 0, c.h - 3, c.w, 3);
        set(cr, pal::white, 0.25);
        cairo_fill(cr);
    };
}

Painter scoresList() {
    return [](cairo_t* cr, const Cell& c) {
        const double ow = 3.5;
        glossy(
            cr, [&] { roundRect(cr, ow, 16, c.w - 2 * ow, c.h - 16 - ow - 2, 18); }, 16, c.h,
            Gloss{pal::cream, ow, 0.35, 0.25});
        // The inset list area begins at 40, clear of the title tab, whose foot is at 35.5.
        roundRect(cr, 14, 40, c.w - 28, c.h - 54, 10);
        set(cr, hex(0xf3e6c4), 0.7);
        cairo_fill(cr);
        glossy(
            cr, [&] { roundRect(cr, 40, ow, c.w - 80, 32, 14); }, ow, ow + 32, Gloss{pal::violet, 3, 0, 0.45});
        text(cr, "TOP 5", c.w / 2, ow + 16, Label{19, pal::white, darker(pal::violet, 0.6), 2.2});
        glyph(cr, Glyph::Crown, 58, ow + 16, 20, pal::sun, pal::ink, 1.5);
        glyph(cr, Glyph::Crown, c.w - 58, ow + 16, 20, pal::sun, pal::ink, 1.5);
    };
}

Painter rewardPanel() {
    return [](cairo_t* cr, const Cell& c) {
        framedCard(cr, c, 3.5, 22, pal::gold);
        // The card keeps 2 spare units at its foot, so its true middle is one unit above the
        // cell's middle.
        glyph(cr, Glyph::Star, 34, c.h / 2 - 1, 34, pal::sun, pal::ink, 2);
        glyph(cr, Glyph::Coin, c.w - 34, c.h / 2 - 1, 34, pal::gold, pal::ink, 2);
    };
}

Painter rayLight() {
    return [](cairo_t* cr, const Cell& c) {
        const double cx = c.w / 2, cy = c.h / 2, r = std::min(c.w, c.h) / 2;
        // Twelve wedges start 30 degrees apart and are 15 degrees wide, leaving equal gaps. They
        // are gathered into one path so a single radial fill covers them all.
        for (int i = 0; i < 12; ++i) {
            double a = i * kPi / 6;
            cairo_move_to(cr, cx, cy);
            cairo_arc(cr, cx, cy, r, a, a + kPi / 12);
            cairo_close_path(cr);
        }
        // The opacity falls from 0.7 at the centre to 0 at the radius, so the rays have no hard
        // outer end.
        fillR(cr, cx, cy, r, pal::white, pal::sun, 0.7, 0.0);
        cairo_new_path(cr);
        circle(cr, cx, cy, r * 0.55);
        fillR(cr, cx, cy, r * 0.55, pal::white, pal::sun, 0.55, 0.0);
        cairo_new_path(cr);
    };
}

Painter rankingInput() {
    return [](cairo_t* cr, const Cell& c) {
        // The veil covers the whole cell and must come first, or it would dim the panel too.
        cairo_rectangle(cr, 0, 0, c.w, c.h);
        set(cr, pal::deep, 0.72);
        cairo_fill(cr);
        // The panel around the name field (field box at 76, 196.5, 169 by 29.5).
        const double x = 30, y = 112, w = c.w - 60, h = 170;
        glossy(
            cr, [&] { roundRect(cr, x, y, w, h, 20); }, y, y + h, Gloss{hex(0xf4f9ff), 3.5, 0.4, 0.3});
        glossy(
            cr, [&] { roundRect(cr, x + 20, y - 18, w - 40, 38, 16); }, y - 18, y + 20, Gloss{pal::sun, 3, 0, 0.45});
        text(cr, "NEW RECORD!", c.w / 2, y + 1, Label{20, pal::white, hex(0x9a5a00), 2.4});
        text(cr, "Type your name", c.w / 2, y + 46, Label{15, kText, pal::white, 0});
        // The white box surrounds the field box with 4 units at the sides, 3.5 above and 3 below.
        // Its numbers are absolute, so it has to move together with the field.
        roundRect(cr, 72, 193, 177, 36, 10);
        set(cr, pal::white);
        cairo_fill_preserve(cr);
        edge(cr, 3, pal::aqua);
        cairo_new_path(cr);
        text(cr, "then press return", c.w / 2, y + 140, Label{11.5, kSoft, pal::white, 0, 0, true});
        glyph(cr, Glyph::Trophy, x + 22, y + 46, 28, pal::sun, pal::ink, 1.8);
        glyph(cr, Glyph::Star, x + w - 22, y + 46, 26, pal::sun, pal::ink, 1.8);
    };
}

Painter guideWords() {
    return [](cairo_t* cr, const Cell& c) {
        // A radius of half the height turns the rectangle into a pill with fully round ends.
        roundRect(cr, 2, 2, c.w - 4, c.h - 4, (c.h - 4) / 2);
        set(cr, pal::deep, 0.78);
        cairo_fill_preserve(cr);
        edge(cr, 2, pal::aqua);
        cairo_new_path(cr);
        text(cr, "Tap a bubble in the ring to jump!", c.w / 2, c.h / 2, Label{11.5, pal::white, pal::ink, 0, c.w - 18});
    };
}

Painter comboBadge() {
    return [](cairo_t* cr, const Cell& c) {
        // The burst sits 8 units below the middle to leave room for the ribbon across the top.
        const double cx = c.w / 2, cy = c.h / 2 + 8;
        glossy(
            cr, [&] { star(cr, cx, cy, 46, 36, 14); }, cy - 46, cy + 46, Gloss{pal::coral, 3, 0.3, 0.4});
        circle(cr, cx, cy, 30);
        // The gradient's centre is 8 above the disc's, which puts the light near the top.
        fillR(cr, cx, cy - 8, 34, lighter(pal::sun, 0.4), pal::gold);
        edge(cr, 2.5, pal::ink);
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, 16);
        // The ribbon and its word are drawn around the moved origin, so they tilt together; with y
        // pointing down, the negative angle lifts the right end.
        cairo_rotate(cr, -10 * kPi / 180);
        glossy(
            cr, [&] { roundRect(cr, -44, -13, 88, 26, 12); }, -13, 13, Gloss{pal::violet, 2.5, 0, 0.45});
        text(cr, "COMBO", 0, 0, Label{15, pal::white, darker(pal::violet, 0.6), 1.8});
        cairo_restore(cr);
    };
}

Painter guideBoom() {
    return [](cairo_t* cr, const Cell& c) {
        const double cx = c.w / 2, cy = c.h / 2;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The burst is built round from the width, then flattened to the cell's shape: in an 80 by
        // 60 cell its radius of 37 becomes 27.75 vertically. The restore comes before the word so
        // its letters keep their proportions.
        cairo_scale(cr, 1.0, c.h / c.w);
        glossy(
            cr, [&] { star(cr, 0, 0, c.w / 2 - 3, c.w / 2 - 13, 11, 0.1); }, -c.w / 2, c.w / 2,
            Gloss{pal::sun, 2.5, 0, 0.45});
        cairo_restore(cr);
        text(cr, "TAP!", cx, cy, Label{17, pal::coral, pal::ink, 2});
    };
}

Painter shellPopup() {
    return [](cairo_t* cr, const Cell& c) {
        // An empty clam, sweating: no gold inside.
        const double cx = c.w * 0.58, cy = c.h * 0.62;
        // The curve stops short of its control points: it peaks at cy - 91.5, not cy - 120, so the
        // gradient starting at cy - 96 covers the whole lid.
        auto lid = [&] {
            cairo_move_to(cr, cx - 100, cy - 6);
            cairo_curve_to(cr, cx - 100, cy - 120, cx + 100, cy - 120, cx + 100, cy - 6);
            cairo_close_path(cr);
        };
        glossy(cr, lid, cy - 96, cy, Gloss{pal::pink, 4, 0.3, 0.4});
        // Seven ribs fan out from 6 units apart at the hinge to 26 at the rim. The outer ones end
        // 18 lower than the middle one, following the lid's curve.
        for (int i = -3; i <= 3; ++i) {
            cairo_move_to(cr, cx + i * 6, cy - 8);
            cairo_line_to(cr, cx + i * 26, cy - 84 + std::abs(i) * 6);
            edge(cr, 3, darker(pal::pink, 0.25));
            cairo_new_path(cr);
        }
        auto base = [&] {
            cairo_move_to(cr, cx - 104, cy + 4);
            cairo_curve_to(cr, cx - 100, cy + 90, cx + 100, cy + 90, cx + 104, cy + 4);
            cairo_close_path(cr);
        };
        glossy(cr, base, cy, cy + 70, Gloss{lighter(pal::pink, 0.2), 4, 0.3, 0.3});
        // The dark opening is drawn after both halves to cover the seam between them.
        ellipse(cr, cx, cy + 8, 88, 16);
        set(cr, hex(0x7a2a4a));
        cairo_fill_preserve(cr);
        edge(cr, 3, pal::ink);
        cairo_new_path(cr);
        // The face on the shell.
        for (int s = -1; s <= 1; s += 2) {
            circle(cr, cx + s * 26, cy + 40, 9);
            set(cr, pal::white);
            cairo_fill_preserve(cr);
            edge(cr, 2.5, pal::ink);
            cairo_new_path(cr);
            // The pupils sit 2 units below the centres of the whites, giving a downcast look.
            circle(cr, cx + s * 26, cy + 42, 4.5);
            set(cr, pal::ink);
            cairo_fill(cr);
        }
        // Angles grow clockwise on screen, so 216 to 324 degrees is the top of the circle, which
        // makes a frown.
        cairo_arc(cr, cx, cy + 64, 10, 1.2 * kPi, 1.8 * kPi);
        edge(cr, 3, pal::ink);
        cairo_new_path(cr);
        // A sweat drop.
        cairo_move_to(cr, cx + 70, cy - 30);
        // The two curves run down one side and up the other, back to the starting point, so no
        // closing line is needed.
        cairo_curve_to(cr, cx + 62, cy - 16, cx + 64, cy - 6, cx + 72, cy - 6);
        cairo_curve_to(cr, cx + 80, cy - 6, cx + 82, cy - 16, cx + 70, cy - 30);
        set(cr, pal::sky);
        cairo_fill_preserve(cr);
        edge(cr, 2.5, pal::ink);
        cairo_new_path(cr);
    };
}

Painter notEnoughFrame() {
    return [](cairo_t* cr, const Cell& c) {
        framedCard(cr, c, 4, 24, pal::coral);
        glyph(cr, Glyph::Coin, c.w / 2, 46, 40, pal::gold, pal::ink, 2.2);
        // The width limit leaves 20 units at either side, clear of the coloured line that sits
        // 11.2 in.
        text(cr, "NOT ENOUGH", c.w / 2, 86, Label{21, pal::coral, pal::ink, 1.6, c.w - 40});
        text(cr, "GOLD!", c.w / 2, 110, Label{21, pal::coral, pal::ink, 1.6});
        text(cr, "Climb higher to earn more", c.w / 2, 132, Label{11, kSoft, pal::white, 0, c.w - 36, true});
    };
}

}  // namespace assetgen
