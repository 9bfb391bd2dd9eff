#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::EngineTest;

// Records what the mixer asks of a sound device.
struct FakeDevice : eng::AudioDevice {
    std::vector<std::string> calls;
    bool playing[33] = {};
    int load(const std::string& path, uint32_t& durationMs) override {
        calls.push_back("load " + std::filesystem::path(path).filename().string());
        durationMs = 1234;
        return int(calls.size());
    }
    void play(int id, int channel, int loops) override {
        calls.push_back("play " + std::to_string(id) + " " + std::to_string(channel) + " " + std::to_string(loops));
        playing[channel] = true;
    }
    bool isPlaying(int channel) override { return playing[channel]; }
    void stop(int channel) override { playing[channel] = false; }
    void setVolume(int, float) override {}
};

class MixerTest : public EngineTest {};

TEST_F(MixerTest, WithoutADeviceItRecordsEveryOperation) {
    writeFile("music/click.mp3", "x");
    eng::Mixer& m = eng::audio();
    for (int ch = 1; ch <= eng::Mixer::kChannels; ++ch) EXPECT_EQ(m.volume(ch), 1.0f);
    eng::SoundId click = m.load("music/click.mp3");
    EXPECT_EQ(m.load("music/click.mp3"), click);
    eng::stepFrame(250);
    EXPECT_TRUE(m.play(click, 32));
    EXPECT_FALSE(m.play(click, 33));  // no such channel
    EXPECT_FALSE(m.isPlaying(32));
    m.setVolume(2, 0.25f);
    m.setVolume(3, 7);
    m.stop(32);
    auto events = m.takeEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].op, "play");
    EXPECT_EQ(events[0].file, "music/click.mp3");
    EXPECT_EQ(events[0].channel, 32);
    EXPECT_EQ(events[0].t, 250u);
    EXPECT_EQ(events[1].op, "volume");
    EXPECT_EQ(events[1].volume, 0.25f);
    EXPECT_EQ(m.volume(3), 1.0f);  // clamped
    EXPECT_EQ(events[3].op, "stop");
    EXPECT_TRUE(m.takeEvents().empty());
    eng::resetEngine();
    EXPECT_EQ(eng::audio().volume(2), 1.0f);
}

TEST_F(MixerTest, DeviceGetsSoundsLoadedBeforeAndAfterItCame) {
    writeFile("music/a.mp3", "x");
    writeFile("music/b.mp3", "x");
    eng::Mixer& m = eng::audio();
    eng::SoundId a = m.load("music/a.mp3");
    FakeDevice dev;
    m.attach(&dev);
    eng::SoundId b = m.load("music/b.mp3");
    EXPECT_EQ(m.durationMs(b), 1234u);
    m.play(a, 1, -1);
    EXPECT_TRUE(m.isPlaying(1));
    m.stopAll();
    EXPECT_FALSE(m.isPlaying(1));
    EXPECT_EQ(dev.calls, (std::vector<std::string>{"load a.mp3", "load b.mp3", "play 1 1 -1"}));
    m.attach(nullptr);
}

TEST_F(MixerTest, MissingSoundLogsOnceAndPlaysAsSilence) {
    FakeDevice dev;
    eng::audio().attach(&dev);
    eng::SoundId s = eng::audio().load("music/none.mp3");
    eng::audio().load("music/none.mp3");
    EXPECT_TRUE(eng::audio().play(s, 5));
    EXPECT_FALSE(eng::audio().isPlaying(5));
    EXPECT_EQ(countLines(eng::takeLogLines(), "music/none.mp3"), 1);
    EXPECT_TRUE(dev.calls.empty());
    eng::audio().attach(nullptr);
}

}  // namespace
