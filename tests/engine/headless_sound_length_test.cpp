#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/backend/headless/sound_length.h"

using eng::headless::soundLengthMs;

namespace {

// One MPEG audio frame: the 4 header bytes, then zeros up to its length.
std::string frame(uint8_t b1, uint8_t b2, uint8_t b3, size_t length) {
    std::string f(length, '\0');
    f[0] = char(0xFF);
    f[1] = char(b1);
    f[2] = char(b2);
    f[3] = char(b3);
    return f;
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, stereo: 417 bytes, 1152 samples.
std::string mpeg1Frames(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += frame(0xFB, 0x90, 0x00, 417);
    return out;
}

// A Xing/Info first frame announcing `frames` frames, with an optional LAME tag.
std::string xingFrame(uint32_t frames, int delay = -1, int padding = 0) {
    std::string f = frame(0xFB, 0x90, 0x00, 417);
    size_t tag = 4 + 32;
    f.replace(tag, 4, "Info");
    f[tag + 7] = 0x0F;  // frames, bytes, TOC, quality
    f[tag + 8] = char(frames >> 24);
    f[tag + 9] = char(frames >> 16);
    f[tag + 10] = char(frames >> 8);
    f[tag + 11] = char(frames);
    if (delay >= 0) {
        size_t lame = tag + 120;
        f.replace(lame, 9, "LAME3.100");
        f[lame + 21] = char(delay >> 4);
        f[lame + 22] = char(((delay & 0x0F) << 4) | (padding >> 8));
        f[lame + 23] = char(padding & 0xFF);
    }
    return f;
}

std::string wav(uint32_t byteRate, uint32_t dataBytes) {
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    std::string fmt =
        std::string("\x01\x00\x01\x00", 4) + le32(byteRate / 2) + le32(byteRate) + std::string("\x02\x00\x10\x00", 4);
    std::string body =
        "WAVE" + std::string("fmt ") + le32(16) + fmt + "data" + le32(dataBytes) + std::string(dataBytes, '\0');
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

}  // namespace

TEST(SoundLength, MeasuresMp3AndWav) {
    std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t ms;
    };
    const Case cases[] = {
        // 100 frames x 1152 samples / 44100 Hz
        {"walked frames", mpeg1Frames(100), 2612},
        {"after an ID3v2 tag", id3 + mpeg1Frames(100), 2612},
        // The Info frame itself is silence and is not counted.
        {"Info frame count", xingFrame(100) + mpeg1Frames(100), 2612},
        // LAME's encoder delay and padding are trimmed: 115200 - 576 - 1000 samples.
        {"LAME delay and padding", xingFrame(100, 576, 1000) + mpeg1Frames(100), 2577},
        // An Info frame that says 0 frames (a tag never written back): walk instead.
        {"Info frame without count", xingFrame(0) + mpeg1Frames(50), 1306},
        // MPEG-2 layer III, 64 kbit/s, 22.05 kHz: 576 samples a frame, 208 bytes.
        {"MPEG-2 layer III",
         [] {
             std::string s;
             for (int i = 0; i < 40; ++i) s += frame(0xF3, 0x80, 0x00, 208);
             return s;
         }(),
         1045},
        {"PCM WAV", wav(88200, 44100), 500},
    };
    for (const Case& c : cases) {
        auto ms = soundLengthMs(c.bytes);
        ASSERT_TRUE(ms.has_value()) << c.name;
        EXPECT_EQ(*ms, c.ms) << c.name;
    }
}

TEST(SoundLength, RefusesWhatIsNoSound) {
    const std::string cases[] = {
        "",
        "hello, world",
        std::string(200000, '\0'),
        std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'a'),
        std::string("RIFF\x04\x00\x00\x00WAVE", 12),
        std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10),  // a tag longer than the file
    };
    for (const auto& bytes : cases) EXPECT_FALSE(soundLengthMs(bytes).has_value()) << bytes.size() << " bytes";
}

TEST(SoundLength, ToleratesATruncatedFile) {
    std::string bytes = mpeg1Frames(10);
    bytes.resize(bytes.size() - 100);
    auto ms = soundLengthMs(bytes);
    ASSERT_TRUE(ms.has_value());
    EXPECT_EQ(*ms, 235u);  // the 9 whole frames
}
