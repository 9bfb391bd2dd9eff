// Mock screens for the contact sheet: the pictures put together roughly the
// way the screens place them on a 320 by 480 display, so the pack can be
// judged as the player sees it.
#include "tools/assetgen/mockups.h"

#include <cmath>

#include "tools/assetgen/paint.h"

namespace assetgen {

namespace {
constexpr double W = 320, H = 480;

// Coordinates are in display points with the origin at the screen's top left. The context and the
// map are borrowed, so a Stage must not outlive either; drawMockups makes one for the length of a
// single call.
struct Stage {
    cairo_t* cr;
    const Pictures& pics;

    // Draws frame `frame` (1-based, 0 for the whole image) of `name` centred
    // on (cx, cy) at a content size of w by h.
    void put(const std::string& name, double cx, double cy, double w, double h, int frame = 0, double turn = 0,
             double alpha = 1) const {
        auto it = pics.find("assets/" + name);
        // A name that is not in the map draws nothing, so a mock screen still appears with that
        // picture left out.
        if (it == pics.end()) return;
        cairo_surface_t* s = it->second.surface;
        double iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
        double sx = 0, sy = 0, sw = iw, sh = ih;
        // Frames run left to right, then down. With 4 columns, frame 6 gives column 5 % 4 = 1 and
        // row 5 / 4 = 1. Asking for a frame needs frameW and frameH set in the map entry. The 1e-9
        // keeps a sheet that fits its columns exactly from losing one to rounding.
        if (frame > 0) {
            sw = it->second.frameW;
            sh = it->second.frameH;
            int cols = static_cast<int>(std::floor(iw / sw + 1e-9));
            sx = ((frame - 1) % cols) * sw;
            sy = ((frame - 1) / cols) * sh;
        }
        cairo_save(cr);
        // Cairo applies these to the drawing in reverse: the cell is scaled about its own centre,
        // turned by degrees, then moved to (cx, cy). From here on, units are source pixels, which
        // is why the rectangle is sw by sh and not w by h.
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, turn * 3.14159265358979 / 180);
        cairo_scale(cr, w / sw, h / sh);
        cairo_rectangle(cr, -sw / 2, -sh / 2, sw, sh);
        // Without the clip, painting would show the neighbouring frames of the sheet too.
        cairo_clip(cr);
        // Shifts the sheet so that the chosen frame's top left corner lands on the rectangle's
        // corner.
        cairo_set_source_surface(cr, s, -sw / 2 - sx, -sh / 2 - sy);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    // A background cut from 384 by 568 art to the 320 by 480 screen.
    void backdrop(const std::string& name) const { put(name, W / 2, H / 2, 384, 568); }
};

// Fractions over 640 and 960 are positions on a double-size screen: 582 / 640 of W is 291 and 798
// / 960 of H is 399. W and H are doubles, so nothing is lost to integer division.
void menu(const Stage& s) {
    s.backdrop("main_bg.png");
    s.put("btn_music.png", W * 582 / 640, H * 56 / 960, 44.5, 44.5);
    s.put("btn_movie.png", W * 88 / 640, 40, 60, 60);
    s.put("main_play.png", W / 2 + 2, H / 2 + 60, 122.5, 121.5);
    s.put("333_06.png", W * 520 / 640, H * 798 / 960, 80, 80);
    s.put("main_setting.png", W * 88 / 640, H * 798 / 960, 60, 60);
    s.put("main_store.png", W * 88 / 640, H * 798 / 960 - 62, 60, 60);
    const char* fan[5] = {"main_ranking.png", "main_help.png", "main_facebook.png", "btn_freegame.png",
                          "btn_moregames.png"};
    const double fx[5] = {202, 299, 396, 493, 590};
    for (int i = 0; i < 4; ++i) s.put(fan[i], W * fx[i] / 640, H * 798 / 960, 44.5, 44.5);
}

// Later pictures cover earlier ones, so the order of the calls is the stacking order. paused and
// offer call this first and lay their panels over the result.
void run(const Stage& s) {
    s.put("game_bg.png", W / 2, H / 2, W, H);
    s.put("bg_09.png", 250, 120, 168, 104, 0, 160);
    s.put("bg_02.png", 60, 330, 72, 72, 0, 40);
    // Each entry is x, y and the 1-based frame of dot.png.
    const double dots[][3] = {{70, 180, 2},  {150, 120, 2}, {250, 200, 3}, {40, 60, 2},   {200, 40, 4},
                              {110, 300, 2}, {280, 80, 5},  {130, 20, 6},  {300, 300, 2}, {20, 240, 2}};
    for (const auto& d : dots) s.put("dot.png", d[0], d[1], 135 * 0.85, 116 * 0.85, static_cast<int>(d[2]));
    s.put("dot.png", 215, 300, 135 * 0.8, 116 * 0.8, 1);
    s.put("squid.png", 215, 300, 70, 94, 1);
    s.put("bomb.png", 60, 110, 90, 90, 1);
    s.put("bubble.png", 210, 110, 135, 116, 4);
    s.put("round01.png", W / 2, H / 2, 300.5, 300.5);
    s.put("game_jiqiren_1.png", W / 2, H / 2, 82, 106, 1);
    s.put("guide_words.png", W / 2, H / 3, 196, 37);
    // The hand is placed relative to the first entry of dots, at (70, 180); move both together.
    s.put("guide_hand.png", 70 + 28, 180 + 30, 91, 95);
    s.put("game_pause.png", W * 586 / 640, H * 827 / 960, 51.5, 51.5);
    // A centre x of 93.5, half of the 187 width, sets the bar flush with the left edge.
    s.put("scores_buttom.png", 93.5, H * 828 / 960, 187, 28);
    text(s.cr, "1234", 133.5, H * 828 / 960, Label{20, hex(0x000000), pal::white, 0});
}

void shop(const Stage& s) {
    s.backdrop("shop_bg.png");
    // Rows are a quarter screen apart: top is 109.5, so the three rows are centred on 229.5, 349.5
    // and 469.5. The last runs past the bottom edge, and shop_bottom.png, drawn after the loop,
    // lies over it.
    const double q = H / 4, top = H * 219 / 960;
    s.put("UPGRADES.png", W / 2 - W * 20 / 640, top, 283, 41.5);
    for (int i = 0; i < 3; ++i) {
        double y = top + (i + 1) * q;
        s.put("skill_" + std::to_string(i + 1) + ".png", W / 2, y, 304, 109.5);
        s.put("shop_up.png", W / 2 + 95, y + 5, 95.5, 37.5);
        // The comparison i == 1 counts as 1, so the middle row shows one skill_rect.png and the
        // other rows two, with skill_rect_1.png filling up to five.
        for (int k = 0; k < 5; ++k)
            s.put(k < 2 - (i == 1) ? "skill_rect.png" : "skill_rect_1.png", W / 2 - 45 + k * 28.5, y + 30, 28.5, 28);
        text(s.cr,
             i == 0   ? "4320"
             : i == 1 ? "600"
                      : "40",
             W / 2 + 95, y - 20, Label{12, hex(0xfb4772), pal::white, 0});
    }
    s.put("shop_top.png", 173 / 2.0, 41.5 / 2, 173, 41.5);
    text(s.cr, "12880", 105, 21, Label{26, hex(0xfaf4a1), pal::ink, 1.5});
    s.put("shop_bottom.png", W / 2, H - 111.5 / 2, W, 111.5);
    s.put("shop_back.png", W * 97 / 640, H * 782 / 960, 77, 78);
}

void results(const Stage& s) {
    s.backdrop("shop_bg.png");
    s.put("scores_list.png", W / 2, H * 289 / 960, 282.5, 201);
    const char* names[3] = {"ZAPPY", "PLAYER", "MOMO"};
    for (int i = 0; i < 3; ++i) {
        // Gives rows at 104.5, 131.5 and 158.5, tied to the centre of the list picture, 144.5.
        double y = H * 289 / 960 - 40 + i * 27;
        text(s.cr, names[i], 70, y, Label{20, hex(0x114d8a), pal::white, 0, 0, false, 1.0, true});
        text(s.cr, std::to_string(9000 - i * 2500), 215, y,
             Label{20, hex(0x114d8a), pal::white, 0, 0, false, 1.0, true});
    }
    s.put("rangking_light.png", W / 2, H * 595 / 960, 298.5, 299);
    s.put("score_reward.png", W / 2, H * 595 / 960, 285, 92.5);
    text(s.cr, "9000", W / 2, H * 595 / 960 - 12, Label{34, hex(0x276eb4), pal::white, 0});
    text(s.cr, "+ 7", W / 2, H * 595 / 960 + 22, Label{25, hex(0x276eb4), pal::white, 0});
    s.put("shop_top.png", 173 / 2.0, 41.5 / 2, 173, 41.5);
    const double by = H * 769 / 960;
    s.put("score_restart.png", W * 85 / 640, by, 68, 81.5);
    s.put("score_score.png", W * 242 / 640, by, 68, 81.5);
    s.put("score_menu.png", W * 398 / 640, by, 68, 81.5);
    s.put("score_OPENFEINT.png", W * 545 / 640, by, 90.5, 81.5);
}

void paused(const Stage& s) {
    run(s);
    s.put("pause_bg.png", W / 2, H * 528 / 960, W, 387);
    s.put("pause_layer.png", W / 2, H * 488 / 960, W, 264);
    // The four buttons share one x and are 82.5 apart, from 105.5 down to 353, which leaves 14.5
    // between pictures 68 high.
    s.put("pause_resume.png", W * 290 / 640, H * 211 / 960, 179.5, 68);
    s.put("pause_restart.png", W * 290 / 640, H * 376 / 960, 179.5, 68);
    s.put("pause_menu.png", W * 290 / 640, H * 541 / 960, 179.5, 68);
    s.put("pause_music.png", W * 290 / 640, H * 706 / 960, 179.5, 68);
}

void offer(const Stage& s) {
    run(s);
    s.put("save_me.png", W / 2, 268.5, 207.5, 157);
    // Both buttons are offsets from the panel's centre (160, 268.5), so they have to move with it.
    s.put("save_me_yes.png", W / 2 - 46, 268.5 + 46, 91, 40);
    s.put("save_me_no.png", W / 2 + 43, 268.5 + 46, 91, 40);
}
}  // namespace

// The extra 40 leaves room for the title, which drawMockups places 16 below the screen.
double mockupsHeight() { return H + 40; }

void drawMockups(cairo_t* cr, const Pictures& pics, double x, double y, double gap) {
    // The two arrays run in parallel and the loop's 6 is their length, so a new screen needs an
    // entry in both and a higher count.
    void (*screens[])(const Stage&) = {menu, run, paused, offer, shop, results};
    const char* titles[] = {"menu", "run", "pause", "continue offer", "shop", "results"};
    for (int i = 0; i < 6; ++i) {
        double ox = x + i * (W + gap);
        cairo_save(cr);
        cairo_translate(cr, ox, y);
        // Cuts off whatever hangs over the screen, such as the 32 on each side and 44 above and
        // below of a backdrop. The title is drawn after the restore, because this clip would hide
        // it.
        cairo_rectangle(cr, 0, 0, W, H);
        cairo_clip(cr);
        screens[i](Stage{cr, pics});
        cairo_restore(cr);
        text(cr, titles[i], ox + W / 2, y + H + 16, Label{13, pal::white, pal::ink, 0});
    }
}

}  // namespace assetgen
