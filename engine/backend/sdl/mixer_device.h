#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/backend.h"

struct Mix_Chunk;

namespace eng::sdl {

// SDL2_mixer on 32 channels: the engine's channel n is Mix channel n-1, and
// every sound (music tracks too) is one whole decoded chunk. Long tracks
// decode one after the other on a worker thread, each straight into its one
// buffer; their length comes from the file's header, and a play asked for
// meanwhile starts once the decoding is done (the channel counts as playing
// from the ask). Without a sound device it plays nothing and says so once.
class MixerDevice : public AudioDevice {
public:
    enum class Start {
        Now,    // opens the library and the device at once
        Later,  // at open(): until then loads, plays, volumes and stops are kept,
                // a channel asked to play counts as playing, and lengths are 0
    };
    explicit MixerDevice(Start start = Start::Now);
    ~MixerDevice() override;
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    // Opens the library and the device (SDL's audio subsystem must be up);
    // what was asked before happens now. Once; event thread.
    void open();
    // There is no device after all: what was kept is dropped, nothing plays.
    void goSilent();
    bool opened() const { return tried_; }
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
    enum class State { Kept, Decoding, Ready, Failed };
    struct Sound {
        std::string path;
        State state = State::Kept;
        Mix_Chunk* chunk = nullptr;
        uint8_t* pcm = nullptr;  // the chunk's samples when the worker decoded them
    };
    struct Waiting {
        int soundId = -1;  // -1: nothing waits on this channel
        int loops = 0;
    };
    struct Worker;
    bool startDevice();
    void loadOnDevice(int id, uint32_t& durationMs);
    void collect();
    void startWaiting();
    bool waitable(const Sound& s) const { return s.state == State::Kept || s.state == State::Decoding; }

    bool tried_ = false, open_ = false, muted_ = false;
    int frequency_ = 44100, channels_ = 2, bytesPerSample_ = 2;
    std::vector<Sound> sounds_;
    Waiting waiting_[32];
    float volumes_[32];
    std::unique_ptr<Worker> worker_;  // started by the first long track
#ifdef __EMSCRIPTEN__
    int updates_ = 0;
#endif
};

}  // namespace eng::sdl
