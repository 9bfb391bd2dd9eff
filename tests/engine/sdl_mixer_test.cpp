/*
 * Checks the mixer device against SDL_mixer on a dummy audio driver, with WAV files written on the
 * spot. The first fixture opens the device at once; the second builds it in its Later mode, where
 * loads, plays and volumes are kept until open() carries them out or goSilent() drops them. Tests
 * compare the device's own answers with what SDL_mixer reports about its channels and volumes.
 */
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdint>
#include <fstream>

#include "engine/backend/sdl/mixer_device.h"
#include "tests/engine/sdl_test_support.h"

namespace {

// A mono 16-bit WAV of `ms` milliseconds of a quiet square wave.
void writeWav(const std::filesystem::path& file, int ms, int rate = 22050) {
    // At the default rate, 500 ms give 22050 * 500 / 1000 = 11025 samples, or 22050 bytes of data.
    uint32_t samples = static_cast<uint32_t>(rate) * static_cast<uint32_t>(ms) / 1000;
    uint32_t dataBytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    // Numbers are written as they lie in memory. WAV wants them little-endian, so the helper
    // counts on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // A 16-byte format chunk follows: PCM, one channel, the rate, bytes per second, 2 bytes per
    // sample frame and 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // The sign flips every 50 samples between -1024 (0xFC00) and 1024 (0x0400), far below full
    // scale.
    for (uint32_t i = 0; i < samples; ++i) u16((i / 50) % 2 ? 0x0400 : 0xFC00);
}

class MixerDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::useDummyDrivers();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        device = std::make_unique<eng::sdl::MixerDevice>();
        ASSERT_TRUE(device->isOpen());
        writeWav(dir.path / "tone.wav", 500);
    }
    // The device closes while SDL's audio subsystem is still up.
    void TearDown() override {
        device.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    sdltest::TempDir dir;
    std::unique_ptr<eng::sdl::MixerDevice> device;
};

TEST_F(MixerDeviceTest, LoadsAWholeSoundWithItsLength) {
    uint32_t ms = 0;
    int id = device->load((dir.path / "tone.wav").string(), ms);
    EXPECT_GE(id, 0);
    EXPECT_NEAR(ms, 500, 2);
    // Starting from 7 shows that a failed load writes 0 and does not just leave the variable
    // alone.
    uint32_t none = 7;
    EXPECT_EQ(device->load((dir.path / "missing.mp3").string(), none), -1);
    EXPECT_EQ(none, 0u);
}

TEST_F(MixerDeviceTest, PlaysStopsAndSetsVolumesOnChannelsOneTo32) {
    uint32_t ms = 0;
    int id = device->load((dir.path / "tone.wav").string(), ms);
    for (int ch : {1, 32}) {
        device->play(id, ch, -1);
        EXPECT_TRUE(device->isPlaying(ch)) << ch;
        EXPECT_EQ(Mix_Playing(ch - 1), 1);  // engine channel n is mixer channel n-1
        device->stop(ch);
        EXPECT_FALSE(device->isPlaying(ch)) << ch;
    }
    // Volumes from 0 to 1 map onto SDL_mixer's 0 to 128: 0.5 gives 64, and 7.0 is held at the
    // maximum. The -1 passed to Mix_Volume asks without changing anything.
    device->setVolume(3, 0.5f);
    EXPECT_EQ(Mix_Volume(2, -1), 64);
    device->setVolume(3, 7.0f);
    EXPECT_EQ(Mix_Volume(2, -1), MIX_MAX_VOLUME);
    // Channels outside 1..32 and bad ids are ignored.
    device->play(id, 0, 0);
    device->play(id, 33, 0);
    device->play(99, 4, 0);
    EXPECT_FALSE(device->isPlaying(0));
    EXPECT_FALSE(device->isPlaying(33));
    EXPECT_FALSE(device->isPlaying(4));
}

TEST_F(MixerDeviceTest, LongTrackDecodesInTheBackgroundAndPlaysWhenReady) {
    writeWav(dir.path / "track.wav", 3000);  // past the size decoded at once
    uint32_t ms = 0;
    int id = device->load((dir.path / "track.wav").string(), ms);
    ASSERT_GE(id, 0);
    EXPECT_NEAR(ms, 3000, 2);  // from the header, before decoding ends
    device->play(id, 2, -1);
    EXPECT_TRUE(device->isPlaying(2));  // asked for: playing as far as the game can tell
    // Waits 10 ms a round for at most 500 rounds, about five seconds, so a decode that never
    // finishes fails the test instead of hanging it.
    for (int i = 0; i < 500 && !Mix_Playing(1); ++i) {
        device->update();
        SDL_Delay(10);
    }
    EXPECT_EQ(Mix_Playing(1), 1);
    device->stop(2);
    EXPECT_FALSE(device->isPlaying(2));
    // A stop before the decoding ends cancels the waiting play.
    int again = device->load((dir.path / "track.wav").string(), ms);
    device->play(again, 3, 0);
    device->stop(3);
    for (int i = 0; i < 50; ++i) device->update();
    EXPECT_FALSE(device->isPlaying(3));
}

// Muting acts on the master volume alone. Channel 5 keeps 0.25 * 128 = 32 throughout, so unmuting
// has no channel volumes to restore.
TEST_F(MixerDeviceTest, MuteSilencesTheDeviceButKeepsChannelVolumes) {
    device->setVolume(5, 0.25f);
    device->setMuted(true);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    EXPECT_EQ(Mix_Volume(4, -1), 32);
    device->setMuted(false);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
}

}  // namespace

namespace {

// The desktop's device: nothing opens before its first frame.
class MixerDeviceLaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::useDummyDrivers();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        writeWav(dir.path / "tone.wav", 500);
        tone = (dir.path / "tone.wav").string();
    }
    void TearDown() override {
        device.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    sdltest::TempDir dir;
    std::string tone;
    // A member initializer runs before SetUp, so the device is built before the dummy drivers are
    // chosen and before SDL audio starts. The Later mode must not need either.
    std::unique_ptr<eng::sdl::MixerDevice> device =
        std::make_unique<eng::sdl::MixerDevice>(eng::sdl::MixerDevice::Start::Later);
};

TEST_F(MixerDeviceLaterTest, WhatIsAskedBeforeTheDeviceOpensHappensWhenItDoes) {
    uint32_t ms = 7;
    int id = device->load(tone, ms);
    ASSERT_GE(id, 0);
    EXPECT_EQ(ms, 0u);  // not known yet
    device->setVolume(3, 0.5f);
    device->setMuted(true);
    device->play(id, 3, -1);
    device->play(id, 4, 0);
    device->stop(4);
    EXPECT_TRUE(device->isPlaying(3));  // asked for: playing as far as the game can tell
    EXPECT_FALSE(device->isPlaying(4));
    EXPECT_FALSE(device->isOpen());
    device->open();
    ASSERT_TRUE(device->isOpen());
    // Only channel 3's play survived to be carried out, as channel 4's was stopped while it
    // waited. The volume and the mute set before opening have reached the mixer too.
    EXPECT_EQ(Mix_Playing(2), 1);
    EXPECT_EQ(Mix_Playing(3), 0);
    EXPECT_EQ(Mix_Volume(2, -1), 64);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    EXPECT_TRUE(device->isPlaying(3));
}

TEST_F(MixerDeviceLaterTest, WithoutADeviceAfterAllWhatWasKeptIsDropped) {
    uint32_t ms = 0;
    int id = device->load(tone, ms);
    device->play(id, 2, -1);
    // Going silent forgets the waiting play and makes later ones do nothing, yet load still hands
    // out valid ids, so callers need no special case.
    device->goSilent();
    EXPECT_FALSE(device->isPlaying(2));
    device->play(id, 2, -1);
    EXPECT_FALSE(device->isPlaying(2));
    EXPECT_GE(device->load(tone, ms), 0);  // a silent stand-in
}

}  // namespace
