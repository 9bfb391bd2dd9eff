#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>
#include <string>

#include "engine/backend/sdl/track_decoder.h"
#include "tests/engine/sdl_test_support.h"

namespace {

const std::string kTrack = std::string(ZZ_BINARY_DIR) + "/music/background_all.mp3";

struct Track {
    eng::sdl::DecodedTrack t;
    ~Track() { std::free(t.pcm); }
};

// The library's own decoding at the device's format: the reference.
class TrackDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::useDummyDrivers();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        reference = Mix_LoadWAV(kTrack.c_str());
        ASSERT_NE(reference, nullptr) << Mix_GetError();
    }
    void TearDown() override {
        if (reference) Mix_FreeChunk(reference);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Mix_Chunk* reference = nullptr;
};

TEST_F(TrackDecoderTest, AnMp3ComesOutAsTheLibraryDecodesItInOneBufferOfItsLength) {
    Track stereo, mono;
    std::string why;
    ASSERT_TRUE(eng::sdl::decodeMp3(kTrack, 44100, 2, stereo.t, why)) << why;
    EXPECT_EQ(stereo.t.bytes, reference->alen);
    const auto* ours = reinterpret_cast<const int16_t*>(stereo.t.pcm);
    const auto* theirs = reinterpret_cast<const int16_t*>(reference->abuf);
    const size_t samples = std::min<size_t>(stereo.t.bytes, reference->alen) / 2;
    double diff = 0;
    for (size_t i = 0; i < samples; ++i) diff += std::abs(ours[i] - theirs[i]);
    EXPECT_LT(diff / static_cast<double>(samples), 2.0);
    ASSERT_TRUE(eng::sdl::decodeMp3(kTrack, 44100, 1, mono.t, why)) << why;
    EXPECT_EQ(mono.t.bytes * 2, stereo.t.bytes);
}

TEST_F(TrackDecoderTest, WhatItCannotTakeIsLeftToTheLibraryWithAReason) {
    sdltest::TempDir dir;
    const std::string notMp3 = (dir.path / "noise.mp3").string();
    sdltest::writePng(notMp3, 4, 4, {1, 2, 3, 255});
    struct Case {
        const char* what;
        std::string file;
        int rate, channels;
    };
    for (const Case& c : {Case{"another rate", kTrack, 48000, 2}, Case{"six channels", kTrack, 44100, 6},
                          Case{"no MPEG audio", notMp3, 44100, 2}, Case{"no file", notMp3 + ".gone", 44100, 2}}) {
        Track t;
        std::string why;
        EXPECT_FALSE(eng::sdl::decodeMp3(c.file, c.rate, c.channels, t.t, why)) << c.what;
        EXPECT_EQ(t.t.pcm, nullptr) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

}  // namespace
