#include "tools/assetgen/render.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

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

namespace {
// cairo pixels are premultiplied ARGB in native byte order.
bool opaque(const uint8_t* data, int w, int h, int stride) {
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < w; ++x) {
            uint32_t px;
            std::memcpy(&px, row + 4 * x, 4);
            if ((px >> 24) != 0xff) return false;
        }
    }
    return true;
}

// One row as PNG bytes, RGB or straight-alpha RGBA, rounded as cairo's own
// writer does, so the decoded pixels stay the same.
void packRow(const uint8_t* src, int w, bool alpha, uint8_t* dst) {
    for (int x = 0; x < w; ++x) {
        uint32_t px;
        std::memcpy(&px, src + 4 * x, 4);
        uint32_t a = alpha ? px >> 24 : 0xff;
        uint32_t r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
        if (alpha && a != 0xff) {
            if (a == 0) {
                r = g = b = 0;
            } else {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
        }
        *dst++ = static_cast<uint8_t>(r);
        *dst++ = static_cast<uint8_t>(g);
        *dst++ = static_cast<uint8_t>(b);
        if (alpha) *dst++ = static_cast<uint8_t>(a);
    }
}

void appendBytes(png_structp p, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
    out->insert(out->end(), data, data + n);
}

// The game decodes pictures on its start-up path: rows without a filter
// decode two to three times as fast as adaptively filtered ones, and for
// this art the files come out smaller rather than larger.
bool encode(const uint8_t* data, int w, int h, int stride, bool alpha, std::vector<uint8_t>& out) {
    std::vector<uint8_t> row(static_cast<size_t>(w) * (alpha ? 4 : 3));
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!p) return false;
    png_infop info = png_create_info_struct(p);
    if (!info || setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return false;
    }
    png_set_write_fn(p, &out, appendBytes, nullptr);
    png_set_IHDR(p, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(p, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(p, 9);
    // All pixel data in one chunk: the game inflates it in place, without gathering pieces.
    png_set_compression_buffer_size(p,
                                    std::max<size_t>(8192, static_cast<size_t>(w) * static_cast<size_t>(h) * 4 + 1024));
    png_write_info(p, info);
    for (int y = 0; y < h; ++y) {
        packRow(data + static_cast<size_t>(y) * static_cast<size_t>(stride), w, alpha, row.data());
        png_write_row(p, row.data());
    }
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return true;
}
}  // namespace

std::vector<uint8_t> Picture::png() const {
    std::vector<uint8_t> bytes;
    if (!ok()) return bytes;
    cairo_format_t format = cairo_image_surface_get_format(s_);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return bytes;
    const uint8_t* data = cairo_image_surface_get_data(s_);
    int w = cairo_image_surface_get_width(s_), h = cairo_image_surface_get_height(s_);
    int stride = cairo_image_surface_get_stride(s_);
    // Opaque pictures are written as RGB, as cairo's own writer does.
    bool alpha = format == CAIRO_FORMAT_ARGB32 && !opaque(data, w, h, stride);
    if (!encode(data, w, h, stride, alpha, bytes)) bytes.clear();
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
