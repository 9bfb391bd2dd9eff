/*
 * Turns the game's play, stop and volume requests on numbered channels into calls on an attached
 * AudioDevice, and still answers sensibly while none is attached. A SoundId is a position in
 * sounds_ plus one, so 0 means no sound and an id stays good until clear() empties the list. Play,
 * stop and volume changes first go through request(), which reports them to the device, and are
 * then carried out. Volumes are also kept in volumes_, so attach() can hand them to a device that
 * comes later.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/backend/backend.h"
#include "engine/system/clock.h"
#include "engine/system/log.h"
#include "engine/system/missing_files.h"
#include "engine/system/paths.h"

namespace eng {
namespace {
const std::string kNoFile;
}  // namespace

Mixer::Mixer() { std::fill(std::begin(volumes_), std::end(volumes_), 1.0f); }

void Mixer::attach(AudioDevice* device) {
    if (device == device_) return;
    device_ = device;
    if (!device_) return;
    // Sounds loaded before the device came: load them on it now.
    for (Sound& s : sounds_) {
        // An id belongs to the device that gave it, so the old one is dropped first; a file that
        // is no longer there then plays as silence.
        s.deviceId = -1;
        std::error_code ec;
        std::filesystem::path path = resourcePath(s.file);
        if (std::filesystem::is_regular_file(path, ec)) s.deviceId = device_->load(path.string(), s.durationMs);
    }
    for (int ch = 1; ch <= kChannels; ++ch) device_->setVolume(ch, volumes_[ch]);
}

// A file that is missing or fails to load still gets an entry and a valid id, so asking again
// returns that id without another look at the disk.
SoundId Mixer::load(const std::string& file) {
    for (size_t i = 0; i < sounds_.size(); ++i)
        if (sounds_[i].file == file) return SoundId(i + 1);
    Sound s;
    s.file = file;
    std::error_code ec;
    std::filesystem::path path = resourcePath(file);
    if (!std::filesystem::is_regular_file(path, ec)) {
        logMissingOnce("audio", file);
    } else if (device_) {
        s.deviceId = device_->load(path.string(), s.durationMs);
        if (s.deviceId < 0) log("[audio] cannot load " + file);
    }
    sounds_.push_back(std::move(s));
    return SoundId(sounds_.size());
}

// False means a bad channel or id only; a silent sound, or no device at all, still gives true.
bool Mixer::play(SoundId sound, int channel, int loops) {
    if (!valid(channel) || sound == 0 || sound > sounds_.size()) return false;
    const Sound& s = sounds_[sound - 1];
    request({"play", channel, s.file, loops, volumes_[channel], nowMs()});
    if (device_ && s.deviceId >= 0)
        device_->play(s.deviceId, channel, loops < 0 ? -1 : loops);
    else if (device_)
        device_->stop(channel);  // silence replaces what played there
    return true;
}

bool Mixer::isPlaying(int channel) const { return valid(channel) && device_ && device_->isPlaying(channel); }

void Mixer::stop(int channel) {
    if (!valid(channel)) return;
    request({"stop", channel, {}, 0, volumes_[channel], nowMs()});
    if (device_) device_->stop(channel);
}

void Mixer::stopAll() {
    request({"stop", 0, {}, 0, 1, nowMs()});
    if (device_)
        for (int ch = 1; ch <= kChannels; ++ch) device_->stop(ch);
}

void Mixer::setVolume(int channel, float volume) {
    if (!valid(channel)) return;
    volume = volume >= 0 ? std::min(volume, 1.0f) : 0.0f;  // NaN too
    volumes_[channel] = volume;
    request({"volume", channel, {}, 0, volume, nowMs()});
    if (device_) device_->setVolume(channel, volume);
}

float Mixer::volume(int channel) const { return valid(channel) ? volumes_[channel] : 0; }

const std::string& Mixer::fileOf(SoundId sound) const {
    return sound == 0 || sound > sounds_.size() ? kNoFile : sounds_[sound - 1].file;
}

uint32_t Mixer::durationMs(SoundId sound) const {
    return sound == 0 || sound > sounds_.size() ? 0 : sounds_[sound - 1].durationMs;
}

void Mixer::request(const AudioEvent& e) {
    if (device_) device_->requested(e);
}

// Goes straight to the device, so none of this is reported through request(). Ids given out before
// are void: the next load() hands out 1 again.
void Mixer::clear() {
    if (device_)
        for (int ch = 1; ch <= kChannels; ++ch) {
            device_->stop(ch);
            device_->setVolume(ch, 1);
        }
    sounds_.clear();
    std::fill(std::begin(volumes_), std::end(volumes_), 1.0f);
}

}  // namespace eng
