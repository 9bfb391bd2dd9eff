#pragma once
#include <future>
#include <string>
#include <vector>

#include "engine/backend/backend.h"

struct Mix_Chunk;

namespace eng::sdl {

// SDL2_mixer on 32 channels: the engine's channel n is Mix channel n-1, and
// every sound (music tracks too) is one whole decoded chunk. Long tracks
// decode on a worker thread so start-up does not wait for them: their length
// comes from the file's header, and a play asked for meanwhile starts once
// the decoding is done (the channel counts as playing from the ask).
// Without a sound device it plays nothing and says so once.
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
    // Starts the plays that waited for their decoding; once per frame.
    void update();
    // Bytes of decoded sound held.
    size_t bytes() const;

private:
    struct Sound {
        std::string path;
        Mix_Chunk* chunk = nullptr;
        std::future<Mix_Chunk*> decoding;
    };
    struct Waiting {
        int soundId = -1;  // -1: nothing waits on this channel
        int loops = 0;
    };
    Mix_Chunk* ready(Sound& s);
    bool open_ = false;
    int frequency_ = 44100, channels_ = 2, bytesPerSample_ = 2;
    std::vector<Sound> sounds_;
    Waiting waiting_[32];
#ifdef __EMSCRIPTEN__
    int updates_ = 0;
#endif
};

}  // namespace eng::sdl
