#pragma once
#include <string>
#include <vector>

#include "engine/system/handle.h"

namespace eng {

class AudioDevice;
struct AudioEvent;

// 32 numbered channels, 1 to 32, each with a volume. Sounds are loaded once
// (a missing file logs one line and plays as silence of zero length).
class Mixer {
public:
    static constexpr int kChannels = 32;

    Mixer();
    void attach(AudioDevice* device);
    SoundId load(const std::string& file);  // the same file twice gives the same id
    // loops: 0 = once, -1 = without end. Replaces what the channel plays.
    bool play(SoundId sound, int channel, int loops = 0);
    bool isPlaying(int channel) const;
    void stop(int channel);
    void stopAll();  // recorded as one "stop" of channel 0
    void setVolume(int channel, float volume);
    float volume(int channel) const;
    const std::string& fileOf(SoundId sound) const;
    uint32_t durationMs(SoundId sound) const;

    void clear();

private:
    struct Sound {
        std::string file;
        int deviceId = -1;
        uint32_t durationMs = 0;
    };
    AudioDevice* device_ = nullptr;
    std::vector<Sound> sounds_;
    float volumes_[kChannels + 1] = {};
    void request(const AudioEvent& e);
    bool valid(int channel) const { return channel >= 1 && channel <= kChannels; }
};

Mixer& audio();

}  // namespace eng
