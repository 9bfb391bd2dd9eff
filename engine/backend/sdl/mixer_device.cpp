#include "engine/backend/sdl/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/system/log.h"

namespace eng::sdl {
namespace {
constexpr int kChannels = 32;
bool validChannel(int ch) { return ch >= 1 && ch <= kChannels; }
}  // namespace

MixerDevice::MixerDevice() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        eng::log("audio: no sound device (SDL audio is not running); the game plays silently");
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        eng::log(std::string("audio: cannot open the sound device: ") + Mix_GetError() + "; the game plays silently");
        return;
    }
    open_ = true;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency_, &format, &channels_);
    bytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
    Mix_AllocateChannels(kChannels);
}

MixerDevice::~MixerDevice() {
    if (open_) Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks_)
        if (c) Mix_FreeChunk(c);
    if (open_) {
        Mix_CloseAudio();
        Mix_Quit();
    }
}

int MixerDevice::load(const std::string& path, uint32_t& durationMs) {
    durationMs = 0;
    if (!open_) {
        // Silent stand-in: the sound exists but has no length.
        chunks_.push_back(nullptr);
        return static_cast<int>(chunks_.size()) - 1;
    }
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
        eng::log("audio: cannot load " + path + ": " + Mix_GetError());
        return -1;
    }
    double bytesPerSecond = static_cast<double>(frequency_) * channels_ * bytesPerSample_;
    if (bytesPerSecond > 0) durationMs = static_cast<uint32_t>(std::lround(c->alen * 1000.0 / bytesPerSecond));
    chunks_.push_back(c);
    return static_cast<int>(chunks_.size()) - 1;
}

void MixerDevice::play(int soundId, int channel, int loops) {
    if (!open_ || !validChannel(channel) || soundId < 0 || soundId >= static_cast<int>(chunks_.size())) return;
    Mix_Chunk* c = chunks_[static_cast<size_t>(soundId)];
    if (!c) return;
    if (Mix_PlayChannel(channel - 1, c, loops < 0 ? -1 : loops) < 0)
        eng::log(std::string("audio: cannot play on channel ") + std::to_string(channel) + ": " + Mix_GetError());
}

bool MixerDevice::isPlaying(int channel) { return open_ && validChannel(channel) && Mix_Playing(channel - 1) != 0; }

void MixerDevice::stop(int channel) {
    if (open_ && validChannel(channel)) Mix_HaltChannel(channel - 1);
}

void MixerDevice::setVolume(int channel, float volume) {
    if (!open_ || !validChannel(channel)) return;
    Mix_Volume(channel - 1, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerDevice::setMuted(bool muted) {
    if (open_) Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

}  // namespace eng::sdl
