#include "tools/assetgen/render.h"

#include <cstdio>

namespace assetgen {

Picture& Picture::operator=(Picture&& o) noexcept {
    if (this != &o) {
        if (s_) cairo_surface_destroy(s_);
        s_ = o.s_;
        o.s_ = nullptr;
    }
    return *this;
}

Picture::~Picture() {
    if (s_) cairo_surface_destroy(s_);
}

bool Picture::ok() const { return s_ && cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }

std::vector<uint8_t> Picture::png() const {
    std::vector<uint8_t> bytes;
    if (!ok()) return bytes;
    cairo_surface_write_to_png_stream(
        s_,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* v = static_cast<std::vector<uint8_t>*>(closure);
            v->insert(v->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

namespace {
bool finish(cairo_t* cr, const Entry& e) {
    cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    if (st != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "assetgen: drawing %s failed: %s\n", e.name.c_str(), cairo_status_to_string(st));
        return false;
    }
    return true;
}
}  // namespace

Picture render(const Entry& e, double scale) {
    const int pw = pixels(e.sheetWidth(), scale), ph = pixels(e.sheetHeight(), scale);
    Picture pic(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
    cairo_t* cr = cairo_create(pic.surface());
    cairo_scale(cr, pw / e.sheetWidth(), ph / e.sheetHeight());
    for (int f = 0; f < e.frames; ++f) {
        cairo_save(cr);
        cairo_translate(cr, (f % e.cols) * e.w, (f / e.cols) * e.h);
        cairo_rectangle(cr, 0, 0, e.w, e.h);
        cairo_clip(cr);
        cairo_new_path(cr);
        e.paint(cr, Cell{e.w, e.h, f + 1, e.frames});
        cairo_restore(cr);
    }
    if (!finish(cr, e)) return Picture();
    cairo_surface_flush(pic.surface());
    return pic;
}

Picture renderFrame(const Entry& e, int frame) {
    const int pw = static_cast<int>(e.w), ph = static_cast<int>(e.h);
    Picture pic(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph));
    cairo_t* cr = cairo_create(pic.surface());
    e.paint(cr, Cell{e.w, e.h, frame, e.frames});
    if (!finish(cr, e)) return Picture();
    cairo_surface_flush(pic.surface());
    return pic;
}

}  // namespace assetgen
