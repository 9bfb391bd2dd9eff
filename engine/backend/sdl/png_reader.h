// PNG pictures of the plain kind the asset tool writes (8 bits a channel,
// RGB or RGBA, not interlaced, no palette or colour key) read straight into
// 32-bit texture rows, on any thread. Anything else is left to SDL_image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng::sdl {

struct PngInfo {
    int w = 0, h = 0;
    bool alpha = false;  // has an alpha channel, a palette or a colour key
    bool plain = false;  // readPng can take it
};

// The size and kind, from the chunks before the pixel data; false when the
// bytes are no PNG.
bool readPngInfo(const uint8_t* data, size_t size, PngInfo& out);

// 4 bytes a pixel, w * 4 bytes a row, in SDL's ARGB8888 layout (RGB888 for
// pictures without alpha, whose unused byte is 0xff).
class PixelRows {
public:
    PixelRows() = default;
    // `extra` bytes of room past the last row.
    PixelRows(int w, int h, size_t extra = 0);
    ~PixelRows();
    PixelRows(PixelRows&& o) noexcept { *this = std::move(o); }
    PixelRows& operator=(PixelRows&& o) noexcept;
    PixelRows(const PixelRows&) = delete;
    PixelRows& operator=(const PixelRows&) = delete;

    int w() const { return w_; }
    int h() const { return h_; }
    int pitch() const { return w_ * 4; }
    uint8_t* data() const { return data_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return data_ == nullptr; }

private:
    void release();
    int w_ = 0, h_ = 0;
    size_t capacity_ = 0;
    uint8_t* data_ = nullptr;
    size_t mapped_ = 0;  // non-zero: data_ lies in a mapping of this many bytes
    uint8_t* map_ = nullptr;
};

// Which tiles of a picture hold a pixel that is not fully transparent, so
// that drawing can leave out the rest of a frame: a node's frame is four
// fifths clear, and filling it whole is most of the work of a frame.
struct Occupancy {
    static constexpr int kTile = 16;
    int cols = 0, rows = 0;
    std::vector<uint8_t> tiles;  // cols * rows, row by row; non-zero where something shows
    bool empty() const { return tiles.empty(); }
    // Shrinks the rect x, y, w, h (pixels) to the part that may show, grown
    // by `margin` pixels for filtering and kept inside the rect. False when
    // nothing in it shows.
    bool trim(int& x, int& y, int& w, int& h, int margin) const;
};

// Decodes a plain PNG; false (and `out` empty) when it is damaged or not
// plain. A picture whose pixel data comes in bands (the asset tool's
// "zbND" chunk: rows per band, then where each band after the first starts
// in the zlib stream, each band beginning at a full flush with a row that
// does not look above it) is decoded a band at a time, on up to `threads`
// threads, without holding its whole inflated data.
// `shows`, when given, gets the tiles of a picture with alpha (it stays empty for one without).
bool readPng(const uint8_t* data, size_t size, PixelRows& out, int threads = 1, Occupancy* shows = nullptr);
// The same into rows the caller holds (a texture's pixels), `pitch` bytes
// apart. On failure the rows may be partly written.
bool readPngInto(const uint8_t* data, size_t size, uint8_t* dst, size_t pitch, int threads = 1,
                 Occupancy* shows = nullptr);

}  // namespace eng::sdl
