/*
 * Tests the PNG reader and the drawing built on it. The upper half builds PNG files byte by byte
 * with chosen colour type, filters and band table, and compares what the reader makes of them with
 * SDL_image's result for the same bytes. The lower half writes such files into a temporary asset
 * folder, draws scenes with them and checks the pixels, draw calls or cached textures. A picture
 * the reader refuses is not an error in itself, since SDL_image is there to read it.
 */
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/backend/sdl/png_reader.h"
#include "engine/backend/sdl/scene_renderer.h"
#include "engine/backend/sdl/screenshot.h"
#include "engine/engine.h"
#include "engine/system/paths.h"
#include "tests/engine/sdl_test_support.h"

namespace {
using eng::sdl::PixelRows;
using eng::sdl::PngInfo;
using eng::sdl::readPng;
using eng::sdl::readPngInfo;
using eng::sdl::readPngInto;

constexpr int kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6;  // PNG colour types
constexpr int kCycle = -1;  // each row its own filter, all five in turn

// The tests fill this by position, as in {kRgb, 8, 0, false, true}, so the order of the fields
// must not change.
struct PngLayout {
    int type = kRgb;
    int depth = 8;
    int filter = 0;
    bool interlaced = false;
    bool colourKey = false;
    // Not owned: it must point to at least one value for each byte of a pixel (three for 8-bit
    // RGB, four for RGBA) and stay alive during the pngBytes call.
    const uint8_t* fill = nullptr;  // one colour everywhere instead of varied samples
};

// Flat on the left (ties for the Paeth predictor), varied on the right.
uint8_t sample(int x, int y, int c) {
    // The cast keeps the low 8 bits. At x 2, y 8, c 1 the flat part gives 100 + 20 + 2 = 122; at x
    // 10, y 3, c 1 the varied part gives 698, stored as 186.
    return static_cast<uint8_t>(x < 9 ? 100 + 20 * c + (y / 4) : x * 37 + y * 91 + c * 53 + (x * y) % 7);
}

// PNG numbers have the most significant byte first: 0x01020304 is written as 1, 2, 3, 4.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the body only, while the CRC covers type and body. That is why the start is
// noted after the length is written and 4 is added to the checksummed size.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    put32(out, static_cast<uint32_t>(body.size()));
    size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, libdeflate_crc32(0, out.data() + from, body.size() + 4));
}

// The order of the tests settles ties as PNG lays down: left, then above, then upper left. With a
// 100, b 100, c 90 the estimate is 110; left and above are both 10 away, so left wins.
int paethOf(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A w x h PNG of varied samples with the rows filtered as `s` says; the pixel
// data comes in small pieces, as large files have it. Interlaced ones carry
// plain rows: they are only ever told apart by their header.
std::vector<uint8_t> pngBytes(int w, int h, const PngLayout& s) {
    int channels = s.type == kRgb ? 3 : s.type == kRgba ? 4 : s.type == kGreyAlpha ? 2 : 1;
    // Counts whole bytes per pixel, so the depth must be 8 or 16; 16-bit RGB gives 3 * 16 / 8 = 6.
    size_t bpp = static_cast<size_t>(channels * s.depth / 8), stride = static_cast<size_t>(w) * bpp;
    std::vector<uint8_t> raw, above(stride, 0), row(stride);
    for (int y = 0; y < h; ++y) {
        for (size_t i = 0; i < stride; ++i) {
            int c = static_cast<int>(i % bpp);
            row[i] = s.fill ? s.fill[c] : sample(static_cast<int>(i / bpp), y, c);
        }
        // In the cycle, rows 0 to 4 use filters 0 to 4 and row 5 starts again.
        int f = s.filter == kCycle ? y % 5 : s.filter;
        raw.push_back(static_cast<uint8_t>(f));
        for (size_t i = 0; i < stride; ++i) {
            // Predictions use the unfiltered neighbours, as a decoder will have restored them by
            // then. Those beyond the left edge or above the first row count as 0.
            int a = i >= bpp ? row[i - bpp] : 0, b = above[i], c = i >= bpp ? above[i - bpp] : 0;
            int predicted = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? paethOf(a, b, c) : 0;
            // Differences wrap at 256: 10 predicted as 250 is stored as 16, and the reader's 16 +
            // 250 wraps back to 10.
            raw.push_back(static_cast<uint8_t>(row[i] - predicted));
        }
        above = row;
    }
    libdeflate_compressor* z = libdeflate_alloc_compressor(6);
    // The buffer is first sized for the worst case, so the compressor cannot run out of room, then
    // cut to the size it returns.
    std::vector<uint8_t> packed(libdeflate_zlib_compress_bound(z, raw.size()));
    packed.resize(libdeflate_zlib_compress(z, raw.data(), raw.size(), packed.data(), packed.size()));
    libdeflate_free_compressor(z);

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, header;
    put32(header, static_cast<uint32_t>(w));
    put32(header, static_cast<uint32_t>(h));
    // After depth and colour type come compression method 0, filter method 0 and the interlace
    // flag as 0 or 1, making the 13 bytes the header must have.
    header.insert(header.end(), {static_cast<uint8_t>(s.depth), static_cast<uint8_t>(s.type), 0, 0, s.interlaced});
    chunk(out, "IHDR", header);
    if (s.type == kPalette) {
        std::vector<uint8_t> palette;
        for (int i = 0; i < 256 * 3; ++i) palette.push_back(sample(i, 0, 0));
        chunk(out, "PLTE", palette);
    }
    // Transparency has to stand after the palette and before the first pixel data. For RGB the six
    // bytes are one colour: the 16-bit value 3 for each of red, green and blue.
    if (s.colourKey)
        chunk(out, "tRNS", s.type == kPalette ? std::vector<uint8_t>{0} : std::vector<uint8_t>{0, 3, 0, 3, 0, 3});
    // 250 packed bytes would become chunks of 100, 100 and 50. They form one zlib stream, so a
    // reader has to join them across chunk borders.
    for (size_t at = 0; at < packed.size(); at += 100)
        chunk(out, "IDAT",
              std::vector<uint8_t>(packed.begin() + at, packed.begin() + std::min(packed.size(), at + 100)));
    chunk(out, "IEND", {});
    return out;
}

// An RGBA picture as the asset tool writes big ones: no filter except
// `filters` row by row, a full flush every `bandRows` rows and the band
// table after the header. `table` replaces the true table when given.
std::vector<uint8_t> bandedPng(int w, int h, int bandRows, const std::vector<uint8_t>& filters = {},
                               const std::vector<uint32_t>* table = nullptr) {
    const size_t stride = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> above(stride, 0), row(stride), line;
    // A zeroed stream makes zlib use its own allocation functions.
    z_stream z{};
    deflateInit(&z, 6);
    // The bound does not count the flushes, which add a few bytes each. As there is at most one
    // flush a row, 64 spare bytes a row leave ample room.
    std::vector<uint8_t> packed(deflateBound(&z, (stride + 1) * h) + 64 * h);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    std::vector<uint32_t> starts;
    for (int y = 0; y < h; ++y) {
        // Each band after the first gets the offset in the zlib stream where it begins, which is
        // all that had been written once the previous band was flushed. Forty rows in bands of 16
        // give two offsets, for rows 16 and 32.
        if (y > 0 && y % bandRows == 0) starts.push_back(static_cast<uint32_t>(z.total_out));
        for (size_t i = 0; i < stride; ++i) row[i] = sample(static_cast<int>(i / 4), y, static_cast<int>(i % 4));
        // Only filter 0 and filter 2, the difference from the row above, are really applied.
        // Another number would stand in front of unfiltered bytes.
        const int f = y < static_cast<int>(filters.size()) ? filters[y] : 0;
        line.assign(1, static_cast<uint8_t>(f));
        for (size_t i = 0; i < stride; ++i) line.push_back(static_cast<uint8_t>(row[i] - (f == 2 ? above[i] : 0)));
        z.next_in = line.data();
        z.avail_in = static_cast<uInt>(line.size());
        // A full flush ends on a byte border and forgets earlier data, so the next band can be
        // inflated without the ones before it. The last row finishes the stream even where it also
        // completes a band.
        deflate(&z, y + 1 == h ? Z_FINISH : (y + 1) % bandRows == 0 ? Z_FULL_FLUSH : Z_NO_FLUSH);
        above = row;
    }
    packed.resize(z.total_out);
    deflateEnd(&z);
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, header, bands;
    put32(header, static_cast<uint32_t>(w));
    put32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, kRgba, 0, 0, 0});
    chunk(out, "IHDR", header);
    put32(bands, static_cast<uint32_t>(bandRows));
    for (uint32_t at : table ? *table : starts) put32(bands, at);
    // The small first letter marks the chunk as optional in PNG, so SDL_image passes over it and
    // can still supply the expected pixels.
    chunk(out, "zbND", bands);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

// An RGBA picture, clear but for an opaque blue square of `side` pixels at `x, y`.
std::vector<uint8_t> squarePng(int w, int h, int x, int y, int side) {
    std::vector<uint8_t> raw;
    for (int r = 0; r < h; ++r) {
        raw.push_back(0);
        for (int c = 0; c < w; ++c) {
            const bool in = c >= x && c < x + side && r >= y && r < y + side;
            raw.insert(raw.end(), {0, 0, static_cast<uint8_t>(in ? 230 : 0), static_cast<uint8_t>(in ? 255 : 0)});
        }
    }
    std::vector<uint8_t> packed(compressBound(raw.size()));
    // Goes in as the room available and comes back as the bytes used, to which the buffer is then
    // cut.
    uLongf n = packed.size();
    compress2(packed.data(), &n, raw.data(), raw.size(), 6);
    packed.resize(n);
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, header;
    put32(header, static_cast<uint32_t>(w));
    put32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, kRgba, 0, 0, 0});
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

// What SDL_image makes of the same bytes, as 32-bit ARGB words (alpha 255 when it has none).
std::vector<uint32_t> viaSdlImage(const std::vector<uint8_t>& bytes, int& w, int& h) {
    // The stream reads straight from the caller's bytes without a copy, and the 1 has SDL_image
    // close it even when loading fails. On failure the result is empty and w and h are left as
    // they were.
    SDL_Surface* raw = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!raw) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    w = s->w;
    h = s->h;
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y) {
        // Rows are found by pitch, since a converted surface may have padding at their ends.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        px.insert(px.end(), row, row + w);
    }
    SDL_FreeSurface(s);
    return px;
}

// Copies a whole pitch for each row into a space of w words, so it counts on PixelRows keeping its
// rows unpadded, with a pitch of w * 4.
std::vector<uint32_t> words(const PixelRows& rows) {
    std::vector<uint32_t> px(static_cast<size_t>(rows.w()) * static_cast<size_t>(rows.h()));
    for (int y = 0; y < rows.h(); ++y)
        std::memcpy(&px[static_cast<size_t>(y * rows.w())], rows.data() + static_cast<size_t>(y) * rows.pitch(),
                    static_cast<size_t>(rows.pitch()));
    return px;
}

TEST(PngReader, PlainPicturesComeOutAsSdlImageReadsThem) {
    for (int type : {kRgb, kRgba})
        for (int filter : {0, 1, 2, 3, 4, kCycle}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " filter " << filter);
            // Eleven rows run through the five filters twice, and 37 columns cover both the flat
            // and the varied part of the samples.
            auto bytes = pngBytes(37, 11, {type, 8, filter});
            PngInfo info;
            ASSERT_TRUE(readPngInfo(bytes.data(), bytes.size(), info));
            EXPECT_EQ(info.w, 37);
            EXPECT_EQ(info.h, 11);
            EXPECT_TRUE(info.plain);
            EXPECT_EQ(info.alpha, type == kRgba);
            PixelRows rows;
            ASSERT_TRUE(readPng(bytes.data(), bytes.size(), rows));
            int w = 0, h = 0;
            EXPECT_EQ(words(rows), viaSdlImage(bytes, w, h));
        }
}

TEST(PngReader, BandedPicturesReadTheSameOnAnyNumberOfThreads) {
    // Over 150 rows these give 150 bands of one row, 22 bands with 3 rows in the last, and 3 bands
    // with 22 rows in the last, so uneven endings and more bands than threads are both covered.
    for (int rowsPerBand : {1, 7, 64})
        for (int threads : {1, 4}) {
            SCOPED_TRACE(testing::Message() << rowsPerBand << " rows a band, " << threads << " threads");
            auto bytes = bandedPng(41, 150, rowsPerBand);
            int w = 0, h = 0;
            const auto expected = viaSdlImage(bytes, w, h);
            PixelRows rows;
            ASSERT_TRUE(readPng(bytes.data(), bytes.size(), rows, threads));
            EXPECT_EQ(words(rows), expected);
            // Straight into rows with room to spare at their ends, as a texture's may have.
            const size_t pitch = 41 * 4 + 12;
            // The rows are 176 bytes apart but hold only 164 bytes of pixels. The filler value
            // makes a row that was skipped or put in the wrong place stand out.
            std::vector<uint8_t> held(pitch * 150, 0xee);
            ASSERT_TRUE(readPngInto(bytes.data(), bytes.size(), held.data(), pitch, threads));
            for (int y = 0; y < 150; ++y)
                ASSERT_EQ(std::memcmp(held.data() + y * pitch, &expected[static_cast<size_t>(y) * 41], 41 * 4), 0)
                    << "row " << y;
        }
}

TEST(PngReader, ABandTableThatCannotBeTrustedIsNotFollowed) {
    // The whole stream is still a good PNG: wrong tables are ignored or the
    // picture is refused (and then read by SDL_image), never misread.
    const std::vector<uint32_t> backwards{9000, 20}, pastTheEnd{20, 1u << 30}, tooFew{20}, offFlush{101, 302};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool read;
    };
    // A 40-row picture in bands of 16 needs two rising offsets inside the stream. Tables that
    // break this are ignored and the picture is read whole. Offsets 101 and 302 look plausible and
    // fail only when decoding starts there. In the last case each row refers to the one above,
    // which at the start of a band belongs to another band.
    const std::vector<Case> cases = {
        {"offsets going back", bandedPng(30, 40, 16, {}, &backwards), true},
        {"offsets past the end", bandedPng(30, 40, 16, {}, &pastTheEnd), true},
        {"too few offsets", bandedPng(30, 40, 16, {}, &tooFew), true},
        {"offsets off the flush points", bandedPng(30, 40, 16, {}, &offFlush), false},
        {"a band starting with a row that looks above", bandedPng(30, 40, 16, std::vector<uint8_t>(40, 2)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        const auto expected = viaSdlImage(c.bytes, w, h);
        // Makes sure that SDL_image did read the picture, since its failure would give an empty
        // list.
        ASSERT_EQ(expected.size(), 30u * 40u);
        PixelRows rows;
        EXPECT_EQ(readPng(c.bytes.data(), c.bytes.size(), rows, 4), c.read);
        if (c.read) {
            EXPECT_EQ(words(rows), expected);
        }
        // A refused picture must leave no half-filled rows behind.
        EXPECT_EQ(rows.empty(), !c.read);
    }
}

TEST(PngReader, TheTilesSayWhereAPictureShows) {
    using eng::sdl::Occupancy;
    auto bytes = squarePng(40, 30, 20, 5, 1);  // one pixel, in the second tile of the first row
    PixelRows rows;
    Occupancy shows;
    // The map has tiles of 16 pixels: 40 x 30 needs 3 columns and 2 rows, counting the partial
    // ones. The pixel at 20, 5 falls in the tile that spans x 16 to 31 and y 0 to 15.
    ASSERT_TRUE(readPng(bytes.data(), bytes.size(), rows, 1, &shows));
    EXPECT_EQ(shows.cols, 3);
    EXPECT_EQ(shows.rows, 2);
    struct Case {
        const char* what;
        SDL_Rect in;
        int margin;
        bool shows;
        SDL_Rect out;
    };
    // The second case widens the tile by 2 on each side, to x 14 to 33 and y -2 to 17, and cuts
    // the top at 0, leaving a height of 18. The last begins at y 16: the margin would reach it,
    // but a tile outside the asked part does not make that part count as showing.
    const Case cases[] = {
        {"the whole picture", {0, 0, 40, 30}, 0, true, {16, 0, 16, 16}},
        {"with a margin, kept inside", {0, 0, 40, 30}, 2, true, {14, 0, 20, 18}},
        {"a part around it", {18, 2, 6, 6}, 2, true, {18, 2, 6, 6}},
        {"a part without it", {0, 16, 40, 14}, 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // trim() narrows the rectangle through its arguments, so it works on a copy. What it
        // leaves there when nothing shows is not checked.
        SDL_Rect r = c.in;
        EXPECT_EQ(shows.trim(r.x, r.y, r.w, r.h, c.margin), c.shows);
        if (c.shows) {
            EXPECT_EQ(std::vector<int>({r.x, r.y, r.w, r.h}), std::vector<int>({c.out.x, c.out.y, c.out.w, c.out.h}));
        }
    }
    // A picture without alpha shows everywhere: nothing is known, nothing left out.
    auto opaque = pngBytes(40, 30, {kRgb, 8});
    // The same map is passed again, so this also shows that reading an opaque picture clears what
    // the earlier one left in it.
    ASSERT_TRUE(readPng(opaque.data(), opaque.size(), rows, 1, &shows));
    EXPECT_TRUE(shows.empty());
    int x = 3, y = 4, w = 5, h = 6;
    EXPECT_TRUE(shows.trim(x, y, w, h, 2));
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({3, 4, 5, 6}));
}

TEST(PngReader, OtherKindsAreLeftToSdlImage) {
    struct Case {
        const char* name;
        PngLayout layout;
        bool alpha;
    };
    // The header still has to yield size and alpha for these. A palette counts as having alpha
    // even without a transparency chunk, and so does RGB with a colour key.
    const Case cases[] = {
        {"palette", {kPalette, 8}, true},          {"grey", {kGrey, 8}, false},
        {"grey and alpha", {kGreyAlpha, 8}, true}, {"16 bits", {kRgb, 16}, false},
        {"interlaced", {kRgb, 8, 0, true}, false}, {"colour key", {kRgb, 8, 0, false, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = pngBytes(9, 6, c.layout);
        PngInfo info;
        ASSERT_TRUE(readPngInfo(bytes.data(), bytes.size(), info));
        EXPECT_EQ(info.w, 9);
        EXPECT_FALSE(info.plain);
        EXPECT_EQ(info.alpha, c.alpha);
        PixelRows rows;
        EXPECT_FALSE(readPng(bytes.data(), bytes.size(), rows));
        EXPECT_TRUE(rows.empty());
    }
}

TEST(PngReader, DamagedBytesAreRefusedNotRead) {
    auto good = pngBytes(23, 17, {kRgba, 8, kCycle});
    PixelRows rows;
    // Every cut short of the end marker, and a flipped byte anywhere past the header.
    for (size_t n = 0; n + 12 < good.size(); n += 7) {
        // Cuts within the last 12 bytes are left out because those are the end marker itself: 4
        // bytes each for length, type and CRC. The first round, with n at 0, covers empty input.
        EXPECT_FALSE(readPng(good.data(), n, rows)) << "cut at " << n;
        EXPECT_TRUE(rows.empty());
    }
    // Byte 33 is the first after the header: 8 bytes of signature and 25 for the header chunk (4 +
    // 4 + 13 + 4).
    for (size_t at = 33; at < good.size(); at += 5) {
        auto bad = good;
        bad[at] ^= 0x5a;
        readPng(bad.data(), bad.size(), rows);  // a CRC catches most; none may crash
    }
    PngInfo info;
    const uint8_t junk[64] = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(readPngInfo(junk, sizeof junk, info));
    auto huge = good;
    // Byte 16 is the top byte of the width, after the 8-byte signature, the length and the type.
    // The width of 23 becomes 0x7f000017, over two thousand million.
    huge[16] = 0x7f;  // width far past any texture
    EXPECT_FALSE(readPngInfo(huge.data(), huge.size(), info));
}

// Content and output are both 100 x 100, so scene units are pixels and expected positions can be
// worked out by hand. The temporary directory serves as the resource directory, which is why
// pictures are named "assets/...".
class PngDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::useDummyDrivers();
        eng::resetEngine();
        eng::setResourceDir(dir.path);
        eng::display().configure({100, 100, eng::ScaleMode::Letterbox, {}}, 100, 100);
    }
    void TearDown() override { eng::resetEngine(); }
    // Does not create the assets folder, which has to be there already. The stream is a temporary
    // that closes with the statement, so the file is complete before anything draws it.
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir.path / "assets" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Renders the scene as it stands now. Each call writes over the same shot.png, so a test can
    // change the scene and take another.
    sdltest::Picture take() {
        std::string shot = (dir.path / "shot.png").string();
        EXPECT_TRUE(eng::sdl::renderScreenshot(shot));
        return sdltest::Picture(shot);
    }
    sdltest::TempDir dir;
};

// A picture without alpha is copied as it is at full alpha and blended when faded.
TEST_F(PngDrawTest, OpaquePictureCopiesAtFullAlphaAndBlendsWhenFaded) {
    const uint8_t amber[3] = {200, 120, 30};
    write("amber.png", pngBytes(8, 8, {kRgb, 8, 0, false, false, amber}));
    auto& under = eng::scene().newRect(nullptr, 50, 50, 100, 100);
    under.fill = {1, 0, 0, 1};
    auto& full = eng::scene().newImageRect(nullptr, "assets/amber.png", 30, 30);
    full.x = 25;
    full.y = 50;
    auto& faded = eng::scene().newImageRect(nullptr, "assets/amber.png", 30, 30);
    faded.x = 75;
    faded.y = 50;
    faded.alpha = 0.5f;
    sdltest::Picture p = take();
    // No tolerance here: at full alpha the colour must arrive unchanged.
    EXPECT_TRUE(sdltest::near(p.at(25, 50), {200, 120, 30, 255}, 0));
    // Half amber and half red make (200 + 255) / 2 = 227, 120 / 2 = 60 and 30 / 2 = 15; the
    // tolerance of 3 allows for rounding in the blend.
    EXPECT_TRUE(sdltest::near(p.at(75, 50), {227, 60, 15, 255}, 3));  // half over the red
    EXPECT_TRUE(sdltest::near(p.at(50, 10), {255, 0, 0, 255}, 0));
}

// Only the part of a picture that shows is drawn; it lands where the whole
// picture would have put it, plain, scaled and turned.
TEST_F(PngDrawTest, APictureDrawsOnlyWhereItShowsAndInItsPlace) {
    write("corner.png", squarePng(48, 48, 32, 8, 8));  // a blue square up right, the rest clear
    auto& under = eng::scene().newRect(nullptr, 50, 50, 100, 100);
    under.fill = {1, 1, 1, 1};
    auto& plain = eng::scene().newImageRect(nullptr, "assets/corner.png", 48, 48);  // top left at 6, 6
    plain.x = plain.y = 30;
    auto& turned = eng::scene().newImageRect(nullptr, "assets/corner.png", 48, 48);
    turned.x = turned.y = 70;
    turned.rotation = 90;  // the square's centre, 12 right and 12 up of the middle, goes 12 right and 12 down
    sdltest::Picture p = take();
    const SDL_Color blue{0, 0, 230, 255}, white{255, 255, 255, 255};
    // The square sits at 32 to 39, 8 to 15 in the picture. Moved by 6 it covers 38 to 45, 14 to 21
    // on screen.
    EXPECT_TRUE(sdltest::near(p.at(41, 17), blue, 0));
    // The first four points lie just outside the square's left, right, top and bottom sides, so a
    // shift or stretch of a few pixels shows. The other two lie in the clear part of the picture.
    for (auto [x, y] : {std::pair{36, 17}, {47, 17}, {41, 12}, {41, 23}, {30, 30}, {10, 40}})
        EXPECT_TRUE(sdltest::near(p.at(x, y), white, 0)) << x << ", " << y;
    EXPECT_TRUE(sdltest::near(p.at(82, 82), blue, 0));
    // This is where the square would be if the picture had not been turned.
    EXPECT_TRUE(sdltest::near(p.at(82, 58), white, 0));

    plain.xScale = plain.yScale = 2;  // top left at -18, -18: the square at 46..61, -2..13
    p = take();
    EXPECT_TRUE(sdltest::near(p.at(53, 6), blue, 0));
    for (auto [x, y] : {std::pair{43, 6}, {64, 6}, {53, 16}})
        EXPECT_TRUE(sdltest::near(p.at(x, y), white, 0)) << x << ", " << y;
}

// What lies wholly outside the content area (a node scrolled away) costs no
// draw call, turned or not; what reaches into it by a pixel is drawn.
TEST_F(PngDrawTest, PicturesOutsideTheContentAreaAreNotDrawnAtAll) {
    // The square fills the picture, so no part of it is clear and only the position decides
    // whether it is drawn.
    write("corner.png", squarePng(48, 48, 0, 0, 48));
    struct Place {
        float x, y, rotation;
        bool drawn;
    };
    // Half the picture is 24 units, so at x -23 its right edge reaches 1, while at -30 it ends at
    // -6. Turned by 45 degrees it reaches 24 * 1.414 = 33.9 from its centre: from -40 that falls
    // short of the area, from -20 it reaches about 14.
    const Place places[] = {{50, 50, 0, true},  {-30, 50, 0, false},  {50, 140, 0, false},
                            {-23, 50, 0, true}, {-40, 50, 45, false}, {-20, 50, 45, true}};
    for (const Place& at : places) {
        auto& img = eng::scene().newImageRect(nullptr, "assets/corner.png", 48, 48);
        img.x = at.x;
        img.y = at.y;
        img.rotation = at.rotation;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    std::vector<eng::sdl::DrawCall> calls;
    {
        // The inner block destroys the scene renderer before the SDL renderer it draws with.
        eng::sdl::SceneRenderer scene(r);
        // The painter writes through this pointer, so recording is switched off again before the
        // calls are looked at.
        scene.painter().record(&calls);
        scene.drawFrame({});
        scene.painter().record(nullptr);
    }
    size_t copies = 0;
    // Each picture drawn should make one copy call; three of the six places expect one.
    for (const auto& c : calls) copies += c.op == eng::sdl::DrawCall::Op::Copy;
    size_t expected = 0;
    for (const Place& at : places) expected += at.drawn;
    EXPECT_EQ(copies, expected);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

// The software renderer draws a part it has drawn at the same size for a few
// frames from a copy scaled once: the frames come out the same to the last bit.
TEST_F(PngDrawTest, APartDrawnAgainAtItsSizeLooksTheSame) {
    write("corner.png", squarePng(48, 48, 10, 6, 20));
    write("amber.png", pngBytes(16, 16, {kRgb, 8}));
    auto& bg = eng::scene().newImageRect(nullptr, "assets/amber.png", 100, 100);
    bg.x = bg.y = 50;
    auto& a = eng::scene().newImageRect(nullptr, "assets/corner.png", 37, 41);  // scaled, not turned
    // Broken positions, a changed size and partial alpha make rounding differences between the
    // direct and the cached way of drawing likely to show.
    a.x = 31.3f;
    a.y = 40.6f;
    a.alpha = 0.7f;
    auto& b = eng::scene().newImageRect(nullptr, "assets/corner.png", 37, 41);
    b.x = 70;
    b.y = 60;
    b.rotation = 30;  // turned: drawn as before
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    // The flush carries queued drawing into the surface before it is read. The whole surface is
    // copied out, so later frames are compared byte for byte.
    auto frame = [&](eng::sdl::SceneRenderer& scene) {
        scene.drawFrame({});
        SDL_RenderFlush(r);
        const auto* p = static_cast<const uint8_t*>(target->pixels);
        return std::vector<uint8_t>(p, p + target->pitch * target->h);
    };
    {
        eng::sdl::SceneRenderer scene(r);
        const auto first = frame(scene);
        // Twelve frames in all, so the comparison takes in frames before and after the renderer
        // turns to its scaled copy.
        for (int i = 0; i < 11; ++i) EXPECT_EQ(frame(scene), first) << "frame " << i + 2;
        size_t copies = 0;
        // Both pictures use the same file and so share this texture. It belongs to the scene
        // renderer, so it must be looked at before that goes.
        const eng::sdl::Texture* t = scene.textures().find("assets/corner.png");
        ASSERT_NE(t, nullptr);
        for (const auto& part : t->resized) copies += part.tex != nullptr;
        EXPECT_EQ(copies, 1u);  // the plain one; the turned one is scaled as it turns
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

TEST_F(PngDrawTest, DamagedFileDrawsThePlaceholder) {
    auto bytes = pngBytes(16, 16, {kRgb, 8});
    // Half the file keeps a good header but loses pixel data and end marker, so loading fails at
    // the decoding and not for want of a file.
    bytes.resize(bytes.size() / 2);
    write("cut.png", bytes);
    auto& img = eng::scene().newImageRect(nullptr, "assets/cut.png", 40, 40);
    img.x = 50;
    img.y = 50;
    sdltest::Picture p = take();
    int magenta = 0;
    // The picture covers 30 to 69 both ways. The loop stays 2 pixels inside and sees 36 * 36 =
    // 1296 points, of which over 300 must be magenta, so the placeholder need not be one solid
    // colour.
    for (int y = 32; y < 68; ++y)
        for (int x = 32; x < 68; ++x) magenta += sdltest::near(p.at(x, y), {255, 0, 255, 255});
    EXPECT_GT(magenta, 300);
}

}  // namespace

namespace {

// Pictures hidden in the first frame are decoded in the background and drawn
// as soon as they show, whether the background has finished or not.
TEST_F(PngDrawTest, HiddenPicturesComeFromTheBackgroundWhenShown) {
    const uint8_t red[3] = {220, 20, 20}, blue[4] = {20, 40, 230, 255};
    write("red.png", pngBytes(8, 8, {kRgb, 8, 0, false, false, red}));
    write("blue.png", pngBytes(8, 8, {kRgba, 8, 0, false, false, blue}));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    auto pixel = [&](int x, int y) {
        const auto* p = static_cast<const uint8_t*>(target->pixels) + y * target->pitch + x * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    };
    // The first round shows the pictures while the background may still be at work; the second
    // gives it 100 ms first. Both must end in the same pixels.
    for (bool waitFirst : {false, true}) {
        SCOPED_TRACE(waitFirst ? "the background is done first" : "wanted at once");
        // Clears the scene for this round, after which the display has to be configured again. The
        // resource directory is not set anew, so the test counts on it outlasting the reset.
        eng::resetEngine();
        eng::display().configure({100, 100, eng::ScaleMode::Letterbox, {}}, 100, 100);
        auto& shown = eng::scene().newImageRect(nullptr, "assets/red.png", 20, 20);
        shown.x = shown.y = 20;
        auto& hidden = eng::scene().newImageRect(nullptr, "assets/blue.png", 20, 20);
        hidden.x = hidden.y = 70;
        // Two ways of being hidden are covered: this picture is switched invisible, the other has
        // alpha 0.
        hidden.isVisible = false;
        auto& faded = eng::scene().newImageRect(nullptr, "assets/blue.png", 20, 20);
        faded.x = 20;
        faded.y = 70;
        faded.alpha = 0;
        {
            eng::sdl::SceneRenderer scene(r);
            scene.drawFrame({});
            SDL_RenderFlush(r);
            EXPECT_TRUE(sdltest::near(pixel(20, 20), {220, 20, 20, 255}, 0));
            EXPECT_TRUE(sdltest::near(pixel(70, 70), {0, 0, 0, 255}, 0));
            if (waitFirst) SDL_Delay(100);
            hidden.isVisible = true;
            faded.alpha = 1;
            // The very next frame must show the pictures in full. A placeholder or a gap while
            // decoding goes on would fail the checks below.
            scene.drawFrame({});
            SDL_RenderFlush(r);
            EXPECT_TRUE(sdltest::near(pixel(70, 70), {20, 40, 230, 255}, 0));
            EXPECT_TRUE(sdltest::near(pixel(20, 70), {20, 40, 230, 255}, 0));
            hidden.isVisible = false;
            // Added after the last frame of the round, so the renderer is torn down without having
            // drawn this one.
            auto& late = eng::scene().newImageRect(nullptr, "assets/red.png", 20, 20);  // decoded already
            late.x = late.y = 70;
            late.isVisible = false;
        }  // the background stops with the renderer, finished or not
    }
    // Freed only now, after the last scene renderer has gone, because both rounds draw through the
    // same SDL renderer and surface.
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

}  // namespace
