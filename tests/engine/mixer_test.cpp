/*
 * Checks what the mixer passes on to a sound device and what it answers the game. HeadlessAudio
 * turns requests into timed events, while FakeDevice notes loads and plays as text and tracks
 * which channels are busy. The mixer is shared and is handed a pointer to the device, so the tests
 * with a local FakeDevice detach it before it goes out of scope.
 */
#include <sstream>

#include "engine/backend/headless/headless_backend.h"
#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::EngineTest;

// Records what the mixer asks of a sound device.
struct FakeDevice : eng::AudioDevice {
    std::vector<std::string> calls;
    // Indexed directly by channel number, 1 to 32, hence 33 slots.
    bool playing[33] = {};
    int load(const std::string& path, uint32_t& durationMs) override {
        calls.push_back("load " + std::filesystem::path(path).filename().string());
        durationMs = 1234;
        // The id is the number of calls so far, this one included, so a first load returns 1.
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

// An empty file name leaves two blanks in a row, as in "stop 32  0 1 @250".
std::string describe(const eng::AudioEvent& e) {
    std::ostringstream out;
    out << e.op << " " << e.channel << " " << e.file << " " << e.loops << " " << e.volume << " @" << e.t;
    return out.str();
}

TEST_F(MixerTest, TheDeviceHearsEachRequestAsTheGameAskedIt) {
    writeFile("music/click.mp3", "x");
    eng::Mixer& m = eng::audio();
    for (int ch = 1; ch <= eng::Mixer::kChannels; ++ch) EXPECT_EQ(m.volume(ch), 1.0f);
    eng::SoundId click = m.load("music/click.mp3");
    EXPECT_EQ(m.load("music/click.mp3"), click);
    uint64_t clock = 0;
    eng::headless::HeadlessAudio device(clock);
    m.attach(&device);
    // Advances engine time to the 250 that the events below carry.
    eng::stepFrame(250);
    EXPECT_TRUE(m.play(click, 32));
    // A refused play must leave no event, so channel 33 is absent from the list below.
    EXPECT_FALSE(m.play(click, 33));  // no such channel
    m.setVolume(2, 0.25f);
    // The event carries the clamped 1, not the 7 asked for.
    m.setVolume(3, 7);
    EXPECT_EQ(m.volume(3), 1.0f);                          // clamped
    EXPECT_TRUE(m.play(m.load("music/none.mp3"), 2, -1));  // missing: silence, but asked all the same
    m.stop(32);
    // Stopping everything is reported as one event on channel 0, not as one for each channel.
    m.stopAll();
    std::vector<std::string> got;
    for (const eng::AudioEvent& e : device.takeEvents()) got.push_back(describe(e));
    EXPECT_EQ(got, (std::vector<std::string>{"play 32 music/click.mp3 0 1 @250", "volume 2  0 0.25 @250",
                                             "volume 3  0 1 @250", "play 2 music/none.mp3 -1 0.25 @250",
                                             "stop 32  0 1 @250", "stop 0  0 1 @250"}));
    EXPECT_TRUE(device.takeEvents().empty());
    eng::resetEngine();
    EXPECT_EQ(eng::audio().volume(2), 1.0f);
    EXPECT_TRUE(device.takeEvents().empty());  // a reset is not the game's request
}

TEST_F(MixerTest, DeviceGetsSoundsLoadedBeforeAndAfterItCame) {
    writeFile("music/a.mp3", "x");
    writeFile("music/b.mp3", "x");
    eng::Mixer& m = eng::audio();
    eng::SoundId a = m.load("music/a.mp3");
    FakeDevice dev;
    // Attaching makes the device load what the mixer already knows, so a comes first and gets
    // device id 1, the id seen in "play 1 1 -1".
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
    // Unlike HeadlessAudio above, this device hears nothing of a missing sound, neither load nor
    // play, although play answered true.
    EXPECT_TRUE(dev.calls.empty());
    eng::audio().attach(nullptr);
}

}  // namespace
