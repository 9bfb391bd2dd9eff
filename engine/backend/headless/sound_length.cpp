#include "engine/backend/headless/sound_length.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace eng::headless {
namespace {

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[1] << 8 | p[0]); }

struct FrameHeader {
    int version = 0;  // 1, 2 (MPEG-2) or 3 (MPEG-2.5)
    int layer = 0;    // 1..3
    bool mono = false;
    uint32_t sampleRate = 0;
    uint32_t samples = 0;  // per frame
    uint32_t length = 0;   // bytes, header included
};

// Parses the 4 bytes at p; false when they are not a valid MPEG audio frame header.
bool parseHeader(const unsigned char* p, FrameHeader& h) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    int versionBits = (p[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    int layerBits = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    int bitrateIndex = p[2] >> 4;
    int rateIndex = (p[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 3;
    h.layer = 4 - layerBits;
    h.mono = (p[3] >> 6) == 3;
    bool padding = (p[2] >> 1) & 1;

    static constexpr std::array<std::array<uint16_t, 15>, 5> kBitrates{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2/2.5 layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2/2.5 layers II, III
    }};
    static constexpr std::array<uint32_t, 3> kRates{44100, 48000, 32000};
    int table = h.version == 1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    uint32_t bitrate = kBitrates[table][bitrateIndex] * 1000u;
    h.sampleRate = kRates[rateIndex] >> (h.version - 1);
    if (h.layer == 1) {
        h.samples = 384;
        h.length = (12 * bitrate / h.sampleRate + padding) * 4;
    } else {
        h.samples = (h.layer == 3 && h.version != 1) ? 576 : 1152;
        h.length = h.samples / 8 * bitrate / h.sampleRate + padding;
    }
    return h.length >= 4;
}

size_t skipId3v2(const unsigned char* p, size_t n) {
    if (n < 10 || std::memcmp(p, "ID3", 3) != 0) return 0;
    size_t size = size_t(p[6] & 0x7F) << 21 | size_t(p[7] & 0x7F) << 14 | size_t(p[8] & 0x7F) << 7 | (p[9] & 0x7F);
    size_t total = 10 + size + ((p[5] & 0x10) ? 10 : 0);
    return total <= n ? total : n;
}

uint32_t toMs(uint64_t samples, uint32_t rate) { return uint32_t((samples * 1000 + rate / 2) / rate); }

std::optional<uint32_t> mp3Length(const unsigned char* p, size_t n) {
    size_t pos = skipId3v2(p, n);
    // Find the first frame whose successor is also a frame (or the file ends),
    // so stray sync bits in junk before the audio are not taken for a frame.
    FrameHeader first;
    const size_t searchEnd = pos + 64 * 1024;  // audio starts near the top, or this is no MP3
    for (;; ++pos) {
        if (pos + 4 > n || pos > searchEnd) return std::nullopt;
        if (!parseHeader(p + pos, first)) continue;
        size_t next = pos + first.length;
        FrameHeader follow;
        if (next + 4 > n || (parseHeader(p + next, follow) && follow.sampleRate == first.sampleRate)) break;
    }

    // A Xing/Info frame carries the frame count, and LAME's tag the encoder
    // delay and padding that a player trims.
    size_t sideInfo = first.version == 1 ? (first.mono ? 17 : 32) : (first.mono ? 9 : 17);
    size_t tag = pos + 4 + sideInfo;
    bool hasXing = first.layer == 3 && tag + 8 <= n &&
                   (std::memcmp(p + tag, "Xing", 4) == 0 || std::memcmp(p + tag, "Info", 4) == 0);
    if (hasXing) {
        uint32_t flags = be32(p + tag + 4);
        if ((flags & 1) && tag + 12 <= n) {
            uint32_t frames = be32(p + tag + 8);
            if (frames > 0) {
                uint64_t samples = uint64_t(frames) * first.samples;
                // The encoder's tag follows the Xing fields that the flags announce.
                size_t lame = tag + 8 + 4 + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
                bool encoderTag =
                    lame + 24 <= n && (std::memcmp(p + lame, "LAME", 4) == 0 || std::memcmp(p + lame, "Lavc", 4) == 0 ||
                                       std::memcmp(p + lame, "Lavf", 4) == 0);
                if (encoderTag) {
                    uint32_t delay = uint32_t(p[lame + 21]) << 4 | p[lame + 22] >> 4;
                    uint32_t pad = uint32_t(p[lame + 22] & 0x0F) << 8 | p[lame + 23];
                    if (delay + pad < samples) samples -= delay + pad;
                }
                return toMs(samples, first.sampleRate);
            }
        }
    }

    // No usable count: walk the frames.
    uint64_t samples = 0;
    size_t at = hasXing ? pos + first.length : pos;
    FrameHeader h;
    while (at + 4 <= n && parseHeader(p + at, h) && at + h.length <= n) {
        samples += h.samples;
        at += h.length;
    }
    return toMs(samples, first.sampleRate);
}

std::optional<uint32_t> wavLength(const unsigned char* p, size_t n) {
    uint32_t byteRate = 0;
    for (size_t pos = 12; pos + 8 <= n;) {
        uint32_t size = le32(p + pos + 4);
        const unsigned char* body = p + pos + 8;
        if (std::memcmp(p + pos, "fmt ", 4) == 0 && pos + 8 + 16 <= n) {
            byteRate = le32(body + 8);
            if (le16(body) == 0) return std::nullopt;
        } else if (std::memcmp(p + pos, "data", 4) == 0) {
            if (byteRate == 0) return std::nullopt;
            uint64_t bytes = std::min<uint64_t>(size, n - pos - 8);
            return uint32_t(bytes * 1000 / byteRate);
        }
        pos += 8 + size_t(size) + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<uint32_t> soundLengthMs(std::string_view bytes) {
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0) return wavLength(p, n);
    return mp3Length(p, n);
}

}  // namespace eng::headless
