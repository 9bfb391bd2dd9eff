// Full-screen art: the backdrops, the three help pages and the bars.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art.h"
#include "tools/assetgen/synth.h"

namespace assetgen {

namespace {
// Paints the large pictures of the interface with cairo: backdrops, help pages, the logo and two
// wavy bars. Apart from drawLogo, which paints at once, the public functions return a Painter, a
// closure that draws only when it is called with a context and a Cell. Helpers paint from back to
// front, so the order of calls is the stacking order. Scattered details come from generators built
// with fixed seeds inside the helper that uses them, so one picture's draws do not disturb
// another's. Backdrops and bars follow the cell's size, while the help pages use fixed
// coordinates.
constexpr double kPi = 3.14159265358979323846;

// The underwater sky: a bright top fading to the navy field, light rays,
// soft bokeh and a few rising bubbles.
void backdrop(cairo_t* cr, double w, double h, Rgb top, Rgb bottom, uint32_t seed, double rays = 1.0) {
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    // The mixed colour sits at 0.45 of the height instead of halfway, so the two halves of the
    // fade run at different rates.
    Rgb midc = mix(top, bottom, 0.6);
    cairo_pattern_add_color_stop_rgb(g, 0.45, midc.r, midc.g, midc.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so this releases only the local
    // one. Leaving it out would leak a pattern on each call.
    cairo_pattern_destroy(g);
    // Light rays fanning down from above the top edge.
    for (int i = 0; i < 7; ++i) {
        // Ray centres run from 0.08 w to 0.98 w in steps of 0.15 w, and the half-width cycles
        // through 0.05, 0.07 and 0.09 w. The foot is moved right by 0.12 w, which slants the rays;
        // the last one is centred at 1.10 w there and runs off the picture.
        double x = w * (0.08 + i * 0.15), spread = w * (0.05 + 0.02 * (i % 3));
        cairo_move_to(cr, x - spread * 0.3, -10);
        cairo_line_to(cr, x + spread * 0.3, -10);
        cairo_line_to(cr, x + spread + w * 0.12, h * 0.75);
        cairo_line_to(cr, x - spread + w * 0.12, h * 0.75);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h * 0.75);
        // rays scales only the opacity at the top: 1.3 gives 0.13 and 0.8 gives 0.08. The other
        // end is fully clear at 0.75 h, where the shape stops, so no lower edge shows.
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.10 * rays);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    // Bokeh and bubbles draw from this one sequence in turn. Changing the number of bokeh circles,
    // or the draws each one takes, also moves the bubbles that follow.
    dsp::Rng rng(seed);
    // Bokeh.
    for (int i = 0; i < 18; ++i) {
        double x = rng.uniform() * w, y = rng.uniform() * h, r = 8 + rng.uniform() * 26;
        circle(cr, x, y, r);
        fillR(cr, x, y, r, pal::sky, pal::sky, 0.10, 0.0);
        cairo_new_path(cr);
    }
    // Rising bubbles.
    for (int i = 0; i < 22; ++i) {
        // Separate declarators are evaluated from left to right, so x, y and r take their draws in
        // a fixed order. A draw of 0.5 gives a radius of 3.75.
        double x = rng.uniform() * w, y = rng.uniform() * h, r = 1.5 + rng.uniform() * 4.5;
        circle(cr, x, y, r);
        set(cr, pal::white, 0.08);
        cairo_fill_preserve(cr);
        edge(cr, 1.1, pal::white, 0.35);
        cairo_new_path(cr);
        // The highlight's centre lies about 0.5 r from the bubble's centre, and its own radius is
        // 0.25 r, so it stays inside the rim at any size.
        circle(cr, x - r * 0.35, y - r * 0.35, r * 0.25);
        set(cr, pal::white, 0.5);
        cairo_fill(cr);
    }
}

// A wavy sea floor of coral and weed silhouettes along the bottom.
void seaFloor(cairo_t* cr, double w, double h, double height) {
    // The seed is constant, so callers get the same arrangement of stems and only its scale
    // changes with w and height.
    dsp::Rng rng(4242);
    for (int i = 0; i < 9; ++i) {
        // Stems start at the middle of nine equal columns and are then nudged sideways, which
        // keeps them spread out however the draws fall.
        double x = (i + 0.5) * w / 9 + rng.bipolar() * 10;
        // Length is 0.6 of height plus a random share: with height 60, a draw of 0.5 gives 54.
        double len = height * (0.6 + rng.uniform() * 0.6);
        cairo_move_to(cr, x, h);
        cairo_curve_to(cr, x - 14, h - len * 0.4, x + 14, h - len * 0.7, x + rng.bipolar() * 6, h - len);
        edge(cr, 7, i % 2 ? darker(pal::mint, 0.55) : darker(pal::violet, 0.5), 0.9);
        cairo_new_path(cr);
    }
    // The floor comes after the stems so that it covers their roots. Its top lies 0.3 of height
    // above the bottom edge, give or take 6 units: for height 60 that is between 12 and 24.
    cairo_move_to(cr, 0, h);
    for (int i = 0; i <= 16; ++i) cairo_line_to(cr, w * i / 16, h - height * 0.3 - std::sin(i * 1.7) * 6);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    fillV(cr, h - height * 0.4, h, darker(pal::navy, 0.2), pal::deep);
    cairo_new_path(cr);
}

// A light card the help pages draw their pictures on.
void card(cairo_t* cr, double x, double y, double w, double h, const std::string& heading, Rgb band) {
    glossy(
        cr, [&] { roundRect(cr, x, y, w, h, 18); }, y, y + h, Gloss{hex(0xf2f8ff), 3.5, 0.35, 0.3});
    glossy(
        cr, [&] { roundRect(cr, x + 14, y - 14, w - 28, 34, 14); }, y - 14, y + 20, Gloss{band, 3, 0, 0.45});
    text(cr, heading, x + w / 2, y + 3, Label{18, pal::white, darker(band, 0.6), 2.2, w - 50});
}

void helpOne(cairo_t* cr) {
    card(cr, 16, 104, 288, 256, "HOW TO PLAY", pal::coral);
    // The ring around the robot, a bubble inside it and the tap.
    const double cx = 150, cy = 210;
    // The dark disc is larger than the ring, 72 against 60, so it shows on both sides of the
    // ring's line.
    circle(cr, cx, cy, 72);
    set(cr, pal::navy, 0.95);
    cairo_fill_preserve(cr);
    edge(cr, 3, pal::ink);
    cairo_new_path(cr);
    circle(cr, cx, cy, 60);
    edge(cr, 6, pal::ink);
    // The second stroke follows the same path as the wider one before it, leaving 1.25 units of
    // ink on either side of the blue.
    edge(cr, 3.5, pal::sky);
    cairo_new_path(cr);
    drawDot(cr, 2, cx + 30, cy - 38, 14);
    drawDot(cr, 3, cx - 40, cy - 26, 12);
    Pose p;
    drawRobot(cr, 1, cx, cy + 14, 0.55, p);
    cairo_move_to(cr, cx + 4, cy - 12);
    // The curve ends about 8 units from the centre of the first bubble, whose radius is 14, so the
    // jump visibly lands on it.
    cairo_curve_to(cr, cx + 8, cy - 32, cx + 16, cy - 40, cx + 22, cy - 40);
    edge(cr, 3, pal::sun);
    cairo_new_path(cr);
    glyph(cr, Glyph::Hand, cx + 50, cy - 14, 44, pal::white, pal::ink, 2.2);
    text(cr, "TAP!", cx + 100, cy - 44, Label{18, pal::coral, pal::ink, 1.6});
    text(cr, "Tap a bubble in the ring to jump!", 160, 306, Label{14, pal::navy, pal::white, 0, 262});
    text(cr, "Keep climbing before the ring shrinks away.", 160, 330,
         Label{11.5, hex(0x3d5a8c), pal::white, 0, 262, true});
}

void helpTwo(cairo_t* cr) {
    card(cr, 16, 104, 288, 256, "POWER BUBBLES", pal::violet);
    // One line of the list: kind is handed to drawDot to pick the picture, and colour tints only
    // the name.
    struct Row {
        int kind;
        Rgb colour;
        const char* name;
        const char* what;
    };
    const Row rows[4] = {{3, pal::green, "SPRINT", "Hops up by itself"},
                         {5, hex(0xe0a800), "BOLTED", "Tap anywhere to jump"},
                         {4, pal::blue, "FREEZE", "Ring, bombs and squid stop"},
                         {6, pal::purple, "WHALE OF FORCE", "Every bubble in reach"}};
    for (int i = 0; i < 4; ++i) {
        // Rows stand at 152, 204, 256 and 308, so the last dot ends at 327, inside the card's
        // bottom at 360. A fifth row at the same step would be centred on that edge.
        double y = 152 + i * 52;
        drawDot(cr, rows[i].kind, 58, y, 19);
        // The name is darkened so that it reads on the pale card. Text is centred on its x, so a
        // width of 200 around 190 begins at 90, clear of the dot that ends at 77.
        text(cr, rows[i].name, 190, y - 9, Label{14, darker(rows[i].colour, 0.35), pal::white, 0, 200});
        text(cr, rows[i].what, 190, y + 10, Label{11.5, hex(0x3d5a8c), pal::white, 0, 200, true});
    }
}

void helpThree(cairo_t* cr) {
    card(cr, 16, 104, 288, 256, "WATCH OUT!", pal::gold);
    drawBomb(cr, 62, 166, 19, false, 0.9);
    text(cr, "Bombs burst", 190, 156, Label{14, pal::navy, pal::white, 0, 190});
    text(cr, "the bubbles near them", 190, 175, Label{11.5, hex(0x3d5a8c), pal::white, 0, 190, true});
    drawSquid(cr, 46, 238, 0.5, 0.6, false);
    drawDot(cr, 1, 78, 246, 14);
    text(cr, "The squid turns", 190, 228, Label{14, pal::navy, pal::white, 0, 190});
    text(cr, "bubbles black and dead", 190, 247, Label{11.5, hex(0x3d5a8c), pal::white, 0, 190, true});
    glyph(cr, Glyph::Coin, 62, 314, 34, pal::gold, pal::ink, 2);
    text(cr, "Earn gold", 190, 304, Label{14, pal::navy, pal::white, 0, 190});
    text(cr, "for upgrades and robots", 190, 323, Label{11.5, hex(0x3d5a8c), pal::white, 0, 190, true});
}

// A bar with a wavy edge facing the screen; `up` puts the waves on top.
void wavyBar(cairo_t* cr, const Cell& c, bool up) {
    // The wave's height shrinks with low bars: a cell 50 high gives 4, and from 62.5 upwards it
    // stays at 5.
    const double amp = std::min(5.0, c.h * 0.08), rim = 3;
    auto shape = [&] {
        // The resting line is set in by two wave heights plus the rim, so neither the crests nor
        // the rim stroke is cut off by the cell. With amp 5 it is 13 units in, crests come to 8
        // and the stroke to 5.
        double edgeY = up ? amp * 2 + rim : c.h - amp * 2 - rim;
        double farY = up ? c.h + 2 : -2;
        cairo_move_to(cr, -2, farY);
        cairo_line_to(cr, -2, edgeY);
        for (int i = 0; i <= 32; ++i) {
            double x = c.w * i / 32.0;
            // Eight steps make one wave, so 32 steps give four whole waves and both ends return to
            // the resting line.
            cairo_line_to(cr, x, edgeY + std::sin(i * kPi / 4) * amp);
        }
        cairo_line_to(cr, c.w + 2, farY);
        cairo_close_path(cr);
    };
    shape();
    fillV(cr, 0, c.h, up ? hex(0x2d4c8c) : hex(0x1f3566), up ? pal::deep : hex(0x2d4c8c), 0.96);
    // Half of a stroke lies on each side of the path, hence twice the rim. The thin ink line
    // follows on the same path, which must therefore survive until cairo_new_path.
    edge(cr, rim * 2, pal::aqua);
    edge(cr, 1.4, pal::ink);
    cairo_new_path(cr);
    dsp::Rng rng(up ? 17 : 18);
    for (int i = 0; i < 10; ++i) {
        // The bubbles keep to a band away from the wavy edge: 0.45 to 0.85 of the height when the
        // waves are on top, 0.2 to 0.6 when they are below.
        double x = rng.uniform() * c.w, y = (up ? 0.45 : 0.2) * c.h + rng.uniform() * c.h * 0.4;
        circle(cr, x, y, 1.5 + rng.uniform() * 3);
        edge(cr, 1, pal::white, 0.3);
        cairo_new_path(cr);
    }
}
}  // namespace

void drawLogo(cairo_t* cr, double cx, double cy, double size) {
    cairo_save(cr);
    // Moving the origin to the logo's centre first makes the tilt turn about that point, and lets
    // the letters be placed around zero. The restore at the end undoes both for the caller.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.06);
    // Two stacked words, each letter a little bouncy.
    const char* words[2] = {"ZUB", "ZUBS"};
    const Rgb colours[4] = {pal::sun, pal::coral, pal::mint, pal::aqua};
    for (int line = 0; line < 2; ++line) {
        std::string word = words[line];
        // The lines sit 0.46 of size above and below the centre: for size 62, about 28.5 units
        // each way.
        double y = (line - 0.5) * size * 0.92;
        // There is one gap fewer than there are letters. The subtraction is unsigned, so a word
        // added here must not be empty.
        double total = textWidth(cr, word, size) + size * 0.05 * (word.size() - 1);
        double x = -total / 2;
        for (size_t i = 0; i < word.size(); ++i) {
            std::string ch(1, word[i]);
            double cw = textWidth(cr, ch, size);
            double bounce = std::sin(i * 1.9 + line) * size * 0.06;
            // The shadow goes first, lower by 0.06 of size and with a wider outline, so it shows
            // around the letter painted over it.
            text(cr, ch, x + cw / 2, y + bounce + size * 0.06,
                 Label{size, pal::deep, pal::deep, size * 0.12, 0, false, 0.5});
            // Adding line shifts the colours by one on the second row, so letters with the same
            // index differ: the upper Z takes the first colour and the lower Z the second.
            text(cr, ch, x + cw / 2, y + bounce, Label{size, colours[(i + line) % 4], pal::ink, size * 0.09});
            x += cw + size * 0.05;
        }
    }
    cairo_restore(cr);
}

// The closure keeps its own copy of b, so it can be called after this function has returned. A
// value without a case would paint nothing.
Painter background(Backdrop b) {
    return [b](cairo_t* cr, const Cell& c) {
        switch (b) {
            case Backdrop::Game: backdrop(cr, c.w, c.h, hex(0x2d6fb3), hex(0x0e1a3a), 303, 0.8); break;
            case Backdrop::Shop:
                backdrop(cr, c.w, c.h, hex(0x3a7fc4), hex(0x13214a), 101);
                seaFloor(cr, c.w, c.h, 60);
                break;
            case Backdrop::More:
                backdrop(cr, c.w, c.h, hex(0x6b5ad6), hex(0x15204a), 202);
                seaFloor(cr, c.w, c.h, 50);
                break;
            case Backdrop::Menu: {
                backdrop(cr, c.w, c.h, hex(0x47a6e0), hex(0x13214a), 404, 1.3);
                seaFloor(cr, c.w, c.h, 90);
                // The crop on a 320 by 480 screen starts at (32, 44): keep the logo inside.
                // Buttons stand at the top corners, the middle and along the
                // bottom, so the art keeps to the spaces between them.
                drawDot(cr, 5, 78, 300, 16);
                // Positions are in the uncropped picture. Take off the crop's start to find them
                // on the small screen: (318, 420) becomes (286, 376).
                drawDot(cr, 4, 318, 420, 13);
                drawDot(cr, 6, 96, 530, 12);
                drawDot(cr, 2, 330, 340, 11);
                drawLogo(cr, c.w / 2, 182, 62);
                Pose wave;
                wave.arms = 1.2;
                wave.mouth = 0.6;
                // Painted after the logo, so where the two overlap the robot stands in front.
                drawRobot(cr, 1, 262, 98, 0.55, wave);
                Pose fly;
                fly.spin = 0.6;
                fly.lean = -14;
                drawRobot(cr, 3, 306, 270, 0.45, fly);
                break;
            }
        }
    };
}

// The cell is ignored because the pages use absolute coordinates; the card alone reaches to x 304
// and y 360, so the cell must be larger than that. Any number other than 1 or 2 gives the third
// page.
Painter helpPage(int page) {
    return [page](cairo_t* cr, const Cell&) {
        if (page == 1)
            helpOne(cr);
        else if (page == 2)
            helpTwo(cr);
        else
            helpThree(cr);
    };
}

Painter bottomBar() {
    return [](cairo_t* cr, const Cell& c) { wavyBar(cr, c, true); };
}

Painter topBar() {
    return [](cairo_t* cr, const Cell& c) { wavyBar(cr, c, false); };
}

}  // namespace assetgen
