/*
 * Checks that a movie's length is read from its header and that a pretend playback lasts exactly
 * that long. Small helpers assemble movie files in memory from nested boxes, so each broken layout
 * can be tried on its own. The second test plays a real movie from the build folder in virtual
 * time, then a picture in place of a movie.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/backend/headless/harness.h"
#include "engine/backend/headless/movie_length.h"
#include "engine/native/native.h"
#include "engine/system/files.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"

using eng::headless::movieLengthMs;

namespace {

// Movie files store numbers with the high byte first.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
// The size in front includes its own 4 bytes and the 4 of the type, so an empty box says 8.
std::string box(const char* type, const std::string& payload) {
    return be32(uint32_t(8 + payload.size())) + type + payload;
}

// A movie header of version 0 (32-bit times) or 1 (64-bit times).
std::string mvhd(int version, uint32_t timescale, uint32_t duration) {
    // One version byte and three flag bytes come first in either layout.
    std::string p = std::string(1, char(version)) + std::string(3, '\0');
    if (version == 0)
        return box("mvhd", p + be32(0) + be32(0) + be32(timescale) + be32(duration) + std::string(80, '\0'));
    // In this layout the two dates take 8 bytes each, and the duration is 64 bits wide, written
    // here as a zero high half and the low half.
    return box("mvhd", p + std::string(16, '\0') + be32(timescale) + be32(0) + be32(duration) + std::string(80, '\0'));
}

TEST(HeadlessMovieLength, ComesFromTheMovieHeader) {
    const std::string ftyp = box("ftyp", "qt  " + be32(0));
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<uint32_t> ms;
    };
    // Length is duration divided by time scale: 1800 / 600 is 3 seconds, and 61 / 12 is 5083.3 ms,
    // cut to 5083. The header may come after the data or behind another box. A missing or
    // truncated header, or a time scale of 0, gives no length.
    const Case cases[] = {
        {"after the data", ftyp + box("mdat", std::string(100, 'x')) + box("moov", mvhd(0, 600, 1800)), 3000},
        {"64-bit times", ftyp + box("moov", box("trak", "") + mvhd(1, 1000, 4250)), 4250},
        {"a fraction of a tick", ftyp + box("moov", mvhd(0, 12, 61)), 5083},
        {"no header", ftyp + box("moov", box("trak", "")), std::nullopt},
        {"a box longer than the file", ftyp + be32(0xFFFFFF) + "moov" + mvhd(0, 600, 600), std::nullopt},
        {"a header cut short", ftyp + box("moov", box("mvhd", std::string(10, '\0'))), std::nullopt},
        {"not a movie at all", "not a movie at all", std::nullopt},
        {"no time scale", ftyp + box("moov", mvhd(0, 0, 600)), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(movieLengthMs(c.bytes), c.ms) << c.what;
}

// The game's movie "plays" for its own length; a file that is not one ends at once.
TEST(HeadlessMovieLength, APlaybackLastsTheMoviesLength) {
    eng::headless::Harness h;
    eng::setResourceDir(ZZ_BINARY_DIR);
    auto length = movieLengthMs(*eng::readFile(std::string(ZZ_BINARY_DIR) + "/music/movies.mov"));
    ASSERT_TRUE(length);
    EXPECT_GE(*length, 3000u);  // a few seconds
    bool ended = false;
    eng::playVideo("music/movies.mov", false, [&] { ended = true; });
    // The two waits stop 50 ms before the end and 50 ms after it, so ending early or late fails.
    h.wait(*length - 50);
    EXPECT_FALSE(ended);
    h.wait(100);
    EXPECT_TRUE(ended);
    EXPECT_EQ(h.backend().videos().back().lengthMs, *length);

    // Empties the log so that the count below covers the second playback alone.
    h.logLines();
    ended = false;
    // A picture exists but has no movie header. The callback must still run, or a game waiting for
    // the end would hang, and the log names the file without its folder.
    eng::playVideo("assets/main_bg.png", false, [&] { ended = true; });
    h.wait(20);
    EXPECT_TRUE(ended);
    auto lines = h.logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "video: cannot play main_bg.png: not a movie it can read"), 1);
}

}  // namespace
