#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/backend/sdl/movie.h"
#include "tests/engine/sdl_test_support.h"

namespace {

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string box(const char* type, const std::string& payload) { return be32(uint32_t(8 + payload.size())) + type + payload; }

// A movie header of version 0 (32-bit times) or 1 (64-bit times).
std::string mvhd(int version, uint32_t timescale, uint32_t duration) {
    std::string p = std::string(1, char(version)) + std::string(3, '\0');
    if (version == 0) return box("mvhd", p + be32(0) + be32(0) + be32(timescale) + be32(duration) + std::string(80, '\0'));
    return box("mvhd", p + std::string(16, '\0') + be32(timescale) + be32(0) + be32(duration) + std::string(80, '\0'));
}

TEST(SdlMovieTest, LengthComesFromTheMovieHeader) {
    sdltest::TempDir dir;
    struct Case {
        std::string bytes;
        uint32_t ms;
    };
    std::string ftyp = box("ftyp", "qt  " + be32(0));
    Case cases[] = {
        {ftyp + box("mdat", std::string(100, 'x')) + box("moov", mvhd(0, 600, 1800)), 3000},
        {ftyp + box("moov", box("trak", "") + mvhd(1, 1000, 4250)), 4250},
        {ftyp + box("moov", box("trak", "")), 0},                 // no header
        {ftyp + be32(0xFFFFFF) + "moov" + mvhd(0, 600, 600), 0},  // a box longer than the file
        {"not a movie at all", 0},
        {ftyp + box("moov", mvhd(0, 0, 600)), 0},  // no time scale
    };
    int i = 0;
    for (const Case& c : cases) {
        auto file = dir.path / ("m" + std::to_string(i++) + ".mov");
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_EQ(eng::sdl::movieDurationMs(file.string()), c.ms) << i;
    }
    EXPECT_EQ(eng::sdl::movieDurationMs((dir.path / "none.mov").string()), 0u);
}

}  // namespace
