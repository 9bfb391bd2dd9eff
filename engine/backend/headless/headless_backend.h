#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/backend.h"

namespace eng::headless {

// Wall clock of a headless run: this epoch plus the virtual seconds.
inline constexpr int64_t kVirtualEpoch = 1798000000;

// Channels that play for the sound's real length in virtual time, so
// "play it if the channel is idle" logic behaves as on a device; what the game
// asked of the mixer is recorded for `dump audio`.
class HeadlessAudio : public AudioDevice {
public:
    explicit HeadlessAudio(const uint64_t& clockMs) : clock_(clockMs) {}
    int load(const std::string& resolvedPath, uint32_t& durationMs) override;
    void play(int soundId, int channel, int loops) override;
    bool isPlaying(int channel) override;
    void stop(int channel) override;
    void setVolume(int channel, float volume) override;
    void requested(const AudioEvent& e) override { events_.push_back(e); }

    float volume(int channel) const;
    // The recorded mixer operations since the last take, oldest first.
    std::vector<AudioEvent> takeEvents();
    void reset();

private:
    struct Channel {
        bool active = false;
        uint32_t lengthMs = 0;
        int loops = 0;
        uint64_t startMs = 0;
        float volume = 1;
    };
    const uint64_t& clock_;
    std::vector<uint32_t> lengths_;  // by sound id
    Channel channels_[33];
    std::vector<AudioEvent> events_;
    static bool valid(int channel) { return channel >= 1 && channel <= 32; }
};

struct ScriptedReply {
    std::string prefix;
    bool fail = false;
    int status = 200;
    std::string body;
};

// A video "plays" for the length its file's movie header gives; one that
// cannot be read ends at the next tick, with a log line.
struct VideoRecord {
    std::string path;
    bool showControls = false;
    uint64_t startedMs = 0;
    uint32_t lengthMs = 0;
};

// The deterministic backend: a virtual clock that only the caller moves,
// scripted input delivered at the next pumpEvents, and every output recorded.
// Plain C++: no window, no sound device, no network.
class HeadlessBackend : public Backend {
public:
    HeadlessBackend();

    // ---- Backend
    void pumpEvents() override;
    void present() override;
    AudioDevice& audio() override { return audio_; }
    TextSize measureText(const std::string& text, bool bold, float size) override;
    void urlRequested(const std::string& url) override { requestedUrls_.push_back(url); }
    bool openURL(const std::string& url) override;
    void startHttp(const HttpRequest& request, std::function<void(HttpResponse)> deliver) override;
    void playVideo(const std::string& resolvedPath, bool showControls, std::function<void()> onEnd) override;
    int64_t wallSeconds() override { return kVirtualEpoch + int64_t(nowMs_ / 1000); }

    // ---- Virtual clock: the time of the tick being run (the caller sets it).
    uint64_t nowMs() const { return nowMs_; }
    void setNowMs(uint64_t ms) { nowMs_ = ms; }

    // ---- Scripted input: each runs inside the next pumpEvents, in order.
    void queue(std::function<void()> event) { input_.push_back(std::move(event)); }
    size_t queuedEvents() const { return input_.size(); }

    // ---- Scripted HTTP. A request is answered by the longest matching URL
    // prefix (the latest of equal ones); with none it gets an error answer.
    void addReply(ScriptedReply reply) { replies_.push_back(std::move(reply)); }
    const std::vector<HttpRequest>& requests() const { return requests_; }

    // ---- Screenshots: present() runs the hook once the pending time is reached.
    void setScreenshotHook(std::function<bool(const std::string&)> hook) { screenshotHook_ = std::move(hook); }
    bool canScreenshot() const { return static_cast<bool>(screenshotHook_); }
    bool screenshot(const std::string& path);  // now; false without a hook or on failure
    void requestScreenshot(std::string path, uint64_t atMs);
    bool screenshotPending() const { return !pendingShot_.empty(); }
    // The outcome of the last screenshot taken by present().
    std::optional<bool> pendingShotResult() const { return shotResult_; }

    // ---- Records.
    HeadlessAudio& headlessAudio() { return audio_; }
    // Every link the game asked to open, and those of them handed to a browser.
    const std::vector<std::string>& requestedURLs() const { return requestedUrls_; }
    const std::vector<std::string>& openedURLs() const { return urls_; }
    const std::vector<VideoRecord>& videos() const { return videos_; }
    uint64_t framesPresented() const { return presented_; }

    // Forgets queued input, replies, records and channel states; the clock goes to 0.
    void reset();

private:
    uint64_t nowMs_ = 0;
    HeadlessAudio audio_;
    std::deque<std::function<void()>> input_;
    std::vector<ScriptedReply> replies_;
    std::vector<HttpRequest> requests_;
    std::vector<std::function<void()>> answers_;  // delivered at the next pumpEvents
    struct RunningVideo {
        uint64_t endMs;
        std::function<void()> onEnd;
    };
    std::vector<RunningVideo> running_;
    std::vector<VideoRecord> videos_;
    std::vector<std::string> requestedUrls_;
    std::vector<std::string> urls_;
    std::function<bool(const std::string&)> screenshotHook_;
    std::string pendingShot_;
    uint64_t pendingShotAt_ = 0;
    std::optional<bool> shotResult_;
    uint64_t presented_ = 0;
};

// Code points of a UTF-8 string (malformed bytes count one each).
size_t codePoints(const std::string& text);

}  // namespace eng::headless
