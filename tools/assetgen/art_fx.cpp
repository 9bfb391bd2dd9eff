// Tool effects under the character and the background decorations that
// drift behind the field.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art.h"
#include "tools/assetgen/synth.h"

namespace assetgen {

namespace {
constexpr double kPi = 3.14159265358979323846;

// A zigzag bolt from (x, y0) down to y1, jittered by the generator.
void boltPath(cairo_t* cr, double x, double y0, double y1, double spread, dsp::Rng& rng) {
    cairo_move_to(cr, x, y0);
    const int steps = 9;
    for (int i = 1; i <= steps; ++i) {
        // Nine equal steps down, so the height is regular and the jitter goes sideways only.
        double y = y0 + (y1 - y0) * i / steps;
        // The jitter widens on the way down, from about 0.47 of spread at the first step to 0.93
        // at the eighth. The last step has none, so the bolt ends exactly below its start.
        double jitter = (i == steps) ? 0 : rng.bipolar() * spread * (0.4 + 0.6 * i / steps);
        cairo_line_to(cr, x + jitter, y);
    }
}
}  // namespace

Painter sprintEffect() {
    return [](cairo_t* cr, const Cell& c) {
        // A green jet under the character's feet, pushing it up; the tongue
        // of the flame sways and flickers over the frames.
        const double u = (c.frame - 1) / static_cast<double>(c.frames);
        // u is 0 in the first frame and stays below 1 in the last, so the sheet can loop without
        // showing one pose twice.
        const double cx = c.w / 2, top = 24;
        // r is the radius of the rounded top, len the length from the top to the tip, and wob the
        // sideways bend. The tip moves by 1.6 wob and the sides by wob, so the flame curves
        // instead of sliding over as a whole.
        auto flame = [&](double r, double len, double wob) {
            cairo_move_to(cr, cx - r, top + r);
            // With y growing downwards, the arc from pi to 2 pi goes over the top from left to
            // right and joins the side curve that follows.
            cairo_arc(cr, cx, top + r, r, kPi, 2 * kPi);
            cairo_curve_to(cr, cx + r, top + r + len * 0.3, cx + r * 0.4 + wob, top + len * 0.72, cx + wob * 1.6,
                           top + len);
            cairo_curve_to(cr, cx - r * 0.4 + wob, top + len * 0.72, cx - r, top + r + len * 0.3, cx - r, top + r);
            cairo_close_path(cr);
        };
        // One pass through the frames is one turn of ph. The sines below multiply it by whole
        // numbers, 2 and 3, so each ends where it began and the loop has no jump.
        const double ph = u * 2 * kPi;
        // Runs between 0.8 and 1, so the outer flame is 89.6 to 112 units long.
        const double flick = 0.9 + 0.1 * std::sin(ph * 3);
        flame(36, 112 * flick, std::sin(ph * 2) * 7);
        fillV(cr, top, top + 120, pal::green, pal::green, 0.3);
        cairo_new_path(cr);
        // The second and third layers run 0.8 and 1.6 radians ahead of the first, so the three
        // tongues sway apart instead of moving as one shape.
        flame(27, 96 * flick, std::sin(ph * 2 + 0.8) * 6);
        fillV(cr, top, top + 100, lighter(pal::mint, 0.35), pal::green, 0.9);
        edge(cr, 3, darker(pal::green, 0.45), 0.8);
        cairo_new_path(cr);
        // The white core uses 1.9 - flick, so it stretches to 66 when the outer flame is shortest
        // and shrinks to 54 when that is longest.
        flame(14, 60 * (1.9 - flick), std::sin(ph * 2 + 1.6) * 4);
        set(cr, pal::white, 0.95);
        cairo_fill(cr);
        // Sparks streaming down and away.
        dsp::Rng rng(5);
        // The generator starts from the same seed in each frame, so these are the same ten sparks
        // and only u moves them.
        for (int i = 0; i < 10; ++i) {
            double x = cx + rng.bipolar() * 40;
            // A spark falls 220 units per loop, twice the 110 of its track, so fmod brings it back
            // to its starting height when the frames repeat. One starting at 55 reaches 110 at u =
            // 0.25, wraps to 0 and reappears at the top, y = 30.
            double y = std::fmod(rng.uniform() * 110 + u * 220, 110) + 30;
            double r = 2 + rng.uniform() * 2.5;
            star(cr, x, y, r * 1.6, r * 0.6, 4, rng.uniform());
            set(cr, i % 2 ? pal::white : lighter(pal::mint, 0.3), 0.9);
            cairo_fill(cr);
        }
    };
}

Painter boltedEffect() {
    return [](cairo_t* cr, const Cell& c) {
        // A crackling column of lightning; every frame draws new bolts.
        const double cx = c.w / 2;
        // Two soft glows go under the bolts: a tall yellow one for the column and a small white
        // one near its top, both fading to nothing.
        ellipse(cr, cx, c.h * 0.42, c.w * 0.42, c.h * 0.5);
        fillR(cr, cx, c.h * 0.3, c.h * 0.55, pal::yellow, pal::yellow, 0.35, 0.0);
        cairo_new_path(cr);
        ellipse(cr, cx, 40, c.w * 0.4, 34);
        fillR(cr, cx, 40, c.w * 0.4, pal::white, pal::yellow, 0.6, 0.0);
        cairo_new_path(cr);
        // The frame number is part of the seed, 1077 for frame 1 and 1154 for frame 2, so the
        // bolts differ between frames but come out the same each time the sheet is made.
        dsp::Rng rng(static_cast<uint32_t>(1000 + c.frame * 77));
        for (int i = 0; i < 3; ++i) {
            // The three bolts start around 28 left of the centre, at the centre and 28 right of
            // it, each moved a little at random.
            double x = cx + (i - 1) * 28 + rng.bipolar() * 8;
            double y1 = c.h * (0.55 + 0.4 * rng.uniform());
            // A bolt gets a generator of its own, seeded by one draw, so the number of steps in
            // boltPath doesn't disturb the values drawn for later bolts and sparkles.
            dsp::Rng path(rng.next());
            // Copied before use, because boltPath takes its generator by reference and advances
            // it. The copy replays the same jitter, so the white core follows the coloured bolt
            // exactly; using path again would give another zigzag.
            dsp::Rng again = path;
            boltPath(cr, x, 30, y1, 28, path);
            // From wide to narrow: a faint glow of 16, a dark edge of 8, the yellow of 5 and,
            // after the path is retraced, a white core of 2.2.
            edge(cr, 16, pal::yellow, 0.3);
            edge(cr, 8, hex(0xd99a00));
            edge(cr, 5, pal::yellow);
            cairo_new_path(cr);
            boltPath(cr, x, 30, y1, 28, again);
            edge(cr, 2.2, pal::white);
            cairo_new_path(cr);
        }
        for (int i = 0; i < 9; ++i) {
            double x = cx + rng.bipolar() * c.w * 0.4, y = 20 + rng.uniform() * (c.h - 40);
            star(cr, x, y, 6 + rng.uniform() * 5, 2, 4, rng.uniform());
            set(cr, i % 2 ? pal::white : pal::yellow, 0.95);
            cairo_fill(cr);
        }
    };
}

// Decorations: soft, pale shapes (they sit behind the nodes) that still look
// right at any turn the field gives them.
Painter decoration(int index) {
    // index is captured by value and chooses the shape; the cell gives the size alone.
    return [index](cairo_t* cr, const Cell& c) {
        const double cx = c.w / 2, cy = c.h / 2;
        const double a = 0.42;  // they recede behind the field
        // The shape is painted at full strength into a group and faded once at the end. Fading
        // each part by itself would let overlapping parts show through one another. Each case must
        // leave by break, since the group has to be popped below.
        cairo_push_group(cr);
        switch (index) {
            case 1: {  // a cluster of bubbles
                const double b[6][3] = {{0, 0, 26},     {-24, 22, 14}, {24, 20, 16},
                                        {-20, -26, 11}, {26, -22, 9},  {2, 36, 8}};
                // A row holds the offset from the centre and the radius. The gradient and
                // highlight scale with that radius, so the small bubbles look like the large one.
                for (const auto& v : b) {
                    circle(cr, cx + v[0], cy + v[1], v[2]);
                    fillR(cr, cx + v[0] - v[2] * 0.3, cy + v[1] - v[2] * 0.3, v[2] * 1.3, pal::white, pal::sky, 0.3,
                          0.15);
                    edge(cr, 2.5, pal::white, 0.8);
                    cairo_new_path(cr);
                    cairo_arc(cr, cx + v[0], cy + v[1], v[2] * 0.68, 1.1 * kPi, 1.45 * kPi);
                    // Large bubbles get a line of 0.14 of the radius, 3.64 for 26; for 8 that
                    // would be 1.12, so the lower limit of 1.5 applies.
                    edge(cr, std::max(1.5, v[2] * 0.14), pal::white);
                    cairo_new_path(cr);
                }
                break;
            }
            case 2:  // a starfish
                glossy(
                    cr, [&] { star(cr, cx, cy + 2, 32, 15, 5); }, cy - 32, cy + 32, Gloss{pal::coral, 3, 0, 0.4});
                for (int i = 0; i < 5; ++i) {
                    // Five dots 72 degrees apart, beginning at the top. They circle cy + 2, the
                    // star's own centre, and not the middle of the cell.
                    double t = -kPi / 2 + i * 2 * kPi / 5;
                    circle(cr, cx + std::cos(t) * 16, cy + 2 + std::sin(t) * 16, 2.2);
                    set(cr, pal::cream);
                    cairo_fill(cr);
                }
                break;
            case 3: {  // a little fish
                // Here x counts from the cell's left edge while y counts from its centre. The fish
                // spans 2 to 74, so a change of cell width moves it off centre.
                auto fish = [&] {
                    cairo_move_to(cr, 8, cy);
                    cairo_curve_to(cr, 24, cy - 26, 62, cy - 24, 74, cy);
                    cairo_curve_to(cr, 62, cy + 24, 24, cy + 26, 8, cy);
                    cairo_close_path(cr);
                    cairo_move_to(cr, 14, cy);
                    cairo_line_to(cr, 2, cy - 14);
                    cairo_line_to(cr, 2, cy + 14);
                    cairo_close_path(cr);
                };
                glossy(cr, fish, cy - 24, cy + 24, Gloss{pal::sun, 3, 0, 0.45});
                cairo_move_to(cr, 36, cy - 16);
                cairo_curve_to(cr, 32, cy - 4, 32, cy + 4, 36, cy + 16);
                edge(cr, 3, pal::coral);
                cairo_new_path(cr);
                circle(cr, 62, cy - 4, 4);
                set(cr, pal::ink);
                cairo_fill(cr);
                break;
            }
            case 4: {  // a jellyfish
                for (int i = 0; i < 5; ++i) {
                    double x = cx - 18 + i * 9;
                    cairo_move_to(cr, x, cy - 2);
                    // The control points pull 8 left and then 8 right, which gives each tentacle a
                    // soft S.
                    cairo_curve_to(cr, x - 8, cy + 16, x + 8, cy + 28, x - 2, cy + 42);
                    edge(cr, 3, pal::pink, 0.9);
                    cairo_new_path(cr);
                }
                auto bell = [&] {
                    cairo_move_to(cr, cx - 30, cy);
                    cairo_curve_to(cr, cx - 30, cy - 44, cx + 30, cy - 44, cx + 30, cy);
                    cairo_curve_to(cr, cx + 15, cy - 6, cx - 15, cy - 6, cx - 30, cy);
                    cairo_close_path(cr);
                };
                glossy(cr, bell, cy - 34, cy, Gloss{pal::pink, 3, 0, 0.5});
                break;
            }
            case 5: {  // a scallop shell
                auto shell = [&] {
                    cairo_move_to(cr, cx, cy + 22);
                    cairo_curve_to(cr, cx - 40, cy + 6, cx - 30, cy - 30, cx, cy - 24);
                    cairo_curve_to(cr, cx + 30, cy - 30, cx + 40, cy + 6, cx, cy + 22);
                    cairo_close_path(cr);
                };
                glossy(cr, shell, cy - 26, cy + 22, Gloss{pal::cream, 3, 0, 0.4});
                // Five ribs fan out from one point near the bottom, their upper ends 11 apart from
                // -22 to 22. They follow glossy so that they lie on the shell's surface.
                for (int i = -2; i <= 2; ++i) {
                    cairo_move_to(cr, cx, cy + 20);
                    cairo_line_to(cr, cx + i * 11, cy - 20);
                    edge(cr, 2, hex(0xe0a890));
                    cairo_new_path(cr);
                }
                break;
            }
            case 6: {  // a seahorse
                // One closed outline: down the back, round the curled tail and up the belly.
                auto horse = [&] {
                    cairo_move_to(cr, cx - 4, cy - 38);
                    cairo_curve_to(cr, cx + 18, cy - 44, cx + 22, cy - 22, cx + 8, cy - 18);
                    cairo_curve_to(cr, cx + 20, cy - 4, cx + 16, cy + 20, cx + 2, cy + 26);
                    cairo_curve_to(cr, cx - 10, cy + 32, cx - 4, cy + 44, cx + 8, cy + 40);
                    cairo_curve_to(cr, cx - 14, cy + 48, cx - 20, cy + 26, cx - 8, cy + 16);
                    cairo_curve_to(cr, cx - 16, cy - 2, cx - 14, cy - 18, cx - 8, cy - 24);
                    // This line runs out to the tip of the snout, and closing the path brings it
                    // back to the top of the head.
                    cairo_line_to(cr, cx - 22, cy - 26);
                    cairo_close_path(cr);
                };
                glossy(cr, horse, cy - 44, cy + 44, Gloss{pal::mint, 3, 0, 0.45});
                circle(cr, cx + 4, cy - 32, 3);
                set(cr, pal::ink);
                cairo_fill(cr);
                break;
            }
            case 7:  // sparkles
                for (int i = 0; i < 4; ++i) {
                    const double p[4][3] = {{0, 0, 22}, {-20, 18, 10}, {20, -18, 12}, {18, 20, 7}};
                    // The inner radius is 0.3 of the outer, which makes thin four-pointed stars;
                    // white and sky blue take turns.
                    star(cr, cx + p[i][0], cy + p[i][1], p[i][2], p[i][2] * 0.3, 4);
                    set(cr, i % 2 ? pal::sky : pal::white);
                    cairo_fill(cr);
                }
                break;
            case 8: {  // a turtle
                // s picks the side and r the top or bottom, so the two loops place four flippers.
                for (int s = -1; s <= 1; s += 2)
                    for (int r = -1; r <= 1; r += 2) {
                        ellipse(cr, cx + s * 40, cy + r * 26, 16, 9);
                        set(cr, pal::mint);
                        cairo_fill_preserve(cr);
                        edge(cr, 3, pal::ink, 0.6);
                        cairo_new_path(cr);
                    }
                // The head reaches down to cy - 27 and the shell starts at cy - 32. As the shell
                // is painted later, it covers the neck and the two look joined.
                circle(cr, cx, cy - 40, 13);
                set(cr, pal::mint);
                cairo_fill_preserve(cr);
                edge(cr, 3, pal::ink, 0.6);
                cairo_new_path(cr);
                glossy(
                    cr, [&] { ellipse(cr, cx, cy + 4, 40, 36); }, cy - 32, cy + 40, Gloss{hex(0x2fb37a), 3, 0, 0.4});
                star(cr, cx, cy + 4, 20, 14, 6);
                set(cr, pal::mint);
                cairo_fill(cr);
                break;
            }
            case 9: {  // a whale
                // As with the fish, x is measured from the cell's left edge. The whale spans
                // roughly 14 to 162 with its head on the left, so it needs a cell wider than that.
                auto whale = [&] {
                    cairo_move_to(cr, 14, cy + 6);
                    cairo_curve_to(cr, 14, cy - 42, 110, cy - 44, 130, cy - 6);
                    cairo_curve_to(cr, 140, cy - 22, 156, cy - 30, 162, cy - 24);
                    cairo_curve_to(cr, 154, cy - 10, 150, cy + 2, 152, cy + 16);
                    cairo_curve_to(cr, 140, cy + 10, 132, cy + 8, 126, cy + 14);
                    cairo_curve_to(cr, 110, cy + 40, 14, cy + 44, 14, cy + 6);
                    cairo_close_path(cr);
                };
                glossy(cr, whale, cy - 40, cy + 40, Gloss{pal::blue, 3, 0, 0.4});
                cairo_move_to(cr, 20, cy + 14);
                cairo_curve_to(cr, 50, cy + 34, 100, cy + 30, 124, cy + 14);
                edge(cr, 3, pal::white, 0.7);
                cairo_new_path(cr);
                circle(cr, 40, cy - 6, 4);
                set(cr, pal::ink);
                cairo_fill(cr);
                // The spout's bubbles climb 10 and drift 8 to the right at each step, growing from
                // radius 4 to 6.
                for (int i = 0; i < 3; ++i) {
                    circle(cr, 44 + i * 8, cy - 38 - i * 10, 4 + i);
                    edge(cr, 2, pal::white);
                    cairo_new_path(cr);
                }
                break;
            }
            case 10: {  // a little submarine
                // The hull is also placed from the cell's left edge, 16 to 130. The tower comes
                // after it and overlaps its top by 4 units, so no gap shows between them.
                glossy(
                    cr, [&] { roundRect(cr, 16, cy - 24, 114, 50, 25); }, cy - 24, cy + 26,
                    Gloss{pal::sun, 3, 0, 0.45});
                glossy(
                    cr, [&] { roundRect(cr, 56, cy - 40, 36, 20, 8); }, cy - 40, cy - 20, Gloss{pal::sun, 3, 0, 0.4});
                for (int i = 0; i < 3; ++i) {
                    circle(cr, 44 + i * 28, cy, 8);
                    // The gradient is centred 2 units up and left of each porthole, which gives
                    // the glass its shine.
                    fillR(cr, 42 + i * 28, cy - 2, 9, pal::white, pal::sky);
                    edge(cr, 2.5, pal::ink);
                    cairo_new_path(cr);
                }
                cairo_move_to(cr, 12, cy - 14);
                cairo_line_to(cr, 2, cy - 22);
                cairo_line_to(cr, 2, cy + 22);
                cairo_line_to(cr, 12, cy + 14);
                set(cr, pal::coral);
                cairo_fill(cr);
                break;
            }
            default: {  // a ringed planet
                cairo_save(cr);
                cairo_translate(cr, cx, cy);
                cairo_rotate(cr, -0.35);
                // The full ring goes down first, so the planet painted over it hides the middle
                // and leaves the two ends showing.
                ellipse(cr, 0, 0, 70, 18);
                edge(cr, 7, pal::violet, 0.9);
                cairo_new_path(cr);
                cairo_restore(cr);
                glossy(
                    cr, [&] { circle(cr, cx, cy, 42); }, cy - 42, cy + 42, Gloss{pal::violet, 3, 0, 0.45});
                circle(cr, cx - 12, cy + 10, 8);
                circle(cr, cx + 16, cy - 14, 5);
                set(cr, darker(pal::violet, 0.2), 0.6);
                cairo_fill(cr);
                cairo_save(cr);
                cairo_translate(cr, cx, cy);
                cairo_rotate(cr, -0.35);
                // Turns a unit circle into the same 70 by 18 ellipse as the ring behind; the
                // rotation must match too, or the front and back halves would not meet.
                cairo_scale(cr, 70, 18);
                // Angles from 0 to pi lie in the lower half because y grows downwards, so this is
                // the near side of the ring.
                cairo_arc(cr, 0, 0, 1, 0.05 * kPi, 0.95 * kPi);  // the ring's front passes over the planet
                // Cairo keeps the points already placed but strokes with the scale in force at the
                // time. Restoring before edge therefore gives an even line of 7; stroking earlier
                // would stretch it by 70 and 18.
                cairo_restore(cr);
                edge(cr, 7, lighter(pal::violet, 0.3));
                cairo_new_path(cr);
                break;
            }
        }
        cairo_pop_group_to_source(cr);
        // The group becomes the source and is laid down once at 0.42, so the whole decoration
        // fades evenly.
        cairo_paint_with_alpha(cr, a);
    };
}

}  // namespace assetgen
