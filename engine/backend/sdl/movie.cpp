#include "engine/backend/sdl/movie.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace eng::sdl {
namespace {
uint64_t be(const unsigned char* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Finds the box `type` among the boxes in [begin, end); returns its payload range.
bool findBox(const std::vector<unsigned char>& d, size_t begin, size_t end, const char* type, size_t& pb, size_t& pe) {
    size_t pos = begin;
    while (pos + 8 <= end) {
        uint64_t size = be(&d[pos], 4);
        size_t header = 8;
        if (size == 1) {
            if (pos + 16 > end) return false;
            size = be(&d[pos + 8], 8);
            header = 16;
        } else if (size == 0) {
            size = end - pos;
        }
        if (size < header || size > end - pos) return false;
        if (std::memcmp(&d[pos + 4], type, 4) == 0) {
            pb = pos + header;
            pe = pos + static_cast<size_t>(size);
            return true;
        }
        pos += static_cast<size_t>(size);
    }
    return false;
}
}  // namespace

uint32_t movieDurationMs(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t mb = 0, me = 0, hb = 0, he = 0;
    if (!findBox(d, 0, d.size(), "moov", mb, me) || !findBox(d, mb, me, "mvhd", hb, he)) return 0;
    size_t n = he - hb;
    if (n < 20) return 0;
    uint64_t timescale = 0, duration = 0;
    if (d[hb] == 1) {
        if (n < 32) return 0;
        timescale = be(&d[hb + 20], 4);
        duration = be(&d[hb + 24], 8);
    } else {
        timescale = be(&d[hb + 12], 4);
        duration = be(&d[hb + 16], 4);
    }
    if (timescale == 0) return 0;
    uint64_t ms = duration * 1000 / timescale;
    return ms > 600000 ? 0 : static_cast<uint32_t>(ms);
}

}  // namespace eng::sdl
