/*
 * Lays out one tall picture: a title, a band of mockups, then a grid with a captioned thumbnail
 * for each entry whose picture is usable. The list of usable indices is built first, because the
 * row count, the title and the mockups' name lookup depend on it. The drawing then runs top to
 * bottom on one cairo context, and the finished surface is returned as PNG data.
 */
#include "tools/assetgen/overview.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/assetgen/mockups.h"
#include "tools/assetgen/paint.h"

namespace assetgen {

namespace {
constexpr int kCols = 10;
// A cell's 200 units minus the 160 of the thumbnail leave 40 for the two caption lines, centred 12
// and 27 below it.
constexpr double kCellW = 210, kCellH = 200, kThumbH = 160, kTop = 60;
}  // namespace

// The two vectors run in parallel, so `plain` needs at least as many items as `entries`.
std::vector<uint8_t> contactSheet(const std::vector<Entry>& entries, const std::vector<Picture>& plain) {
    std::vector<size_t> shown;
    for (size_t i = 0; i < entries.size(); ++i)
        if (plain[i].ok()) shown.push_back(i);
    // Rounds up so a part-filled last row gets its height: 23 images give (23 + 9) / 10 = 3 rows.
    const int rows = static_cast<int>((shown.size() + kCols - 1) / kCols);
    const double grid = kTop + mockupsHeight() + 20;
    const int width = static_cast<int>(kCols * kCellW), height = static_cast<int>(grid + rows * kCellH + 10);
    Picture sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    cairo_t* cr = cairo_create(sheet.surface());
    set(cr, pal::deep);
    cairo_paint(cr);
    char title[96];
    std::snprintf(title, sizeof title, "Zub Zubs art pack: %zu images (1x, with @2x and @0.5x beside each)",
                  shown.size());
    text(cr, title, width / 2.0, 30, Label{22, pal::white, pal::ink, 0});
    Pictures pics;
    for (size_t i : shown) pics[entries[i].name] = PictureRef{plain[i].surface(), entries[i].w, entries[i].h};
    drawMockups(cr, pics, 27, kTop, 25);

    for (size_t k = 0; k < shown.size(); ++k) {
        const Entry& e = entries[shown[k]];
        const double x0 = (k % kCols) * kCellW, y0 = grid + (k / kCols) * kCellH;
        // A navy checkerboard shows transparency against the game's own field.
        cairo_save(cr);
        cairo_rectangle(cr, x0 + 5, y0, kCellW - 10, kThumbH);
        cairo_clip(cr);
        for (int cy = 0; cy < kThumbH / 10; ++cy)
            for (int cx = 0; cx < (kCellW - 10) / 10; ++cx) {
                set(cr, (cx + cy) % 2 ? pal::navy : mix(pal::navy, pal::deep, 0.6));
                cairo_rectangle(cr, x0 + 5 + cx * 10, y0 + cy * 10, 10, 10);
                cairo_fill(cr);
            }
        cairo_surface_t* img = plain[shown[k]].surface();
        double iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
        // The smallest ratio wins and enlargement stops at 2: a 388 x 100 image gets 194 / 388 =
        // 0.5, a 32 x 32 one gets 2.
        double s = std::min({(kCellW - 16) / iw, (kThumbH - 6) / ih, 2.0});
        cairo_translate(cr, x0 + kCellW / 2 - iw * s / 2, y0 + kThumbH / 2 - ih * s / 2);
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        // Frame lines on sheets show the grid the engine cuts.
        if (e.kind == Kind::Sheet) {
            double sw = iw * s, sh = ih * s, ox = x0 + kCellW / 2 - sw / 2, oy = y0 + kThumbH / 2 - sh / 2;
            cairo_set_line_width(cr, 1);
            set(cr, pal::sun, 0.5);
            for (int c = 1; c < e.cols; ++c) {
                cairo_move_to(cr, ox + sw * c / e.cols, oy);
                cairo_line_to(cr, ox + sw * c / e.cols, oy + sh);
            }
            for (int r = 1; r < e.rows; ++r) {
                cairo_move_to(cr, ox, oy + sh * r / e.rows);
                cairo_line_to(cr, ox + sw, oy + sh * r / e.rows);
            }
            cairo_stroke(cr);
        }
        // Drops the part up to the first slash. Without a slash, find gives npos, and npos + 1
        // wraps to 0, which keeps the whole name.
        std::string name = e.name.substr(e.name.find('/') + 1);
        char size[96];
        if (e.kind == Kind::Sheet)
            std::snprintf(size, sizeof size, "%d frames of %g x %g", e.frames, e.w, e.h);
        else
            std::snprintf(size, sizeof size, "%g x %g", e.w, e.h);
        text(cr, name, x0 + kCellW / 2, y0 + kThumbH + 12, Label{11, pal::white, pal::ink, 0, kCellW - 8});
        text(cr, size, x0 + kCellW / 2, y0 + kThumbH + 27, Label{10, pal::sky, pal::ink, 0, kCellW - 8, true});
    }
    cairo_destroy(cr);
    cairo_surface_flush(sheet.surface());
    return sheet.png();
}

}  // namespace assetgen
