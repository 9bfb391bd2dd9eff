/*
 * Finds a movie's playing time by walking its length-prefixed boxes: the top level for "moov",
 * then that payload for "mvhd", whose time scale and duration become milliseconds. Nothing is
 * copied, as findBox hands back offsets into the caller's bytes, and each read is checked against
 * the enclosing range first.
 */
#include "engine/backend/headless/movie_length.h"

#include <cstring>

namespace eng::headless {
namespace {

uint64_t be(const unsigned char* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// The payload [begin, end) of the first box `type` among the boxes in [from, to).
bool findBox(std::string_view d, size_t from, size_t to, const char* type, size_t& begin, size_t& end) {
    const auto* p = reinterpret_cast<const unsigned char*>(d.data());
    size_t pos = from;
    while (pos + 8 <= to) {
        uint64_t size = be(p + pos, 4);
        size_t header = 8;
        if (size == 1) {
            if (pos + 16 > to) return false;
            size = be(p + pos + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = to - pos;  // runs to the end
        }
        // A size below the header length would put the payload's start past its end. Comparing
        // with to - pos, not adding to pos, keeps a huge 64-bit size from wrapping.
        if (size < header || size > to - pos) return false;
        if (std::memcmp(p + pos + 4, type, 4) == 0) {
            begin = pos + header;
            end = pos + size_t(size);
            return true;
        }
        pos += size_t(size);
    }
    return false;
}

}  // namespace

std::optional<uint32_t> movieLengthMs(std::string_view d) {
    size_t moovBegin = 0, moovEnd = 0, begin = 0, end = 0;
    if (!findBox(d, 0, d.size(), "moov", moovBegin, moovEnd) || !findBox(d, moovBegin, moovEnd, "mvhd", begin, end))
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + begin;
    const size_t n = end - begin;
    uint64_t timescale = 0, duration = 0;
    if (n >= 1 && p[0] == 1) {  // version 1: 64-bit times
        if (n < 32) return std::nullopt;
        timescale = be(p + 20, 4);
        duration = be(p + 24, 8);
    } else {
        if (n < 20) return std::nullopt;
        timescale = be(p + 12, 4);
        duration = be(p + 16, 4);
    }
    if (timescale == 0) return std::nullopt;
    // 1500 units at a scale of 600 give 2 * 1000 + 300 * 1000 / 600 = 2500 ms.
    const uint64_t ms = duration / timescale * 1000 + duration % timescale * 1000 / timescale;
    if (ms > UINT32_MAX) return std::nullopt;
    return uint32_t(ms);
}

}  // namespace eng::headless
