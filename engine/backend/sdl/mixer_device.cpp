#include "engine/backend/sdl/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/system/log.h"

namespace eng::sdl {
namespace {
constexpr int kChannels = 32;
// Files above this decode in the background (a track takes tens of ms).
constexpr uintmax_t kBackgroundBytes = 64 * 1024;
#ifdef __EMSCRIPTEN__
// No threads in the browser: a long track decodes when a play waits for it,
// one a frame from the second frame on (update()), never before the first.
constexpr auto kDecodeLaunch = std::launch::deferred;
#else
constexpr auto kDecodeLaunch = std::launch::async;
#endif

bool validChannel(int ch) { return ch >= 1 && ch <= kChannels; }
}  // namespace

MixerDevice::MixerDevice() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        eng::logWarning("audio: no sound device (SDL audio is not running); the game plays silently");
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        eng::logWarning(std::string("audio: cannot open the sound device: ") + Mix_GetError() +
                        "; the game plays silently");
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
    for (Sound& s : sounds_) {
        if (s.decoding.valid()) s.chunk = s.decoding.get();
        if (s.chunk) Mix_FreeChunk(s.chunk);
    }
    if (open_) {
        Mix_CloseAudio();
        Mix_Quit();
    }
}

int MixerDevice::load(const std::string& path, uint32_t& durationMs) {
    durationMs = 0;
    Sound s;
    s.path = path;
    if (!open_) {
        // Silent stand-in: the sound exists but has no length.
        sounds_.push_back(std::move(s));
        return static_cast<int>(sounds_.size()) - 1;
    }
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        eng::logWarning("audio: cannot load " + path + ": no such file");
        return -1;
    }
    if (size > kBackgroundBytes) {
        // The header tells the length without decoding.
        if (Mix_Music* m = Mix_LoadMUS(path.c_str())) {
            double seconds = Mix_MusicDuration(m);
            Mix_FreeMusic(m);
            if (seconds > 0) {
                durationMs = static_cast<uint32_t>(std::lround(seconds * 1000));
                s.decoding = std::async(kDecodeLaunch, [path] {
                    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
                    SDL_TLSCleanup();  // SDL's error text of this thread, which SDL did not start
                    return c;
                });
                sounds_.push_back(std::move(s));
                return static_cast<int>(sounds_.size()) - 1;
            }
        }
    }
    s.chunk = Mix_LoadWAV(path.c_str());
    if (!s.chunk) {
        eng::logWarning("audio: cannot load " + path + ": " + Mix_GetError());
        return -1;
    }
    double bytesPerSecond = static_cast<double>(frequency_) * channels_ * bytesPerSample_;
    if (bytesPerSecond > 0) durationMs = static_cast<uint32_t>(std::lround(s.chunk->alen * 1000.0 / bytesPerSecond));
    sounds_.push_back(std::move(s));
    return static_cast<int>(sounds_.size()) - 1;
}

Mix_Chunk* MixerDevice::ready(Sound& s) {
    if (s.decoding.valid() && s.decoding.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        s.chunk = s.decoding.get();
        if (!s.chunk) eng::logWarning("audio: cannot decode " + s.path);
    }
    return s.chunk;
}

void MixerDevice::play(int soundId, int channel, int loops) {
    if (!open_ || !validChannel(channel) || soundId < 0 || soundId >= static_cast<int>(sounds_.size())) return;
    Sound& s = sounds_[static_cast<size_t>(soundId)];
    Waiting& w = waiting_[channel - 1];
    w.soundId = -1;
    Mix_Chunk* c = ready(s);
    if (!c) {
        if (s.decoding.valid()) {
            Mix_HaltChannel(channel - 1);  // the ask replaces what the channel played
            w = {soundId, loops};
        }
        return;
    }
    if (Mix_PlayChannel(channel - 1, c, loops < 0 ? -1 : loops) < 0)
        eng::logWarning(std::string("audio: cannot play on channel ") + std::to_string(channel) + ": " +
                        Mix_GetError());
}

void MixerDevice::update() {
#ifdef __EMSCRIPTEN__
    if (updates_++ > 0) {
        for (const Waiting& w : waiting_) {
            if (w.soundId < 0) continue;
            Sound& s = sounds_[static_cast<size_t>(w.soundId)];
            if (!s.decoding.valid()) continue;
            s.chunk = s.decoding.get();
            if (!s.chunk) eng::logWarning("audio: cannot decode " + s.path);
            break;
        }
    }
#endif
    for (int ch = 1; ch <= kChannels; ++ch) {
        Waiting& w = waiting_[ch - 1];
        if (w.soundId < 0) continue;
        Sound& s = sounds_[static_cast<size_t>(w.soundId)];
        if (!ready(s) && s.decoding.valid()) continue;
        Waiting go = w;
        w.soundId = -1;
        if (s.chunk) play(go.soundId, ch, go.loops);
    }
}

size_t MixerDevice::bytes() const {
    size_t n = 0;
    for (const Sound& s : sounds_)
        if (s.chunk) n += s.chunk->alen;
    return n;
}

bool MixerDevice::isPlaying(int channel) {
    if (!open_ || !validChannel(channel)) return false;
    return waiting_[channel - 1].soundId >= 0 || Mix_Playing(channel - 1) != 0;
}

void MixerDevice::stop(int channel) {
    if (!open_ || !validChannel(channel)) return;
    waiting_[channel - 1].soundId = -1;
    Mix_HaltChannel(channel - 1);
}

void MixerDevice::setVolume(int channel, float volume) {
    if (!open_ || !validChannel(channel)) return;
    Mix_Volume(channel - 1, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerDevice::setMuted(bool muted) {
    if (open_) Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

}  // namespace eng::sdl
