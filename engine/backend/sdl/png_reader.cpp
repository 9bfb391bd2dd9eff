#include "engine/backend/sdl/png_reader.h"

#include <libdeflate.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace eng::sdl {
namespace {
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int kMaxSide = 16384;
constexpr int kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6;  // PNG colour types
// The private chunk the asset tool writes beside the pixel data: where each
// band of rows starts, so the bands can be inflated apart (png_reader.h).
constexpr char kBandsChunk[] = "zbND";
// Pictures at least this large get huge pages: a fresh 4 KiB page costs a
// few microseconds to fault in, a big background hundreds of them.
constexpr size_t kHugePage = size_t(2) << 20;

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool is(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// The compressed pixel data, with every chunk's CRC checked: one chunk's
// bytes as they lie, or several gathered into `joined`. False when the file
// is damaged or holds a critical chunk this reader does not know.
bool pixelData(const uint8_t* data, size_t size, std::vector<uint8_t>& joined, const uint8_t*& z, size_t& zSize,
               const uint8_t*& bands, size_t& bandsSize) {
    joined.clear();
    z = bands = nullptr;
    zSize = bandsSize = 0;
    bool inData = false, afterData = false;
    for (size_t at = 8; size - at >= 12;) {
        uint32_t n = be32(data + at);
        if (n > size - at - 12) return false;
        const uint8_t* type = data + at + 4;
        if (libdeflate_crc32(0, type, size_t(n) + 4) != be32(type + 4 + n)) return false;
        if (is(type, "IEND")) return z != nullptr;
        if (is(type, "IDAT")) {
            if (afterData) return false;  // pixel data in pieces apart
            if (inData && joined.empty()) joined.assign(z, z + zSize);
            if (inData) joined.insert(joined.end(), type + 4, type + 4 + n);
            z = inData ? joined.data() : type + 4;
            zSize = inData ? joined.size() : n;
            inData = true;
        } else {
            afterData = inData;
            if (is(type, kBandsChunk)) {
                bands = type + 4;
                bandsSize = n;
            }
            bool critical = (type[0] & 0x20) == 0;
            if (critical && !is(type, "IHDR") && !is(type, "PLTE")) return false;
        }
        at += 12 + size_t(n);
    }
    return false;  // no end marker
}

int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row without its filter, from the row above (zeros above the first).
bool unfilter(uint8_t filter, const uint8_t* in, const uint8_t* up, uint8_t* out, size_t n, size_t bpp) {
    switch (filter) {
        case 0: std::memcpy(out, in, n); return true;
        case 1:
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + (i >= bpp ? out[i - bpp] : 0));
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + up[i]);
            return true;
        case 3:
            for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + (((i >= bpp ? out[i - bpp] : 0) + up[i]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < n; ++i)
                out[i] = uint8_t(in[i] + (i >= bpp ? paeth(out[i - bpp], up[i], up[i - bpp]) : up[i]));
            return true;
        default: return false;
    }
}

// One row of PNG bytes (R, G, B[, A]) as native 32-bit ARGB words.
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

struct Inflater {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Inflater() {
        if (d) libdeflate_free_decompressor(d);
    }
};
// The bands of a picture's pixel data, from its band table: `rows` rows
// each (the last may have fewer), band i's deflate blocks from starts[i] to
// starts[i + 1] of the zlib stream. False when there is no usable table.
struct Bands {
    size_t rows = 0;
    std::vector<size_t> starts;  // one past the last band: the stream's checksum
};

bool bandsOf(const uint8_t* table, size_t tableSize, size_t zSize, int h, Bands& out) {
    if (!table || tableSize < 4 || tableSize % 4 != 0 || zSize < 6) return false;
    out.rows = be32(table);
    if (out.rows == 0 || out.rows >= size_t(h)) return false;
    const size_t count = (size_t(h) + out.rows - 1) / out.rows;
    if (tableSize != 4 * count) return false;
    out.starts.assign(1, 2);  // past the zlib header
    for (size_t i = 1; i < count; ++i) out.starts.push_back(be32(table + 4 * i));
    out.starts.push_back(zSize - 4);
    for (size_t i = 1; i < out.starts.size(); ++i)
        if (out.starts[i] <= out.starts[i - 1]) return false;
    return true;
}

// Rows y0..y1 of PNG bytes, inflated and filtered, as ARGB into `dst`. A
// band's first row may not look at the row above, which it does not have.
// Marks the tiles of row `y` (PNG bytes with alpha) where something shows.
// Bands on other threads may share a row of tiles: the marks are atomic.
void markShowing(const uint8_t* rgba, int w, int y, Occupancy& occ) {
    uint8_t* tiles = occ.tiles.data() + size_t(y / Occupancy::kTile) * size_t(occ.cols);
    for (int tx = 0; tx < occ.cols; ++tx) {
        if (__atomic_load_n(&tiles[tx], __ATOMIC_RELAXED)) continue;
        const int x0 = tx * Occupancy::kTile, x1 = std::min(w, x0 + Occupancy::kTile);
        uint8_t any = 0;
        for (int x = x0; x < x1; ++x) any |= rgba[size_t(x) * 4 + 3];
        if (any) __atomic_store_n(&tiles[tx], uint8_t(1), __ATOMIC_RELAXED);
    }
}

bool convertRows(const uint8_t* raw, int y0, int y1, int w, bool alpha, uint8_t* dst, size_t pitch, bool firstAlone,
                 Occupancy* shows) {
    const size_t bpp = alpha ? 4 : 3, stride = size_t(w) * bpp;
    static thread_local std::vector<uint8_t> above, row;
    above.assign(stride, 0);
    row.resize(stride);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* line = raw + size_t(y - y0) * (stride + 1);
        if (firstAlone && y == y0 && line[0] > 1) return false;
        if (!unfilter(line[0], line + 1, above.data(), row.data(), stride, bpp)) return false;
        toArgb(row.data(), w, alpha, dst + size_t(y) * pitch);
        if (shows && alpha) markShowing(row.data(), w, y, *shows);
        above.swap(row);
    }
    return true;
}

// Inflates and converts band `i` on the calling thread.
bool decodeBand(const uint8_t* z, const Bands& b, size_t i, const PngInfo& info, uint8_t* dst, size_t pitch,
                Occupancy* shows) {
    static thread_local Inflater inflater;
    static thread_local std::vector<uint8_t> in, raw;
    const size_t stride = size_t(info.w) * (info.alpha ? 4 : 3);
    const int y0 = int(i * b.rows), y1 = std::min(info.h, int((i + 1) * b.rows));
    const size_t from = b.starts[i], to = b.starts[i + 1];
    raw.resize(size_t(y1 - y0) * (stride + 1));
    // A band before the last ends on a flush point: an empty final block after it makes it whole.
    const bool last = i + 2 == b.starts.size();
    in.assign(z + from, z + to);
    if (!last) in.insert(in.end(), {0x03, 0x00});
    if (!inflater.d || libdeflate_deflate_decompress(inflater.d, in.data(), in.size(), raw.data(), raw.size(),
                                                     nullptr) != LIBDEFLATE_SUCCESS)
        return false;
    return convertRows(raw.data(), y0, y1, info.w, info.alpha, dst, pitch, true, shows);
}

// Every band, on up to `threads` threads (this one among them).
bool decodeBands(const uint8_t* z, const Bands& b, const PngInfo& info, uint8_t* dst, size_t pitch, int threads,
                 Occupancy* shows) {
    const size_t count = b.starts.size() - 1;
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        for (size_t i; ok && (i = next.fetch_add(1)) < count;)
            if (!decodeBand(z, b, i, info, dst, pitch, shows)) ok = false;
    };
    std::vector<std::thread> helpers;
#ifndef __EMSCRIPTEN__
    for (int t = 1; t < threads && size_t(t) < count; ++t) helpers.emplace_back(work);
#else
    (void)threads;
#endif
    work();
    for (auto& t : helpers) t.join();
    return ok;
}

// The whole stream at once into `raw`, then converted.
bool decodeWhole(const uint8_t* z, size_t zSize, const PngInfo& info, uint8_t* raw, size_t rawSize, uint8_t* dst,
                 size_t pitch, Occupancy* shows) {
    static thread_local Inflater inflater;
    if (!inflater.d || libdeflate_zlib_decompress(inflater.d, z, zSize, raw, rawSize, nullptr) != LIBDEFLATE_SUCCESS)
        return false;
    return convertRows(raw, 0, info.h, info.w, info.alpha, dst, pitch, false, shows);
}
}  // namespace

bool readPngInfo(const uint8_t* data, size_t size, PngInfo& out) {
    out = {};
    if (size < 33 || std::memcmp(data, kSignature, 8) != 0 || be32(data + 8) != 13 || !is(data + 12, "IHDR"))
        return false;
    uint32_t w = be32(data + 16), h = be32(data + 20);
    int depth = data[24], type = data[25], compression = data[26], filter = data[27], interlace = data[28];
    if (w == 0 || h == 0 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide)) return false;
    out.w = int(w);
    out.h = int(h);
    out.alpha = type == kRgba || type == kGreyAlpha || type == kPalette;
    out.plain = depth == 8 && compression == 0 && filter == 0 && interlace == 0 && (type == kRgb || type == kRgba);
    // A colour key comes before the pixel data.
    for (size_t at = 33; size - at >= 12;) {
        uint32_t n = be32(data + at);
        const uint8_t* kind = data + at + 4;
        if (is(kind, "IDAT")) break;
        if (is(kind, "tRNS")) {
            out.alpha = true;
            out.plain = false;
            break;
        }
        if (n > size - at - 12) break;
        at += 12 + size_t(n);
    }
    return true;
}

PixelRows::PixelRows(int w, int h, size_t extra) : w_(w), h_(h) {
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h) * 4 + extra;
    capacity_ = n;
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
        w_ = std::exchange(o.w_, 0);
        h_ = std::exchange(o.h_, 0);
        capacity_ = std::exchange(o.capacity_, 0);
        data_ = std::exchange(o.data_, nullptr);
        map_ = std::exchange(o.map_, nullptr);
        mapped_ = std::exchange(o.mapped_, 0);
    }
    return *this;
}

void PixelRows::release() {
    if (mapped_)
        munmap(map_, mapped_);
    else
        delete[] data_;
    data_ = map_ = nullptr;
    mapped_ = capacity_ = 0;
    w_ = h_ = 0;
}

namespace {
struct Parsed {
    PngInfo info;
    std::vector<uint8_t> joined;
    const uint8_t* z = nullptr;
    size_t zSize = 0;
    Bands bands;
    bool banded = false;
};

bool parse(const uint8_t* data, size_t size, Parsed& p) {
    if (!readPngInfo(data, size, p.info) || !p.info.plain) return false;
    const uint8_t* table = nullptr;
    size_t tableSize = 0;
    if (!pixelData(data, size, p.joined, p.z, p.zSize, table, tableSize)) return false;
    p.banded = bandsOf(table, tableSize, p.zSize, p.info.h, p.bands);
    return true;
}

size_t rawSizeOf(const PngInfo& info) { return size_t(info.h) * (size_t(info.w) * (info.alpha ? 4 : 3) + 1); }

// Empty tiles for a picture with alpha, or none for one without.
Occupancy* prepare(Occupancy* shows, const PngInfo& info) {
    if (!shows) return nullptr;
    *shows = {};
    if (!info.alpha) return nullptr;
    shows->cols = (info.w + Occupancy::kTile - 1) / Occupancy::kTile;
    shows->rows = (info.h + Occupancy::kTile - 1) / Occupancy::kTile;
    shows->tiles.assign(size_t(shows->cols) * size_t(shows->rows), 0);
    return shows;
}

bool finish(bool ok, Occupancy* shows) {
    if (!ok && shows) *shows = {};
    return ok;
}
}  // namespace

bool Occupancy::trim(int& x, int& y, int& w, int& h, int margin) const {
    if (empty() || w <= 0 || h <= 0) return w > 0 && h > 0;
    const int tx0 = std::max(0, x / kTile), tx1 = std::min(cols - 1, (x + w - 1) / kTile);
    const int ty0 = std::max(0, y / kTile), ty1 = std::min(rows - 1, (y + h - 1) / kTile);
    int minX = cols, minY = rows, maxX = -1, maxY = -1;
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx)
            if (tiles[size_t(ty) * size_t(cols) + size_t(tx)]) {
                minX = std::min(minX, tx);
                maxX = std::max(maxX, tx);
                minY = std::min(minY, ty);
                maxY = std::max(maxY, ty);
            }
    if (maxX < 0) return false;
    const int nx0 = std::max(x, minX * kTile - margin), ny0 = std::max(y, minY * kTile - margin);
    const int nx1 = std::min(x + w, (maxX + 1) * kTile + margin), ny1 = std::min(y + h, (maxY + 1) * kTile + margin);
    x = nx0;
    y = ny0;
    w = nx1 - nx0;
    h = ny1 - ny0;
    return true;
}

bool readPng(const uint8_t* data, size_t size, PixelRows& out, int threads, Occupancy* shows) {
    out = PixelRows();
    Parsed p;
    if (!parse(data, size, p)) return false;
    Occupancy* occ = prepare(shows, p.info);
    const size_t rawSize = rawSizeOf(p.info), argbSize = size_t(p.info.w) * size_t(p.info.h) * 4;
    if (p.banded) {
        PixelRows rows(p.info.w, p.info.h);
        if (rows.empty() || !decodeBands(p.z, p.bands, p.info, rows.data(), size_t(rows.pitch()), threads, occ))
            return finish(false, shows);
        out = std::move(rows);
        return true;
    }
    // The inflated rows go at the end of the pixel buffer and are converted
    // front to back: a row's ARGB words never reach the filtered rows still to come.
    PixelRows rows(p.info.w, p.info.h, rawSize > argbSize ? rawSize - argbSize : 0);
    if (rows.empty()) return false;
    uint8_t* raw = rows.data() + rows.capacity() - rawSize;
    if (!decodeWhole(p.z, p.zSize, p.info, raw, rawSize, rows.data(), size_t(rows.pitch()), occ))
        return finish(false, shows);
    out = std::move(rows);
    return true;
}

bool readPngInto(const uint8_t* data, size_t size, uint8_t* dst, size_t pitch, int threads, Occupancy* shows) {
    Parsed p;
    if (!parse(data, size, p) || pitch < size_t(p.info.w) * 4) return false;
    Occupancy* occ = prepare(shows, p.info);
    if (p.banded) return finish(decodeBands(p.z, p.bands, p.info, dst, pitch, threads, occ), shows);
    std::vector<uint8_t> raw(rawSizeOf(p.info));
    return finish(decodeWhole(p.z, p.zSize, p.info, raw.data(), raw.size(), dst, pitch, occ), shows);
}

}  // namespace eng::sdl
