// The PNG reader parses files from disk: any bytes must give a picture or a
// refusal, never a read or write out of bounds. What it reads must also keep
// to the size its header announced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/backend/sdl/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::sdl::PngInfo info;
    if (!eng::sdl::readPngInfo(data, size, info)) return 0;
    eng::sdl::PixelRows rows;
    if (!eng::sdl::readPng(data, size, rows)) {
        if (!rows.empty()) std::abort();  // a refusal leaves nothing behind
        return 0;
    }
    if (!info.plain || rows.w() != info.w || rows.h() != info.h) std::abort();
    // Every byte of every row is there to be read.
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < size_t(rows.pitch()) * size_t(rows.h()); ++i) sum = sum + rows.data()[i];
    return 0;
}
