// The five little robots. Each is drawn in its own 100-unit design box
// around the origin and scaled into the frame; poses move limbs and faces.
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {
// Draws the robots from parts and limbs stacked back to front, with a pose setting their angles,
// face and stretch. A sheet painter turns a type and frame number into a pose, fits that type's
// design box to the cell and calls drawRobot, which places and scales the figure before handing
// over to the type's own function. Those functions know nothing of the cell: they work in design
// units around the origin, with y pointing down. The game-over painter sets its own sad pose and
// uses the same path.
constexpr double kPi = 3.14159265358979323846;
constexpr double kOw = 3.2;  // outline in design units

// y0 and y1 give the shape's vertical extent for the shading, so they should follow any change to
// the shape. The outline is in design units and scales with the robot.
void part(cairo_t* cr, const std::function<void()>& shape, double y0, double y1, Rgb base, double hi = 0.45) {
    glossy(cr, shape, y0, y1, Gloss{base, kOw, 0, hi});
}

void limb(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    // A wider ink line goes under the coloured one: a width of 8 is stroked at 14.4, then at 8,
    // leaving 3.2 of outline on either side.
    edge(cr, width + kOw * 2, pal::ink);
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    edge(cr, width, c);
    cairo_new_path(cr);
}

void ball(cairo_t* cr, double x, double y, double r, Rgb c) {
    part(
        cr, [&] { circle(cr, x, y, r); }, y - r, y + r, c, 0.55);
}

// An eye: white, a navy pupil looking up a little, a shine; closed or sad variants.
void eye(cairo_t* cr, double x, double y, double r, const Pose& p) {
    // Sadness is tested first, so a sad robot shows crosses even if it is also set to blink.
    if (p.sad) {
        // Dizzy crosses.
        double k = r * 0.42;
        limb(cr, x - k, y - k, x + k, y + k, r * 0.28, pal::white);
        limb(cr, x + k, y - k, x - k, y + k, r * 0.28, pal::white);
        return;
    }
    if (p.blink) {
        // This is the lower part of the circle, so the closed lid curves downwards.
        cairo_arc(cr, x, y - r * 0.1, r * 0.7, 0.15 * kPi, 0.85 * kPi);
        edge(cr, r * 0.35, pal::ink);
        cairo_new_path(cr);
        return;
    }
    circle(cr, x, y, r);
    set(cr, pal::white);
    cairo_fill_preserve(cr);
    edge(cr, kOw * 0.8, pal::ink);
    cairo_new_path(cr);
    // The pupil is 0.15 of the radius above centre, and the shine goes up and left of it.
    circle(cr, x, y - r * 0.15, r * 0.55);
    set(cr, pal::ink);
    cairo_fill(cr);
    circle(cr, x - r * 0.22, y - r * 0.38, r * 0.2);
    set(cr, pal::white);
    cairo_fill(cr);
}

// A mouth: a smile when closed, a round chomp when open.
void mouth(cairo_t* cr, double x, double y, double w, const Pose& p) {
    if (p.sad) {
        cairo_arc(cr, x, y + w * 0.45, w * 0.45, 1.2 * kPi, 1.8 * kPi);
        edge(cr, kOw * 0.9, pal::ink);
        cairo_new_path(cr);
        return;
    }
    // Below 0.1 the mouth counts as closed, and a smile replaces what would be a tiny open mouth.
    if (p.mouth < 0.1) {
        cairo_arc(cr, x, y - w * 0.2, w * 0.45, 0.2 * kPi, 0.8 * kPi);
        edge(cr, kOw * 0.9, pal::ink);
        cairo_new_path(cr);
        return;
    }
    // The opening's height grows with the pose: at width 14 the vertical radius is 4.44 when half
    // open and 7.38 when fully open. The added 1.5 keeps it visible at small values.
    ellipse(cr, x, y, w * 0.38, w * 0.42 * p.mouth + 1.5);
    set(cr, hex(0x5a1030));
    cairo_fill_preserve(cr);
    edge(cr, kOw * 0.8, pal::ink);
    cairo_new_path(cr);
    // The tongue's lowest point is 0.32 of width times openness, against 0.42 plus 1.5 for the
    // mouth, so it stays inside.
    ellipse(cr, x, y + w * 0.2 * p.mouth, w * 0.2, w * 0.12 * p.mouth);
    set(cr, pal::pink);
    cairo_fill(cr);
}

void cheeks(cairo_t* cr, double x, double y, double gap, double r) {
    for (int s = -1; s <= 1; s += 2) {
        ellipse(cr, x + s * gap, y, r, r * 0.6);
        set(cr, pal::pink, 0.55);
        cairo_fill(cr);
    }
}

// "one": Zub, the round aqua robot with a visor and an antenna.
void zub(cairo_t* cr, const Pose& p) {
    const Rgb body = pal::aqua;
    // The swing is subtracted on the left and added on the right, so the feet spread and close
    // together. In run frame 2 it is about 6.1, placing the ankles near -17 and 17.
    double swing = std::sin(p.legs) * 7;
    limb(cr, -9, 30, -11 - swing, 44, 8, darker(body, 0.3));
    limb(cr, 9, 30, 11 + swing, 44, 8, darker(body, 0.3));
    ball(cr, -12 - swing, 46, 5.5, pal::coral);
    ball(cr, 12 + swing, 46, 5.5, pal::coral);
    // Half a turn separates the two hands, so one drops as the other rises: with arms at 0.9 and
    // legs at 0, the left is near 25.5 and the right near 10.5.
    double arm = std::sin(p.legs + kPi) * 0.5 + p.arms;
    limb(cr, -18, 18, -30, 18 + 12 * std::cos(arm), 6, darker(body, 0.3));
    limb(cr, 18, 18, 30, 18 + 12 * std::cos(arm + kPi), 6, darker(body, 0.3));
    ball(cr, -31, 18 + 12 * std::cos(arm), 5, pal::sun);
    ball(cr, 31, 18 + 12 * std::cos(arm + kPi), 5, pal::sun);
    // The body comes after the arms and legs so that it hides where they join.
    part(
        cr, [&] { roundRect(cr, -20, 8, 40, 28, 12); }, 8, 36, body);
    circle(cr, 0, 22, 5);
    fillR(cr, 0, 21, 6, pal::white, pal::sun);
    edge(cr, kOw * 0.7, pal::ink);
    cairo_new_path(cr);
    // Head and antenna.
    limb(cr, 0, -40, 2 * std::sin(p.spin), -52, 3, pal::ink);
    ball(cr, 2 * std::sin(p.spin), -54, 5.5, pal::coral);
    part(
        cr, [&] { circle(cr, 0, -18, 28); }, -46, 10, body);
    part(
        cr, [&] { roundRect(cr, -21, -32, 42, 28, 13); }, -32, -4, hex(0x1d3466), 0.25);
    eye(cr, -9, -19, 7, p);
    eye(cr, 9, -19, 7, p);
    mouth(cr, 0, 0, 14, p);
    cheeks(cr, 0, -4, 19, 4);
}

// "two": Pip, a squat coral box on a wheel, one big eye.
void pip(cairo_t* cr, const Pose& p) {
    const Rgb body = pal::coral;
    // The wheel, with spokes that turn.
    part(
        cr, [&] { circle(cr, 0, 36, 13); }, 23, 49, hex(0x3b4a6b), 0.3);
    for (int i = 0; i < 3; ++i) {
        // A spoke crosses the whole wheel, so three of them 60 degrees apart look the same after
        // every 60 degree turn.
        double a = p.spin + i * kPi / 3;
        limb(cr, -9 * std::cos(a), 36 - 9 * std::sin(a), 9 * std::cos(a), 36 + 9 * std::sin(a), 2.5, pal::sky);
    }
    double arm = p.arms + std::sin(p.legs) * 0.4;
    // The opposite signs lift one arm while lowering the other: with arms at 1 and legs at 0, the
    // hands are at about -6.4 and 10.4.
    limb(cr, -34, 10, -44, 2 - 10 * std::sin(arm), 6, darker(body, 0.3));
    limb(cr, 34, 10, 44, 2 + 10 * std::sin(arm), 6, darker(body, 0.3));
    ball(cr, -45, 2 - 10 * std::sin(arm), 6, pal::mint);
    ball(cr, 45, 2 + 10 * std::sin(arm), 6, pal::mint);
    part(
        cr, [&] { roundRect(cr, -36, -30, 72, 56, 16); }, -30, 26, body);
    // Ear bolts and a tuft.
    ball(cr, -38, -6, 5, pal::sun);
    ball(cr, 38, -6, 5, pal::sun);
    for (int i = -1; i <= 1; ++i) limb(cr, i * 6, -30, i * 9, -40 - (i == 0 ? 4 : 0), 3, pal::ink);
    eye(cr, 0, -9, 14, p);
    // Mouth grille.
    if (p.mouth > 0.1 || p.sad) {
        // The smile in mouth() is not reached from here, because a closed, cheerful mouth is drawn
        // as the grille below.
        mouth(cr, 0, 14, 22, p);
    } else {
        roundRect(cr, -13, 10, 26, 8, 4);
        set(cr, pal::ink);
        cairo_fill(cr);
        for (int i = -1; i <= 1; ++i) {
            cairo_rectangle(cr, i * 7 - 1, 11, 2, 6);
            set(cr, pal::cream);
            cairo_fill(cr);
        }
    }
    cheeks(cr, 0, 12, 25, 5);
}

// "three": Gizmo, a sunflower robo-plane with wings and a propeller.
void gizmo(cairo_t* cr, const Pose& p) {
    const Rgb body = pal::sun;
    double flap = std::sin(p.legs) * 6;
    for (int s = -1; s <= 1; s += 2) {
        cairo_save(cr);
        // A scale of -1 mirrors the same wing to the left. The save and restore inside the loop
        // keep the mirroring from reaching the next pass or the body.
        cairo_scale(cr, s, 1);
        // The root at x = 18 stays fixed while the tip moves by the full flap and the trailing
        // edge by about half, so the wing bends from the body. The body ellipse drawn later hides
        // the root.
        auto wing = [&] {
            cairo_move_to(cr, 18, 2);
            cairo_curve_to(cr, 40, -6 - flap, 62, -10 - flap, 70, -4 - flap);
            cairo_curve_to(cr, 66, 8 - flap * 0.5, 44, 16, 18, 18);
            cairo_close_path(cr);
        };
        part(cr, wing, -14, 18, pal::coral, 0.35);
        circle(cr, 56, -4 - flap * 0.8, 4);
        set(cr, pal::white);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // Tail fin and little feet.
    limb(cr, -8, 34, -12, 44, 6, darker(body, 0.35));
    limb(cr, 8, 34, 12, 44, 6, darker(body, 0.35));
    part(
        cr, [&] { ellipse(cr, 0, 8, 26, 30); }, -22, 38, body);
    // Goggles.
    part(
        cr, [&] { roundRect(cr, -22, -12, 44, 18, 9); }, -12, 6, hex(0x6b4a2a), 0.2);
    eye(cr, -10, -3, 8, p);
    eye(cr, 10, -3, 8, p);
    mouth(cr, 0, 18, 14, p);
    cheeks(cr, 0, 14, 17, 4);
    // The propeller on top, seen edge-on as it spins.
    limb(cr, 0, -22, 0, -30, 4, pal::ink);
    // The blade's width follows the cosine of the spin: the run frames give half-widths of 27, 15
    // and 15. The extra 3 keeps the ellipse from shrinking to nothing at a quarter turn.
    double blade = 24 * std::fabs(std::cos(p.spin));
    part(
        cr, [&] { ellipse(cr, 0, -32, blade + 3, 4); }, -36, -28, pal::violet, 0.5);
    ball(cr, 0, -32, 4, pal::mint);
}

// "four": Tank, the big mint robot with claw arms and three eyes.
void tank(cairo_t* cr, const Pose& p) {
    const Rgb body = pal::mint;
    double step = std::sin(p.legs) * 5;
    for (int s = -1; s <= 1; s += 2) {
        // Multiplying by s twice cancels the sign of the step, so both feet shift the same way: a
        // step of 5 puts them at -19 and 29.
        limb(cr, s * 18, 26, s * (24 + step * s), 42, 10, darker(body, 0.35));
        part(
            cr, [&] { roundRect(cr, s * (24 + step * s) - 10, 40, 20, 8, 4); }, 40, 48, hex(0x3b4a6b), 0.3);
    }
    // Claw arms, raised by `arms`.
    for (int s = -1; s <= 1; s += 2) {
        double a = p.arms * s;
        // Both claws rise to the same height, as ey does not depend on the side; the angle above
        // does, so they tilt as mirror images.
        double ex = s * 52, ey = 2 - 18 * std::sin(p.arms);
        limb(cr, s * 28, 10, ex, ey, 9, darker(body, 0.3));
        cairo_save(cr);
        cairo_translate(cr, ex, ey);
        cairo_rotate(cr, a * 0.5);
        // The two jaws are wedges one radian wide, centred this far to either side of straight up.
        // Shut, at 0.35, they overlap by 0.3; with the mouth at 1, at 0.75, there is a gap of 0.5.
        double open = 0.35 + p.mouth * 0.4;
        auto claw = [&](double dir) {
            cairo_move_to(cr, 0, 0);
            cairo_arc(cr, 0, 0, 14, -kPi / 2 + dir * open - 0.5, -kPi / 2 + dir * open + 0.5);
            cairo_close_path(cr);
        };
        part(
            cr, [&] { claw(-1); }, -14, 0, pal::coral, 0.4);
        part(
            cr, [&] { claw(1); }, -14, 0, pal::coral, 0.4);
        cairo_restore(cr);
    }
    part(
        cr, [&] { roundRect(cr, -32, -10, 64, 42, 14); }, -10, 32, body);
    // Chest lights.
    for (int i = -1; i <= 1; ++i) {
        circle(cr, i * 12, 18, 4);
        set(cr, i == 0 ? pal::sun : pal::sky);
        cairo_fill_preserve(cr);
        edge(cr, 1.5, pal::ink);
        cairo_new_path(cr);
    }
    // Dome head with three eyes.
    part(
        cr,
        [&] {
            // The half circle's flat side is at -8, 2 units below the top of the body, so no gap
            // shows at the neck.
            cairo_move_to(cr, -30, -8);
            cairo_arc(cr, 0, -8, 30, kPi, 2 * kPi);
            cairo_close_path(cr);
        },
        -38, -8, lighter(body, 0.15));
    eye(cr, -14, -18, 6.5, p);
    eye(cr, 0, -26, 7.5, p);
    eye(cr, 14, -18, 6.5, p);
    mouth(cr, 0, -3, 18, p);
}

// "five": Zap, a slim violet pogo robot with a bubble helmet and a halo.
void zap(cairo_t* cr, const Pose& p) {
    const Rgb body = pal::violet;
    double squash = 1.0 + p.squash;
    // Pogo spring.
    cairo_move_to(cr, 0, 22);
    // The zigzag is 20.8 long at rest and stretches with squash; the foot below uses the same
    // factor, so it stays over the spring's end.
    for (int i = 0; i <= 8; ++i) cairo_line_to(cr, (i % 2 ? 7 : -7), 22 + i * 2.6 * squash);
    edge(cr, 3 + kOw * 2, pal::ink);
    cairo_new_path(cr);
    // The path was cleared after the ink stroke, so the same zigzag is traced again for the
    // colour.
    cairo_move_to(cr, 0, 22);
    for (int i = 0; i <= 8; ++i) cairo_line_to(cr, (i % 2 ? 7 : -7), 22 + i * 2.6 * squash);
    edge(cr, 3, pal::sky);
    cairo_new_path(cr);
    part(
        cr, [&] { roundRect(cr, -12, 20 + 20 * squash, 24, 7, 3.5); }, 40, 48, pal::coral, 0.4);
    double arm = std::sin(p.spin) * 0.6 + p.arms;
    limb(cr, -15, 4, -27, -6 - 8 * std::sin(arm), 5, darker(body, 0.3));
    limb(cr, 15, 4, 27, -6 + 8 * std::sin(arm), 5, darker(body, 0.3));
    ball(cr, -28, -6 - 8 * std::sin(arm), 4.5, pal::mint);
    ball(cr, 28, -6 + 8 * std::sin(arm), 4.5, pal::mint);
    part(
        cr, [&] { roundRect(cr, -16, -6, 32, 32, 12); }, -6, 26, body);
    glyph(cr, Glyph::Bolt, 0, 11, 16, pal::sun, pal::ink, 1.2);
    // Bubble helmet with the face inside.
    circle(cr, 0, -22, 21);
    // The glass is almost opaque, so the face has to be drawn after it.
    fillR(cr, -6, -30, 26, lighter(pal::sky, 0.6), pal::sky, 0.95, 0.85);
    edge(cr, kOw, pal::ink);
    cairo_new_path(cr);
    eye(cr, -8, -22, 6, p);
    eye(cr, 8, -22, 6, p);
    mouth(cr, 0, -10, 11, p);
    ellipse(cr, -9, -35, 6, 3);
    set(cr, pal::white, 0.8);
    cairo_fill(cr);
    // A halo ring that tilts as it spins.
    double tilt = std::sin(p.spin) * 0.5;
    cairo_save(cr);
    cairo_translate(cr, 0, -48);
    cairo_rotate(cr, tilt * 0.4);
    // The ring's height varies between 4.5 and 6.5 as it spins, so it seems to tip towards the
    // viewer.
    ellipse(cr, 0, 0, 15, 4.5 + 2 * std::fabs(std::cos(p.spin)));
    edge(cr, 4 + kOw * 2, pal::ink);
    cairo_new_path(cr);
    ellipse(cr, 0, 0, 15, 4.5 + 2 * std::fabs(std::cos(p.spin)));
    edge(cr, 4, pal::sun);
    cairo_new_path(cr);
    cairo_restore(cr);
}

// Design box half-sizes of each type (width, height) and its painter.
struct Design {
    double halfW, halfH;
    void (*draw)(cairo_t*, const Pose&);
};
// Row 0 is empty so that types index directly. The sheet and game-over painters read their row
// before drawRobot checks the range, so they need a type from 1 to 5.
const Design kDesigns[6] = {
    {0, 0, nullptr}, {38, 60, zub}, {54, 50, pip}, {74, 44, gizmo}, {70, 52, tank}, {34, 60, zap},
};

// The pose of each frame of each type's sheet: runs first, then the eating frames.
Pose framePose(int type, int frame) {
    Pose p;
    // Frames count from 1, so k makes the first frame phase 0.
    const double k = frame - 1;
    switch (type) {
        case 1:  // run 1..3, eat 4..5
            if (frame <= 3) {
                // Phases of 0, 120 and 240 degrees mean that a fourth step would return to the
                // first, so the run loops without a jump.
                p.legs = k * 2 * kPi / 3;
                // Negative is up: the three frames give 0, -3.46 and -3.46.
                p.bob = -std::fabs(std::sin(k * kPi / 3)) * 4;
                p.spin = k * 2.1;
            } else {
                p.mouth = frame == 4 ? 1.0 : 0.45;
                p.arms = 0.9;
                p.squash = frame == 4 ? -0.04 : 0.04;
            }
            break;
        case 2:  // run 1..3 (played 2, 3, 1), eat 4
            if (frame <= 3) {
                // The wheel turns 40 degrees a frame. Its spokes repeat every 60, so the step from
                // 80 back to 0 looks like another 40 degree turn.
                p.spin = k * kPi / 4.5;
                p.legs = k * 2 * kPi / 3;
                p.bob = frame == 2 ? -3 : 0;
            } else {
                p.mouth = 1.0;
                p.arms = 1.0;
            }
            break;
        case 3:  // run 1..3, eat 4..6
            if (frame <= 3) {
                p.spin = k * kPi / 3;
                p.legs = k * 2 * kPi / 3;
                p.bob = std::sin(k * 2 * kPi / 3) * 3;
            } else {
                // The index has no check, so frame must not go above 6 here.
                p.mouth = std::array<double, 3>{0.5, 1.0, 0.3}[static_cast<size_t>(frame - 4)];
                p.spin = (frame - 4) * 0.8;
            }
            break;
        case 4:  // run ping-pongs over 1..5, eat 6..8
            if (frame <= 5) {
                // u goes from 0 to 1 over the five frames, taking the legs from -90 to 90 degrees.
                // The ends differ, which suits being played back and forth but not looped.
                double u = k / 4.0;
                p.arms = -0.3 + u * 0.9;
                p.legs = -kPi / 2 + u * kPi;
                p.bob = -u * 3;
            } else {
                p.arms = 1.1;
                p.mouth = std::array<double, 3>{0.6, 1.0, 0.2}[static_cast<size_t>(frame - 6)];
            }
            break;
        case 5:  // one eight-frame bounce serves both run and eat
            p.spin = k * kPi / 4;
            // The bounce is highest at frame 5, 8 units up, and returns to the ground after frame
            // 8. Squash is 0.12 on the ground and -0.12 at the top.
            p.bob = -std::fabs(std::sin(k * kPi / 8)) * 8;
            p.squash = std::cos(k * kPi / 4) * 0.12;
            p.mouth = (frame >= 4 && frame <= 6) ? 0.7 : 0.0;
            break;
        default: break;
    }
    return p;
}
}  // namespace

void drawRobot(cairo_t* cr, int type, double cx, double cy, double scale, const Pose& p) {
    // Unknown types draw nothing, which also keeps the empty row's null function from being
    // called.
    if (type < 1 || type > 5) return;
    cairo_save(cr);
    // The move happens before the scaling, so the bob is multiplied by scale here to stay in
    // design units.
    cairo_translate(cr, cx, cy + p.bob * scale);
    // Squash changes just the height, and by half its value: 0.12 gives 0.94 of the normal height.
    cairo_scale(cr, scale, scale * (1.0 - p.squash * 0.5));
    cairo_rotate(cr, p.lean * kPi / 180);
    kDesigns[type].draw(cr, p);
    cairo_restore(cr);
}

Painter robotSheet(int type) {
    return [type](cairo_t* cr, const Cell& c) {
        const Design& d = kDesigns[type];
        // The tighter direction sets the scale: for type 1 in a 200 by 200 cell, 200/86 loses to
        // 200/134, about 1.49. The padding leaves room for outlines and bobbing, and as the pose
        // plays no part, the size holds steady from frame to frame.
        double s = std::min(c.w / (2 * d.halfW + 10), c.h / (2 * d.halfH + 14));
        drawRobot(cr, type, c.w / 2, c.h / 2, s, framePose(type, c.frame));
    };
}

Painter gameOver(int type) {
    return [type](cairo_t* cr, const Cell& c) {
        double cx = c.w / 2, cy = c.h * 0.44;
        // A soft starburst behind the fallen hero.
        for (int i = 0; i < 16; ++i) {
            // Sixteen rays start 22.5 degrees apart and fill half of that.
            double a0 = i * kPi / 8, a1 = a0 + kPi / 16;
            cairo_move_to(cr, cx, cy);
            cairo_arc(cr, cx, cy, c.w * 0.48, a0, a1);
            cairo_close_path(cr);
        }
        fillR(cr, cx, cy, c.w * 0.48, pal::sun, pal::sun, 0.35, 0.0);
        cairo_new_path(cr);
        circle(cr, cx, cy, c.w * 0.3);
        fillR(cr, cx, cy, c.w * 0.3, lighter(pal::navy, 0.25), pal::navy, 0.95, 0.9);
        edge(cr, 5, pal::ink);
        cairo_new_path(cr);
        Pose p;
        p.sad = true;
        p.lean = -12;
        p.arms = -0.4;
        const Design& d = kDesigns[type];
        // The limits are fixed units, not shares of the cell. Type 1 is held by its height at
        // 1.75, type 3 by its width at about 2.03.
        double s = std::min(105 / d.halfH, 150 / d.halfW);
        drawRobot(cr, type, cx, cy + 6, s, p);
        // Dizzy stars circling the head.
        for (int i = 0; i < 3; ++i) {
            double a = i * 2 * kPi / 3 + 0.4;
            // The circle is 60 wide but just 12 high, so it reads as a ring seen from the side;
            // its height follows the robot's scaled size.
            glyph(cr, Glyph::Star, cx + std::cos(a) * 60, cy - d.halfH * s * 0.75 + std::sin(a) * 12, 22, pal::sun,
                  pal::ink, 2);
        }
        // The banner.
        double bw = c.w * 0.86, bh = 64, by = c.h - bh - 14;
        glossy(
            cr, [&] { roundRect(cr, cx - bw / 2, by, bw, bh, 22); }, by, by + bh, Gloss{pal::coral, 5, 0.3, 0.45});
        text(cr, "GAME OVER", cx, by + bh / 2, Label{40, pal::white, darker(pal::coral, 0.6), 4, bw - 30});
    };
}

}  // namespace assetgen
