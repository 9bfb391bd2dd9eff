/*
 * Tests the silent audio device, which plays nothing but works out from a clock whether a channel
 * would still be busy. The fixture tests drive the device directly and move the clock by hand. The
 * protocol tests go through the engine's mixer and the harness, where waiting moves virtual time
 * and a dump shows channels and past events. Sounds are small WAV files written on the spot, or
 * files from the build folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/backend/headless/harness.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/headless/temp_dir.h"
#include "engine/engine.h"
#include "engine/system/paths.h"

using eng::headless::Harness;
using eng::headless::HeadlessAudio;
using nlohmann::json;

namespace {

// A silent 16-bit mono PCM WAV of `ms` milliseconds at 8 kHz.
void writeWav(const std::filesystem::path& path, uint32_t ms) {
    // WAV numbers are stored low byte first: 8000 becomes 40 1F 00 00.
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // 8000 samples a second at 2 bytes each is 16 bytes per millisecond, so 500 ms takes 8000
    // bytes.
    uint32_t bytes = ms * 16;
    // The explicit lengths keep the zero bytes inside the literals. The fields are PCM, one
    // channel, 8000 samples and 16000 bytes a second, 2 bytes per sample frame and 16 bits.
    std::string fmt =
        std::string("\x01\x00\x01\x00", 4) + le32(8000) + le32(16000) + std::string("\x02\x00\x10\x00", 4);
    std::string body = "WAVEfmt " + le32(16) + fmt + "data" + le32(bytes) + std::string(bytes, '\0');
    std::filesystem::create_directories(path.parent_path());
    // The RIFF size counts what follows it: 36 bytes of headers plus the samples, so 8036 for 500
    // ms.
    std::ofstream(path, std::ios::binary) << "RIFF" << le32(uint32_t(body.size())) << body;
}

struct AudioFixture : ::testing::Test {
    // The device follows this variable, so a test moves time by assigning to it. It must be
    // declared before the device, because members are built in order.
    uint64_t clock = 0;
    HeadlessAudio audio{clock};
    std::filesystem::path dir = eng::headless::makeTempDir("zubzubs-audio");
    // Also checks the length found in the file. The file is named after its length, so asking for
    // the same length again rewrites the same file.
    int load(uint32_t ms) {
        auto file = dir / ("s" + std::to_string(ms) + ".wav");
        writeWav(file, ms);
        uint32_t length = 0;
        int id = audio.load(file.string(), length);
        EXPECT_EQ(length, ms);
        return id;
    }
    ~AudioFixture() override { eng::headless::removeTempDir(dir); }
};

}  // namespace

TEST_F(AudioFixture, AChannelPlaysForTheSoundsLengthTimesItsPlays) {
    int id = load(500);
    ASSERT_GE(id, 0);
    struct Case {
        int loops;
        uint64_t stillAt, idleAt;
    };
    // The loop count is the number of repeats after the first play: 0 lasts 500 ms, 1 lasts 1000
    // and 3 lasts 2000. Each case looks at the last busy millisecond and at the first idle one.
    for (Case c : {Case{0, 499, 500}, Case{1, 999, 1000}, Case{3, 1999, 2000}}) {
        clock = 1000;
        audio.play(id, 5, c.loops);
        clock = 1000 + c.stillAt;
        EXPECT_TRUE(audio.isPlaying(5)) << c.loops;
        clock = 1000 + c.idleAt;
        EXPECT_FALSE(audio.isPlaying(5)) << c.loops;
    }
    // A count of -1 repeats until stopped, so the channel is still busy a million milliseconds
    // later.
    audio.play(id, 6, -1);
    clock += 1000000;
    EXPECT_TRUE(audio.isPlaying(6));
    audio.stop(6);
    EXPECT_FALSE(audio.isPlaying(6));
}

TEST_F(AudioFixture, BadSoundsAndChannelsNeverPlay) {
    uint32_t length = 7;
    EXPECT_EQ(audio.load((dir / "missing.mp3").string(), length), -1);
    std::ofstream(dir / "junk.mp3") << "not a sound at all";
    EXPECT_EQ(audio.load((dir / "junk.mp3").string(), length), -1);
    int empty = load(0);
    audio.play(empty, 1, -1);
    EXPECT_FALSE(audio.isPlaying(1));  // zero length: silence, even looping
    audio.play(99, 2, 0);
    EXPECT_FALSE(audio.isPlaying(2));
    // Channels run from 1 to 32, so these lie just outside or are negative. Stopping them or
    // setting their volume must simply do nothing.
    for (int channel : {0, 33, -1}) {
        audio.play(load(100), channel, 0);
        EXPECT_FALSE(audio.isPlaying(channel));
        audio.stop(channel);
        audio.setVolume(channel, 0.5f);
    }
    // Volume is held to at most 1, so 7 is stored as 1.
    audio.setVolume(3, 7.0f);
    EXPECT_EQ(audio.volume(3), 1.0f);
}

TEST(HeadlessAudioProtocol, IfIdleLogicSeesVirtualTime) {
    Harness h;
    std::filesystem::path oldResources = eng::resourceDir();
    eng::setResourceDir(h.dataDir());
    writeWav(h.dataDir() / "music" / "jingle.wav", 1000);
    eng::SoundId sound = eng::audio().load("music/jingle.wav");
    EXPECT_EQ(eng::audio().durationMs(sound), 1000u);

    // The game's pattern: start the track on channel 2 only when it is idle.
    int starts = 0;
    eng::ticks().add([&](const eng::FrameEvent&) {
        if (!eng::audio().isPlaying(2)) {
            eng::audio().play(sound, 2, 0);
            ++starts;
        }
    });
    h.wait(2500);
    // The sound lasts 1000 ms. Started at 16 it ends at 1016, which is itself a tick, so the next
    // starts come at 1016 and 2016; a fourth would need 3016.
    EXPECT_EQ(starts, 3);  // at 16 ms, then once each second later

    json dump = h.run("dump audio");
    ASSERT_TRUE(dump.value("ok", false));
    ASSERT_EQ(dump["channels"].size(), 32u);
    // The list is zero-based and channels are not, so entry 1 is channel 2. It is still playing at
    // 2500 because the third start runs to 3016.
    EXPECT_EQ(dump["channels"][1], (json{{"channel", 2}, {"playing", true}, {"volume", 1}}));
    EXPECT_EQ(dump["channels"][0]["playing"], false);
    ASSERT_EQ(dump["events"].size(), 3u);
    EXPECT_EQ(dump["events"][0]["op"], "play");
    EXPECT_EQ(dump["events"][0]["channel"], 2);
    EXPECT_EQ(dump["events"][0]["file"], "music/jingle.wav");
    EXPECT_EQ(dump["events"][0]["loops"], 0);
    EXPECT_EQ(dump["events"][0]["t"], 16);
    EXPECT_TRUE(h.run("dump audio")["events"].empty());  // only events since the last dump
    eng::setResourceDir(oldResources);
}

TEST(HeadlessAudioProtocol, GeneratedSoundsPlayForTheirRealLength) {
    Harness h;
    eng::setResourceDir(ZZ_BINARY_DIR);
    struct Case {
        const char* file;
        uint32_t ms;
    };
    // These files must already be in the build folder. The expected lengths are fixed, so
    // generating a sound with another length means changing its row.
    for (Case c : {Case{"music/buttton_others.mp3", 120}, Case{"music/end.mp3", 1800},
                   Case{"music/background_all.mp3", 38400}}) {
        eng::SoundId sound = eng::audio().load(c.file);
        EXPECT_EQ(eng::audio().durationMs(sound), c.ms) << c.file;
    }
}
