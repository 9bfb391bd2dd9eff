#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/system/http.h"

namespace eng {

// One operation asked of the mixer, as the game asked it.
struct AudioEvent {
    std::string op;   // "play", "stop", "volume"
    int channel = 0;  // 0 with "stop": every channel
    std::string file;
    int loops = 0;
    float volume = 1;
    uint64_t t = 0;  // engine clock
};

// What a backend supplies to play a sound on a channel. Channel numbers are 1..32.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Loads a file under the resource dir; returns an id >= 0, or -1 when it cannot be loaded.
    virtual int load(const std::string& resolvedPath, uint32_t& durationMs) = 0;
    virtual void play(int soundId, int channel, int loops) = 0;  // loops: 0 once, -1 forever
    virtual bool isPlaying(int channel) = 0;
    virtual void stop(int channel) = 0;
    virtual void setVolume(int channel, float volume) = 0;  // 0..1
    // Each play, stop and volume change the game asks of the mixer (a missing
    // sound's play too), before the calls above carry it out. A backend that
    // records its outputs keeps these; the others need not.
    virtual void requested(const AudioEvent&) {}
};

struct TextSize {
    float width = 0, height = 0;
};

// The seam between the engine and a platform: everything a new backend (a
// phone) must write. The engine calls these on the event thread.
class Backend {
public:
    virtual ~Backend() = default;
    // Feeds pending input and system events into the engine (touches, keys, life cycle).
    virtual void pumpEvents() = 0;
    // Draws the stage, the open alerts and the text fields, and shows the frame.
    virtual void present() = 0;
    virtual AudioDevice& audio() = 0;
    // Content units of a text in the system font.
    virtual TextSize measureText(const std::string& text, bool bold, float size) = 0;
    // Every link the game asks to open, whatever its scheme, before the engine
    // decides whether to hand it on. A backend that records its outputs keeps it.
    virtual void urlRequested(const std::string&) {}
    // Hands an http(s) link to the system browser. False when it could not.
    virtual bool openURL(const std::string& url) = 0;
    // Starts a request; `deliver` may be called from any thread (the engine
    // queues it for the event thread).
    virtual void startHttp(const HttpRequest& request, std::function<void(HttpResponse)> deliver) = 0;
    // Plays a video full screen; onEnd when it finishes.
    virtual void playVideo(const std::string& resolvedPath, bool showControls, std::function<void()> onEnd) = 0;
    // Seconds since the epoch.
    virtual int64_t wallSeconds() = 0;
};

// The backend in use, or none (tests of the engine alone). Not owned.
void setBackend(Backend* backend);
Backend* backend();

}  // namespace eng
