#pragma once
#include <string>
#include <vector>

#include "engine/backend/backend.h"

struct Mix_Chunk;

namespace eng::sdl {

// SDL2_mixer on 32 channels: the engine's channel n is Mix channel n-1, and
// every sound (music tracks too) is one whole decoded chunk. Without a sound
// device it plays nothing and says so once.
class MixerDevice : public AudioDevice {
public:
    MixerDevice();  // opens the device; SDL's audio subsystem must be up
    ~MixerDevice() override;
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    bool isOpen() const { return open_; }
    int load(const std::string& resolvedPath, uint32_t& durationMs) override;
    void play(int soundId, int channel, int loops) override;
    bool isPlaying(int channel) override;
    void stop(int channel) override;
    void setVolume(int channel, float volume) override;
    // The device's master volume, like a phone's silent switch: the
    // channels' own volumes are untouched.
    void setMuted(bool muted);

private:
    bool open_ = false;
    int frequency_ = 44100, channels_ = 2, bytesPerSample_ = 2;
    std::vector<Mix_Chunk*> chunks_;
};

}  // namespace eng::sdl
