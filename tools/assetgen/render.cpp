#include "tools/assetgen/render.h"

#include <zlib.h>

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

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    put32(out, static_cast<uint32_t>(body.size()));
    const size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0, out.data() + from, static_cast<uInt>(body.size() + 4))));
}

// Rows a band holds: the game inflates the bands of a big picture on
// several threads at once, and never holds more than a band inflated.
constexpr int kRowsPerBand = 64;

// A PNG any reader takes, written by hand so that the pixel data starts
// afresh (a full flush) every kRowsPerBand rows, with the "zbND" chunk
// saying where: rows per band, then the offset in the zlib stream of each
// band after the first. The rows have no filter: they decode two to three
// times as fast as adaptively filtered ones, and for this art the files
// come out smaller.
bool encode(const uint8_t* data, int w, int h, int stride, bool alpha, std::vector<uint8_t>& out) {
    const size_t rowBytes = static_cast<size_t>(w) * (alpha ? 4 : 3) + 1;  // the filter byte first
    std::vector<uint8_t> row(rowBytes, 0);                                 // filter 0: none
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) return false;
    std::vector<uint8_t> packed(deflateBound(&z, static_cast<uLong>(rowBytes * static_cast<size_t>(h))) +
                                static_cast<size_t>(h / kRowsPerBand + 1) * 16);
    std::vector<uint8_t> bands;
    put32(bands, kRowsPerBand);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        if (y > 0 && y % kRowsPerBand == 0) put32(bands, static_cast<uint32_t>(z.total_out));
        packRow(data + static_cast<size_t>(y) * static_cast<size_t>(stride), w, alpha, row.data() + 1);
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(rowBytes);
        const bool bandEnds = (y + 1) % kRowsPerBand == 0;
        const int flush = y + 1 == h ? Z_FINISH : bandEnds ? Z_FULL_FLUSH : Z_NO_FLUSH;
        const int rc = deflate(&z, flush);
        ok = z.avail_in == 0 && (flush == Z_FINISH ? rc == Z_STREAM_END : rc == Z_OK);
    }
    packed.resize(z.total_out);
    deflateEnd(&z);
    if (!ok) return false;

    out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(w));
    put32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, static_cast<uint8_t>(alpha ? 6 : 2), 0, 0, 0});
    chunk(out, "IHDR", header);
    if (h > kRowsPerBand) chunk(out, "zbND", bands);
    chunk(out, "IDAT", packed);  // in one chunk: the game reads it where it lies
    chunk(out, "IEND", {});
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
