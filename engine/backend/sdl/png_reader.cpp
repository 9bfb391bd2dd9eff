#include "engine/backend/sdl/png_reader.h"

#include <png.h>
#include <sys/mman.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace eng::sdl {
namespace {
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int kMaxSide = 16384;
// Pictures at least this large get huge pages: a fresh 4 KiB page costs a
// few microseconds to fault in, a big background hundreds of them.
constexpr size_t kHugePage = size_t(2) << 20;

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct Source {
    const uint8_t* data;
    size_t size, pos;
};

void readFromMemory(png_structp p, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    if (n > s->size - s->pos) png_error(p, "truncated");
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
}

// Damage ends the read by longjmp; the caller falls back to SDL_image,
// which logs. Warnings are not worth a line each.
[[noreturn]] void fail(png_structp p, png_const_charp) { png_longjmp(p, 1); }
void quiet(png_structp, png_const_charp) {}

// One row of PNG bytes (R, G, B[, A]) as native 32-bit ARGB words; `out`
// may be the row itself when it has alpha.
void toArgb(const uint8_t* in, int w, bool alpha, uint8_t* out) {
    if (alpha) {
        for (int x = 0; x < w; ++x, in += 4, out += 4) {
            uint32_t v = uint32_t(in[3]) << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
            std::memcpy(out, &v, 4);
        }
    } else {
        for (int x = 0; x < w; ++x, in += 3, out += 4) {
            uint32_t v = 0xff000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
            std::memcpy(out, &v, 4);
        }
    }
}

bool decode(const uint8_t* data, size_t size, const PngInfo& info, const PixelRows& out) {
    std::vector<uint8_t> rgb(info.alpha ? 0 : static_cast<size_t>(info.w) * 3);
    Source src{data, size, 0};
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
    if (!p) return false;
    png_infop pi = png_create_info_struct(p);
    if (!pi || setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &pi, nullptr);
        return false;
    }
    png_set_read_fn(p, &src, readFromMemory);
    png_set_user_limits(p, kMaxSide, kMaxSide);
#ifdef PNG_IGNORE_ADLER32
    // Each chunk's CRC still guards the data; the second checksum costs a fifth of the inflate.
    png_set_option(p, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(p, pi);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(p, pi, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    if (int(w) != info.w || int(h) != info.h || depth != 8 || interlace != PNG_INTERLACE_NONE ||
        type != (info.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB))
        png_error(p, "not the header read before");
    png_read_update_info(p, pi);
    if (png_get_rowbytes(p, pi) != static_cast<size_t>(info.w) * (info.alpha ? 4 : 3)) png_error(p, "unexpected row size");
    // The converting loops are quicker than libpng's byte-wise transforms.
    for (int y = 0; y < info.h; ++y) {
        uint8_t* row = out.data() + static_cast<size_t>(y) * static_cast<size_t>(out.pitch());
        png_read_row(p, info.alpha ? row : rgb.data(), nullptr);
        toArgb(info.alpha ? row : rgb.data(), info.w, info.alpha, row);
    }
    png_read_end(p, nullptr);
    png_destroy_read_struct(&p, &pi, nullptr);
    return true;
}
}  // namespace

bool readPngInfo(const uint8_t* data, size_t size, PngInfo& out) {
    out = {};
    if (size < 33 || std::memcmp(data, kSignature, 8) != 0 || be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    uint32_t w = be32(data + 16), h = be32(data + 20);
    int depth = data[24], type = data[25], interlace = data[28];
    if (w == 0 || h == 0 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide)) return false;
    out.w = int(w);
    out.h = int(h);
    out.alpha = type == PNG_COLOR_TYPE_RGB_ALPHA || type == PNG_COLOR_TYPE_GRAY_ALPHA || type == PNG_COLOR_TYPE_PALETTE;
    out.plain = depth == 8 && interlace == 0 && (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA);
    // A colour key comes before the pixel data.
    for (size_t at = 33; at + 8 <= size;) {
        uint32_t n = be32(data + at);
        const uint8_t* kind = data + at + 4;
        if (std::memcmp(kind, "IDAT", 4) == 0) break;
        if (std::memcmp(kind, "tRNS", 4) == 0) {
            out.alpha = true;
            out.plain = false;
            break;
        }
        if (n > size - at - 12) break;
        at += 12 + size_t(n);
    }
    return true;
}

PixelRows::PixelRows(int w, int h) : w_(w), h_(h) {
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (n >= kHugePage) {
        size_t span = (n + kHugePage - 1) / kHugePage * kHugePage;
        void* m = mmap(nullptr, span + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m != MAP_FAILED) {
            map_ = static_cast<uint8_t*>(m);
            mapped_ = span + kHugePage;
            auto aligned = (reinterpret_cast<uintptr_t>(m) + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
            data_ = reinterpret_cast<uint8_t*>(aligned);
            madvise(data_, span, MADV_HUGEPAGE);  // a hint: no huge pages just means slower
            return;
        }
    }
    data_ = new (std::nothrow) uint8_t[n];
    if (!data_) w_ = h_ = 0;
}

PixelRows::~PixelRows() { release(); }

PixelRows& PixelRows::operator=(PixelRows&& o) noexcept {
    if (this != &o) {
        release();
        w_ = o.w_;
        h_ = o.h_;
        data_ = o.data_;
        mapped_ = o.mapped_;
        map_ = o.map_;
        o.w_ = o.h_ = 0;
        o.data_ = o.map_ = nullptr;
        o.mapped_ = 0;
    }
    return *this;
}

void PixelRows::release() {
    if (mapped_) munmap(map_, mapped_);
    else delete[] data_;
    data_ = map_ = nullptr;
    mapped_ = 0;
    w_ = h_ = 0;
}

bool readPng(const uint8_t* data, size_t size, PixelRows& out) {
    out = PixelRows();
    PngInfo info;
    if (!readPngInfo(data, size, info) || !info.plain) return false;
    PixelRows rows(info.w, info.h);
    if (rows.empty() || !decode(data, size, info, rows)) return false;
    out = std::move(rows);
    return true;
}

}  // namespace eng::sdl
