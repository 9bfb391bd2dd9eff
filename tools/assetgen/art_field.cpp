// What floats on the field: the dots (each kind with its own glyph, so the
// field reads without colour), the bursting bubble, the squid, the bomb, the
// rings and the drifting decorations.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art.h"
#include "tools/assetgen/synth.h"

namespace assetgen {

namespace {
constexpr double kPi = 3.14159265358979323846;

// How one kind of dot is painted; an empty mark means no glyph is drawn.
struct DotLook {
    Rgb base;
    std::optional<Glyph> mark;
};
// Kinds run from 1 to 6. The default takes 6 and also any number out of range, so a stray kind
// shows up as a whale dot.
DotLook dotLook(int kind) {
    switch (kind) {
        case 1: return {hex(0x2b2340), std::nullopt};     // the virus's black node
        case 2: return {pal::coral, std::nullopt};        // plain
        case 3: return {pal::green, Glyph::Chevrons};     // sprint
        case 4: return {pal::blue, Glyph::Snowflake};     // freeze
        case 5: return {pal::yellow, Glyph::Bolt};        // bolted
        default: return {pal::purple, Glyph::WhaleTail};  // whale of force
    }
}
}  // namespace

void drawDot(cairo_t* cr, int kind, double cx, double cy, double r) {
    if (r <= 0.5) return;
    DotLook look = dotLook(kind);
    // A tenth of the radius, but at least 1.5: r = 26 gives 2.6, while r = 10 gives 1.5 instead of
    // 1, so small dots keep a visible outline.
    double ow = std::max(1.5, r * 0.1);
    // Glow halo so the dot stands off the navy field.
    circle(cr, cx, cy, r * 1.28);
    // The black node has both opacities at 0 and so no glow.
    fillR(cr, cx, cy, r * 1.28, look.base, look.base, kind == 1 ? 0.0 : 0.45, 0.0);
    // fillR and edge leave the path in place, which is why one circle can be filled and then
    // outlined. The path has to be dropped before the next shape, or the old circle would be
    // painted again along with it.
    cairo_new_path(cr);
    circle(cr, cx, cy, r);
    // The gradient's centre lies up and to the left of the dot's, so the light seems to come from
    // there, on the same side as the white arc further down.
    fillR(cr, cx - r * 0.3, cy - r * 0.35, r * 1.35, lighter(look.base, kind == 1 ? 0.2 : 0.45),
          darker(look.base, 0.2));
    edge(cr, ow, pal::ink);
    cairo_new_path(cr);
    if (kind == 1) {
        // Dark, with sickly spots: the virus's dead node.
        const double spots[5][3] = {
            {-0.35, -0.2, 0.2}, {0.3, -0.35, 0.14}, {0.38, 0.25, 0.22}, {-0.2, 0.42, 0.15}, {0.02, 0.05, 0.12}};
        // Position and size are fractions of r. The spot that reaches furthest, (0.38, 0.25) with
        // radius 0.22, ends at about 0.67 r, so the spots stay clear of the outline.
        for (const auto& s : spots) {
            circle(cr, cx + s[0] * r, cy + s[1] * r, s[2] * r);
            set(cr, hex(0x7b5ea8), 0.9);
            cairo_fill_preserve(cr);
            edge(cr, ow * 0.5, hex(0x17112a));
            cairo_new_path(cr);
        }
    }
    if (look.mark) glyph(cr, *look.mark, cx, cy + r * 0.04, r * 1.05, pal::white, darker(look.base, 0.55), ow * 0.7);
    // The white highlight of a bubble.
    cairo_arc(cr, cx, cy, r * 0.72, 1.1 * kPi, 1.45 * kPi);
    // Cairo's angles run clockwise on screen because y grows downwards, so 1.1 to 1.45 pi, or 198
    // to 261 degrees, is the upper left of the circle.
    edge(cr, r * 0.12, pal::white, kind == 1 ? 0.35 : 0.75);
    cairo_new_path(cr);
    circle(cr, cx + r * 0.42, cy - r * 0.5, r * 0.07);
    set(cr, pal::white, 0.8);
    // Unlike edge, cairo_fill clears the path, so the caller gets the context back with nothing
    // pending.
    cairo_fill(cr);
}

// The dot sits small in its frame: about the node's touch circle, with
// room around it for the burst to spread into.
constexpr double kDotRadius = 26;

// The frame number goes in directly as the kind, so the order of the sheet's frames and the cases
// of dotLook have to change together.
Painter dotSheet() {
    return [](cairo_t* cr, const Cell& c) { drawDot(cr, c.frame, c.w / 2, c.h / 2, kDotRadius); };
}

Painter bubbleSheet() {
    return [](cairo_t* cr, const Cell& c) {
        const double cx = c.w / 2, cy = c.h / 2, r = kDotRadius;
        // The whole bubble has the radius of a dot, so the two match in size. It returns early
        // because the spray at the end belongs to the burst frames.
        if (c.frame == 1) {
            circle(cr, cx, cy, r);
            fillR(cr, cx - 10, cy - 12, r * 1.3, lighter(pal::sky, 0.6), pal::aqua, 0.35, 0.55);
            edge(cr, 3.4, pal::white, 0.9);
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, r * 0.72, 1.1 * kPi, 1.45 * kPi);
            edge(cr, 4, pal::white, 0.85);
            cairo_new_path(cr);
            return;
        }
        // Frames 2 to 6: the bubble wobbles, pops, breaks into arcs and sprays.
        const double u = (c.frame - 2) / 4.0;  // 0 .. 1
        // Over frames 2 to 6, u goes 0, 0.25, 0.5, 0.75, 1, so the opacity falls from 1 to 0.35
        // and the last drops are still faintly there.
        const double fade = 1.0 - u * 0.65;
        if (c.frame == 2) {
            ellipse(cr, cx, cy, r * 1.14, r * 0.88);
            fillR(cr, cx - 8, cy - 8, r * 1.3, pal::white, pal::aqua, 0.85, 0.55);
            edge(cr, 4, pal::white);
            edge(cr, 1.5, pal::aqua);
            cairo_new_path(cr);
        } else if (c.frame == 3) {
            star(cr, cx, cy, r * 1.2, r * 0.55, 10, 0.2);
            fillR(cr, cx, cy, r * 1.2, pal::white, pal::sky, 1.0, 0.7);
            edge(cr, 2, pal::aqua);
            cairo_new_path(cr);
        } else {
            // Frames 4 to 6 widen the broken ring from 1.3 r to 1.7 r, which is 33.8 to 44.2
            // units.
            double rr = r * (0.9 + u * 0.8);
            for (int i = 0; i < 6; ++i) {
                // Six arcs start 60 degrees apart and turn a little as u grows. Each shrinks from
                // 39 degrees in frame 4 to 18 in frame 6, which opens the gaps between them.
                double a = i * kPi / 3 + u * 0.6;
                cairo_arc(cr, cx, cy, rr, a, a + kPi / 3 * (1 - u * 0.7));
                // The wider aqua stroke lies under the white one and shows as a rim. Both thin out
                // with u; the aqua one goes from 4.9 in frame 4 to 1.4 in frame 6.
                edge(cr, 7 * (1.2 - u), pal::aqua, fade);
                edge(cr, 4 * (1.2 - u), pal::white, fade);
                cairo_new_path(cr);
            }
        }
        // The generator is made anew with the same seed for each frame, so a drop keeps its angle
        // and flies straight outwards from frame to frame. Another random draw inside the loop
        // would shift all the values after it and change the spray.
        dsp::Rng rng(7);
        for (int i = 0; i < 12; ++i) {
            double a = i * kPi / 6 + rng.uniform() * 0.4;
            double dist = r * (0.8 + u * (1.0 + rng.uniform() * 0.4));
            double dr = (3 + rng.uniform() * 3.5) * (1.15 - u * 0.6);
            // The height is squeezed to 0.85, so the spray spreads a little wider than it is tall.
            circle(cr, cx + std::cos(a) * dist, cy + std::sin(a) * dist * 0.85, dr);
            set(cr, pal::white, fade);
            cairo_fill_preserve(cr);
            edge(cr, 1.4, pal::aqua, fade);
            cairo_new_path(cr);
        }
    };
}

// Draws in the squid's own units around (0, 0); the translate and scale place it at (cx, cy) with
// size s. wiggle is the phase of the tentacles' wave in radians, so a step of 2 pi brings the same
// pose back.
void drawSquid(cairo_t* cr, double cx, double cy, double s, double wiggle, bool frozen) {
    const Rgb body = frozen ? hex(0x9fd8ff) : hex(0x7a3fc4);
    const Rgb spot = frozen ? pal::white : pal::pink;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    // Six tentacles, each a wavy stroke.
    for (int i = 0; i < 6; ++i) {
        // The roots run from -13 to 13 in steps of 5.2, evenly about the middle.
        double x0 = -13 + i * 5.2;
        auto path = [&] {
            cairo_move_to(cr, x0, 8);
            for (int k = 1; k <= 6; ++k) {
                double t = k / 6.0;
                // The factor t holds the root still and lets the tip swing by up to 5 units. The
                // 0.9 per tentacle puts neighbours out of step, and t * 3.5 bends each one along
                // its length.
                double sway = std::sin(wiggle + i * 0.9 + t * 3.5) * 5 * t;
                // Half of x0 is added on the way down, so the tentacles fan out: the outer ones
                // start at 13 and end around 19.5.
                cairo_line_to(cr, x0 + (x0 * 0.5) * t + sway, 8 + t * 30);
            }
        };
        path();
        // Ink 7.5 wide under colour 4.5 wide leaves an outline of 1.5 on both sides.
        edge(cr, 7.5, pal::ink);
        cairo_new_path(cr);
        path();
        edge(cr, 4.5, darker(body, 0.1));
        cairo_new_path(cr);
    }
    // The mantle.
    auto mantle = [&] {
        // Painted after the tentacles, whose roots at y = 8 disappear under its lower edge.
        cairo_move_to(cr, 0, -40);
        cairo_curve_to(cr, 18, -30, 22, -4, 20, 10);
        cairo_curve_to(cr, 10, 14, -10, 14, -20, 10);
        cairo_curve_to(cr, -22, -4, -18, -30, 0, -40);
        cairo_close_path(cr);
    };
    glossy(cr, mantle, -40, 14, Gloss{body, 3, 0, 0.45});
    const double spots[4][3] = {{-8, -24, 3}, {7, -28, 2.5}, {10, -14, 3.2}, {-11, -10, 2.2}};
    for (const auto& p : spots) {
        circle(cr, p[0], p[1], p[2]);
        set(cr, spot, 0.8);
        cairo_fill(cr);
    }
    // Angry little eyes: it is the virus carrier.
    for (int sd = -1; sd <= 1; sd += 2) {
        ellipse(cr, sd * 8, 0, 6, 6.5);
        set(cr, frozen ? pal::white : hex(0xd9ff6b));
        cairo_fill_preserve(cr);
        edge(cr, 2, pal::ink);
        cairo_new_path(cr);
        // The pupils sit at 7 while the eyes are centred at 8, so the squid looks slightly
        // inwards.
        circle(cr, sd * 7, 1, 2.6);
        set(cr, pal::ink);
        cairo_fill(cr);
        // Each brow falls from -9 at its outer end to -5 near the middle, which makes the frown.
        cairo_move_to(cr, sd * 14, -9);
        cairo_line_to(cr, sd * 3, -5);
        edge(cr, 2.4, pal::ink);
        cairo_new_path(cr);
    }
    // Comes last so that the pale sheet tints the whole squid. The block ends at y = 44, below the
    // tentacle tips at 38.
    if (frozen) {
        // An ice block around it.
        roundRect(cr, -28, -44, 56, 88, 8);
        set(cr, pal::sky, 0.3);
        cairo_fill_preserve(cr);
        edge(cr, 2.5, pal::white, 0.9);
        cairo_new_path(cr);
        cairo_move_to(cr, -20, -36);
        cairo_line_to(cr, -8, -36);
        cairo_move_to(cr, -22, -30);
        cairo_line_to(cr, -18, -30);
        edge(cr, 2, pal::white, 0.9);
        cairo_new_path(cr);
    }
    // Takes back the translate and scale, so the caller's coordinates are unchanged.
    cairo_restore(cr);
}

Painter squidSheet() {
    return [](cairo_t* cr, const Cell& c) {
        // Frames 1-4 and 6-9 are one wiggle cycle; frame 5 is the frozen look.
        bool frozen = c.frame == 5;
        // Closes the gap that frame 5 leaves: frames 1 to 4 give steps 0 to 3 and frames 6 to 9
        // give 4 to 7, eight steps of 45 degrees for a full turn. Frame 5 itself gives 3, so the
        // squid freezes in the pose of frame 4.
        int step = c.frame < 5 ? c.frame - 1 : c.frame - 2;
        drawSquid(cr, c.w / 2, c.h / 2 + 2, 1.0, step * kPi / 4, frozen);
    };
}

// (cx, cy) is the centre of the round body; the fuse rises up and to the right of it. spark scales
// the flame at the fuse's end, and 0 leaves it out.
void drawBomb(cairo_t* cr, double cx, double cy, double r, bool frozen, double spark) {
    const Rgb body = frozen ? hex(0x5a7fb0) : hex(0x26304d);
    // Fuse.
    cairo_move_to(cr, cx + r * 0.5, cy - r * 0.75);
    cairo_curve_to(cr, cx + r * 0.8, cy - r * 1.2, cx + r * 1.1, cy - r * 1.0, cx + r * 1.05, cy - r * 1.3);
    // Both strokes follow the same curve, dark below light. The fuse begins inside the body's
    // circle, so the body painted next hides its root.
    edge(cr, r * 0.2, pal::ink);
    edge(cr, r * 0.1, hex(0xd9b48a));
    cairo_new_path(cr);
    circle(cr, cx, cy, r);
    fillR(cr, cx - r * 0.35, cy - r * 0.4, r * 1.4, lighter(body, 0.35), darker(body, 0.3));
    edge(cr, r * 0.12, pal::ink);
    cairo_new_path(cr);
    // Cap.
    cairo_save(cr);
    cairo_translate(cr, cx + r * 0.5, cy - r * 0.72);
    // Turned 45 degrees so that the cap's long side lies across the way the fuse leaves the body.
    cairo_rotate(cr, kPi / 4);
    roundRect(cr, -r * 0.3, -r * 0.2, r * 0.6, r * 0.4, r * 0.08);
    set(cr, hex(0x8a93ad));
    cairo_fill_preserve(cr);
    edge(cr, r * 0.09, pal::ink);
    cairo_new_path(cr);
    cairo_restore(cr);
    // Shine.
    ellipse(cr, cx - r * 0.4, cy - r * 0.38, r * 0.22, r * 0.13);
    set(cr, pal::white, 0.7);
    cairo_fill(cr);
    if (spark > 0) {
        double sx = cx + r * 1.05, sy = cy - r * 1.32;
        // spark sets the star's size and also its turn, so frames with different values seem to
        // flicker.
        star(cr, sx, sy, r * 0.55 * spark, r * 0.2 * spark, 8, spark * 2);
        fillR(cr, sx, sy, r * 0.55 * spark, pal::white, pal::sun, 1, 1);
        cairo_new_path(cr);
        star(cr, sx, sy, r * 0.3 * spark, r * 0.12 * spark, 6);
        set(cr, pal::white);
        cairo_fill(cr);
    }
    if (frozen) {
        // The block reaches from 1.55 r above the centre to 1.3 r below it, which takes in the end
        // of the fuse at 1.3 r above.
        roundRect(cr, cx - r * 1.35, cy - r * 1.55, r * 2.7, r * 2.85, r * 0.3);
        set(cr, pal::sky, 0.32);
        cairo_fill_preserve(cr);
        edge(cr, r * 0.08, pal::white, 0.95);
        cairo_new_path(cr);
        glyph(cr, Glyph::Snowflake, cx + r * 0.95, cy + r * 0.95, r * 0.7, pal::white, pal::blue, 1);
    }
}

Painter bombSheet() {
    return [](cairo_t* cr, const Cell& c) {
        // Moved left and down from the cell's centre to make room for the fuse, whose flame sits
        // about 25 units right of the body's centre and 32 above it.
        const double cx = c.w / 2 - 4, cy = c.h / 2 + 6, r = 24;
        // Frames 1 to 3 burn with a changing spark, 7 is the frozen bomb, and the default paints
        // the blast of 4 to 6.
        switch (c.frame) {
            case 1: drawBomb(cr, cx, cy, r, false, 0.8); break;
            case 2: drawBomb(cr, cx, cy, r, false, 1.15); break;
            case 3: drawBomb(cr, cx, cy, r * 1.04, false, 0.55); break;
            case 7: drawBomb(cr, cx, cy, r, true, 0); break;
            default: {
                // The blast: a flash, a fireball, then smoke.
                const double u = (c.frame - 4) / 2.0;
                const double ox = c.w / 2, oy = c.h / 2;
                if (c.frame == 6) {
                    // Seven puffs of radius 11 stand on a circle of radius 26. Neighbours are
                    // about 22.6 apart, so they nearly touch and leave the middle open.
                    for (int i = 0; i < 7; ++i) {
                        double a = i * 2 * kPi / 7;
                        circle(cr, ox + std::cos(a) * 26, oy + std::sin(a) * 26, 11);
                    }
                    set(cr, hex(0xc9d3ea), 0.75);
                    cairo_fill_preserve(cr);
                    edge(cr, 2.5, hex(0x5a6a90), 0.8);
                    cairo_new_path(cr);
                    break;
                }
                // The flash grows from an outer radius of 30 in frame 4 to 36.5 in frame 5, where
                // u is 0.5; frame 6 has left the switch by now.
                star(cr, ox, oy, 30 + u * 13, 16 + u * 8, 12, u);
                fillR(cr, ox, oy, 43, pal::white, pal::coral);
                edge(cr, 3, pal::ink);
                cairo_new_path(cr);
                star(cr, ox, oy, 21 + u * 8, 11 + u * 6, 10, 0.3);
                fillR(cr, ox, oy, 30, pal::white, pal::sun);
                cairo_new_path(cr);
                if (c.frame == 5) text(cr, "BOOM", ox, oy, Label{14, pal::white, pal::ink, 2.2});
                break;
            }
        }
    };
}

// frame picks the colour and marks when the painter is made; it is captured by value because the
// painter runs after this call has returned. The cell's own frame number isn't used.
Painter ring(int frame) {
    return [frame](cairo_t* cr, const Cell& c) {
        // The 8 units kept free at the side hold the outer half of the widest stroke, which is 12
        // / 2 = 6.
        const double cx = c.w / 2, cy = c.h / 2, r = c.w / 2 - 8;
        const Rgb col = frame == 2 ? pal::blue : frame == 3 ? pal::green : frame == 4 ? pal::yellow : pal::sky;
        // Faint inside tint, a glow and a crisp double line.
        circle(cr, cx, cy, r);
        fillR(cr, cx, cy, r, col, col, 0.0, 0.12);
        cairo_new_path(cr);
        circle(cr, cx, cy, r);
        // Strokes on one circle go from wide to narrow, so each leaves the last one showing at
        // both sides: ink of 8 under colour of 5 gives a dark line of 1.5 inside and outside.
        edge(cr, 12, col, 0.25);
        edge(cr, 8, pal::ink, 0.9);
        edge(cr, 5, col);
        cairo_new_path(cr);
        circle(cr, cx, cy, r - 0.6);
        edge(cr, 1.4, pal::white, 0.8);
        cairo_new_path(cr);
        // Tool marks around the ring.
        std::optional<Glyph> mark;
        if (frame == 2) mark = Glyph::Snowflake;
        if (frame == 3) mark = Glyph::Chevrons;
        if (frame == 4) mark = Glyph::Bolt;
        const int n = mark ? 8 : 16;
        for (int i = 0; i < n; ++i) {
            // Subtracting pi / 2 puts the first mark at the top; eight marks then follow 45
            // degrees apart, sixteen beads 22.5.
            double a = i * 2 * kPi / n - kPi / 2;
            double x = cx + std::cos(a) * r, y = cy + std::sin(a) * r;
            if (mark) {
                circle(cr, x, y, 11);
                set(cr, col);
                cairo_fill_preserve(cr);
                edge(cr, 2.2, pal::ink);
                cairo_new_path(cr);
                glyph(cr, *mark, x, y, 15, pal::white, pal::ink, 0.8);
            } else {
                circle(cr, x, y, 3);
                set(cr, pal::white);
                cairo_fill_preserve(cr);
                edge(cr, 1.2, pal::ink);
                cairo_new_path(cr);
            }
        }
    };
}

Painter whaleOverlay() {
    return [](cairo_t* cr, const Cell& c) {
        // A violet glow in from the edges, leaving the field clear.
        cairo_pattern_t* p = cairo_pattern_create_radial(c.w / 2, c.h / 2, c.h * 0.28, c.w / 2, c.h / 2, c.h * 0.62);
        // Both stops have the same violet and differ in opacity alone. Cairo extends a gradient's
        // last colour outwards, so the corners beyond the outer circle keep 0.55.
        cairo_pattern_add_color_stop_rgba(p, 0, pal::purple.r, pal::purple.g, pal::purple.b, 0);
        cairo_pattern_add_color_stop_rgba(p, 1, pal::purple.r, pal::purple.g, pal::purple.b, 0.55);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        // The context holds its own reference to the pattern, so this gives up ours; without it
        // each painted cell would leak one.
        cairo_pattern_destroy(p);
        // Whale tails rising at the corners, and sparkles.
        glyph(cr, Glyph::WhaleTail, 42, c.h - 40, 70, lighter(pal::purple, 0.4), darker(pal::purple, 0.4), 2.5);
        glyph(cr, Glyph::WhaleTail, c.w - 42, c.h - 40, 70, lighter(pal::purple, 0.4), darker(pal::purple, 0.4), 2.5);
        dsp::Rng rng(99);
        for (int i = 0; i < 26; ++i) {
            double x = rng.uniform() * c.w, y = rng.uniform() * c.h;
            // Distances from the centre, scaled so that 0 is the middle and 1 the edge. A star is
            // skipped when both are under 0.55, which keeps the playing area free; the fixed seed
            // repeats the same stars for the same cell size.
            double dx = std::fabs(x - c.w / 2) / (c.w / 2), dy = std::fabs(y - c.h / 2) / (c.h / 2);
            if (std::max(dx, dy) < 0.55) continue;
            star(cr, x, y, 3 + rng.uniform() * 4, 1.2, 4);
            set(cr, pal::white, 0.8);
            cairo_fill(cr);
        }
        text(cr, "WHALE OF FORCE", c.w / 2, 26, Label{20, pal::white, darker(pal::purple, 0.5), 2.5});
    };
}

Painter guideHand() {
    return [](cairo_t* cr, const Cell& c) {
        // The fingertip sits near the top-left so it lands on the target.
        double s = std::min(c.w, c.h) * 0.86;
        double cx = c.w * 0.55, cy = c.h * 0.54;
        // A ring around the fingertip. In a 100 by 100 cell s is 86, so the ring's centre falls at
        // about (20.6, 17.9).
        circle(cr, cx - s * 0.4, cy - s * 0.42, s * 0.16);
        edge(cr, 2.5, pal::white, 0.8);
        cairo_new_path(cr);
        glyph(cr, Glyph::Hand, cx, cy, s, pal::white, pal::ink, 3);
        // A cuff in the tool colours.
        cairo_save(cr);
        // Drawn after the hand so that it covers the wrist, at the lower right and turned to run
        // across the arm.
        cairo_translate(cr, cx + s * 0.25, cy + s * 0.38);
        cairo_rotate(cr, -kPi / 4);
        roundRect(cr, -s * 0.2, -s * 0.08, s * 0.4, s * 0.16, s * 0.06);
        set(cr, pal::coral);
        cairo_fill_preserve(cr);
        edge(cr, 2.5, pal::ink);
        cairo_new_path(cr);
        cairo_restore(cr);
    };
}

}  // namespace assetgen
