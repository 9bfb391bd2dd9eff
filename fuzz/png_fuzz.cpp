// The PNG reader parses files from disk: any bytes must give a picture or a
// refusal, never a read or write out of bounds. What it reads must also keep
// to the size its header announced, read in bands or whole, into its own
// rows or into rows held elsewhere.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/backend/sdl/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::sdl::PngInfo info;
    if (!eng::sdl::readPngInfo(data, size, info)) return 0;
    // Bands are shared by two threads, and where the picture shows is marked.
    eng::sdl::PixelRows rows;
    eng::sdl::Occupancy shows;
    const bool read = eng::sdl::readPng(data, size, rows, 2, &shows);
    // Into rows held elsewhere, on one thread: the same answer and the same pixels.
    std::vector<uint8_t> held;
    const size_t pitch = size_t(info.w) * 4;
    const bool small = size_t(info.w) * size_t(info.h) <= (size_t(1) << 20);
    if (small) held.assign(pitch * size_t(info.h), 0);
    const bool readInto = small && eng::sdl::readPngInto(data, size, held.data(), pitch);
    if (!read) {
        if (!rows.empty() || !shows.empty()) std::abort();  // a refusal leaves nothing behind
        if (readInto) std::abort();
        return 0;
    }
    if (!info.plain || rows.w() != info.w || rows.h() != info.h) std::abort();
    if (small && (!readInto || std::memcmp(held.data(), rows.data(), held.size()) != 0)) std::abort();
    if (!shows.empty() && shows.tiles.size() != size_t(shows.cols) * size_t(shows.rows)) std::abort();
    int x = 0, y = 0, w = info.w, h = info.h;
    if (shows.trim(x, y, w, h, 2) && (x < 0 || y < 0 || x + w > info.w || y + h > info.h)) std::abort();
    // Every byte of every row is there to be read.
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < size_t(rows.pitch()) * size_t(rows.h()); ++i) sum = sum + rows.data()[i];
    return 0;
}
