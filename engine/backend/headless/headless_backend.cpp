/*
 * Simulates sound, input, HTTP, video and screenshots against the virtual clock nowMs_, without
 * playing or fetching anything. Requests are recorded and their callbacks queued; pumpEvents()
 * later runs them in a fixed order: HTTP answers, finished videos, then input. Sounds and videos
 * are reduced to a length in ms, so whether one has ended is plain arithmetic on the clock. A
 * requested screenshot waits for the first present() at or after its time.
 */
#include "engine/backend/headless/headless_backend.h"

#include <algorithm>
#include <filesystem>

#include "engine/backend/headless/movie_length.h"
#include "engine/backend/headless/sound_length.h"
#include "engine/system/files.h"
#include "engine/system/log.h"

namespace eng::headless {

// ---------------------------------------------------------------- audio

int HeadlessAudio::load(const std::string& resolvedPath, uint32_t& durationMs) {
    // A failed load returns -1 and leaves durationMs untouched. Otherwise the id is the index into
    // lengths_, so loading one path twice gives two ids.
    auto bytes = readFile(resolvedPath);
    if (!bytes) return -1;
    auto length = soundLengthMs(*bytes);
    if (!length) return -1;
    durationMs = *length;
    lengths_.push_back(*length);
    return int(lengths_.size() - 1);
}

void HeadlessAudio::play(int soundId, int channel, int loops) {
    if (!valid(channel)) return;
    Channel& c = channels_[channel];
    // An unknown id still takes over the channel: what played there stops, and isPlaying() answers
    // false.
    bool known = soundId >= 0 && size_t(soundId) < lengths_.size();
    c.active = known;
    c.lengthMs = known ? lengths_[size_t(soundId)] : 0;
    c.loops = loops;
    c.startMs = clock_;
}

bool HeadlessAudio::isPlaying(int channel) {
    if (!valid(channel)) return false;
    const Channel& c = channels_[channel];
    if (!c.active || c.lengthMs == 0) return false;
    if (c.loops < 0) return true;
    // loops counts the repeats after the first play, as SDL_mixer does.
    uint64_t endMs = c.startMs + uint64_t(c.lengthMs) * (uint64_t(c.loops) + 1);
    // Started at 1000 with length 400 and loops 2, a sound ends at 1000 + 400 * 3 = 2200: playing
    // at 2199, over at 2200.
    return clock_ < endMs;
}

void HeadlessAudio::stop(int channel) {
    if (valid(channel)) channels_[channel].active = false;
}

void HeadlessAudio::setVolume(int channel, float volume) {
    if (valid(channel)) channels_[channel].volume = std::clamp(volume, 0.0f, 1.0f);
}

float HeadlessAudio::volume(int channel) const { return valid(channel) ? channels_[channel].volume : 0; }

std::vector<AudioEvent> HeadlessAudio::takeEvents() {
    std::vector<AudioEvent> out;
    out.swap(events_);
    return out;
}

void HeadlessAudio::reset() {
    // Ids start from 0 again, so an id from before the reset must not be reused.
    lengths_.clear();
    for (Channel& c : channels_) c = Channel{};
    events_.clear();
}

// ---------------------------------------------------------------- backend

size_t codePoints(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): the two bytes C3 A9
    // count as one.
    return size_t(std::count_if(text.begin(), text.end(), [](char ch) { return (uint8_t(ch) & 0xC0) != 0x80; }));
}

HeadlessBackend::HeadlessBackend() : audio_(nowMs_) {}

void HeadlessBackend::pumpEvents() {
    std::vector<std::function<void()>> answers;
    // Swapped out first, because an answer may call startHttp(), which appends to answers_; that
    // new reply waits for the next pump.
    answers.swap(answers_);
    for (auto& answer : answers) answer();

    // The callbacks run only after the loop: one that calls playVideo() appends to running_ and
    // would invalidate the iterator.
    std::vector<std::function<void()>> ended;
    for (auto it = running_.begin(); it != running_.end();) {
        if (it->endMs <= nowMs_) {
            ended.push_back(std::move(it->onEnd));
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& onEnd : ended)
        if (onEnd) onEnd();

    // Only what was queued before this pump; what the events queue runs next time.
    for (size_t n = input_.size(); n > 0 && !input_.empty(); --n) {
        // Popped before the call, so the event may queue more input. The empty() test in the loop
        // covers an event that clears the queue, as reset() does.
        auto event = std::move(input_.front());
        input_.pop_front();
        if (event) event();
    }
}

void HeadlessBackend::present() {
    ++presented_;
    if (!pendingShot_.empty() && nowMs_ >= pendingShotAt_) {
        std::string path;
        // The swap empties pendingShot_, so each request is taken once.
        path.swap(pendingShot_);
        shotResult_ = screenshot(path);
    }
}

TextSize HeadlessBackend::measureText(const std::string& text, bool bold, float size) {
    // A fixed approximation of the system font, the same on every machine.
    size_t widest = 0, lines = 1, current = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lines;
            current = 0;
        } else if ((uint8_t(text[i]) & 0xC0) != 0x80) {
            widest = std::max(widest, ++current);
        }
    }
    // At size 10, not bold, "ab\nabc" has a widest line of 3 and 2 lines: 16.5 wide, 24 high.
    // Empty text is 0 wide but one line high.
    float perChar = (bold ? 0.6f : 0.55f) * size;
    return {perChar * float(widest), 1.2f * size * float(lines)};
}

bool HeadlessBackend::openURL(const std::string& url) {
    urls_.push_back(url);
    return true;
}

void HeadlessBackend::startHttp(const HttpRequest& request, std::function<void(HttpResponse)> deliver) {
    requests_.push_back(request);
    const ScriptedReply* best = nullptr;
    // The longest matching prefix wins; with equal lengths, >= lets the later entry win.
    for (const ScriptedReply& r : replies_)
        if (request.url.starts_with(r.prefix) && (!best || r.prefix.size() >= best->prefix.size())) best = &r;
    HttpResponse response;
    if (!best) {
        response.isError = true;
        response.error = "no scripted reply for " + request.url;
    } else if (best->fail) {
        response.isError = true;
        response.error = "scripted failure";
    } else {
        response.status = best->status;
        response.body = best->body;
    }
    // The response is already fixed here, so changing replies_ afterwards does not affect this
    // request. Delivery waits for pumpEvents(), never happening inside startHttp().
    answers_.push_back([deliver = std::move(deliver), response = std::move(response)]() mutable {
        if (deliver) deliver(std::move(response));
    });
}

void HeadlessBackend::playVideo(const std::string& resolvedPath, bool showControls, std::function<void()> onEnd) {
    auto bytes = readFile(resolvedPath);
    std::optional<uint32_t> length = bytes ? movieLengthMs(*bytes) : std::nullopt;
    if (!length) {
        std::string name = std::filesystem::path(resolvedPath).filename().string();
        logWarning("video: cannot play " + name + ": " + (bytes ? "not a movie it can read" : "no such file"));
    }
    videos_.push_back({resolvedPath, showControls, nowMs_, length.value_or(0)});
    // An unreadable movie has length 0, so it is due at once and onEnd still runs from a pump. A
    // 2500 ms movie started at 1000 ends at the first pump at or after 3500.
    running_.push_back({nowMs_ + length.value_or(0), std::move(onEnd)});
}

bool HeadlessBackend::screenshot(const std::string& path) {
    if (!screenshotHook_) return false;
    return screenshotHook_(path);
}

void HeadlessBackend::requestScreenshot(std::string path, uint64_t atMs) {
    pendingShot_ = std::move(path);
    pendingShotAt_ = atMs;
    // Empties the previous result, so a value in shotResult_ belongs to this request. An earlier
    // shot still pending is replaced.
    shotResult_.reset();
}

void HeadlessBackend::reset() {
    // Queued callbacks are dropped without being called, and screenshotHook_ stays installed.
    nowMs_ = 0;
    audio_.reset();
    input_.clear();
    replies_.clear();
    requests_.clear();
    answers_.clear();
    running_.clear();
    videos_.clear();
    requestedUrls_.clear();
    urls_.clear();
    pendingShot_.clear();
    shotResult_.reset();
    presented_ = 0;
}

}  // namespace eng::headless
