/*
 * Plays sounds through SDL2_mixer on channels numbered from 1 for callers and from 0 in the
 * library. load() records a sound; on an open device a small file is decoded at once and a long
 * track goes to Worker, whose results collect() turns into chunks. A play of a sound that is not
 * ready waits in its channel's slot until update() finds it decoded, so update() has to be called
 * regularly. Before open() sounds are only kept, and after a failed open the device stays silent.
 * The sound and waiting lists have no lock; only Worker's queues are shared between threads.
 */
#include "engine/backend/sdl/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/backend/sdl/lazy_libs.h"
#include "engine/backend/sdl/track_decoder.h"
#include "engine/system/log.h"

namespace eng::sdl {
namespace {
constexpr int kChannels = 32;
// Files above this decode in the background (a track takes tens of ms).
constexpr uintmax_t kBackgroundBytes = 64 * 1024;

// Accepts 1 to 32. Arrays and SDL calls use channel - 1, so 0 would give index -1.
bool validChannel(int ch) { return ch >= 1 && ch <= kChannels; }

// Goes by the extension only, in either case. The unsigned char matters: tolower is undefined for
// negative values, which a plain char can hold.
bool isMp3(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".mp3";
}
}  // namespace

// One thread that decodes the long tracks in turn: MP3 straight into one
// buffer of the device's format, anything else through the library. The
// browser has no threads: there update() decodes a track a play waits for,
// one a frame from the second frame on, never before the first.
struct MixerDevice::Worker {
    // A result on its way to collect(), which looks at track.pcm first and then at chunk; with
    // neither, the track failed. Whoever takes it must free the memory.
    struct Done {
        int id = -1;
        DecodedTrack track;
        Mix_Chunk* chunk = nullptr;  // when the library decoded it
    };
    // The device's real format, fixed at construction, so decode() may read it without the lock.
    int rate, channels;
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::pair<int, std::string>> todo;
    std::vector<Done> done;
    bool stop = false;
#ifndef __EMSCRIPTEN__
    std::thread thread;
#endif

    Worker(int r, int c) : rate(r), channels(c) {
#ifndef __EMSCRIPTEN__
        thread = std::thread([this] { run(); });
#endif
    }
    // Waits for the track being decoded to finish, then frees the results nobody took. Freeing
    // chunks needs the mixer, so this must run before the device is closed.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mu);
            stop = true;
            todo.clear();
        }
        cv.notify_all();
#ifndef __EMSCRIPTEN__
        thread.join();
#endif
        for (Done& d : done) {
            std::free(d.track.pcm);
            if (d.chunk) Mix_FreeChunk(d.chunk);
        }
    }
    void add(int id, const std::string& path) {
        {
            std::lock_guard<std::mutex> lock(mu);
            todo.emplace_back(id, path);
        }
        cv.notify_all();
    }
    // A track someone waits for goes first.
    void hurry(int id) {
        std::lock_guard<std::mutex> lock(mu);
        auto it = std::find_if(todo.begin(), todo.end(), [id](const auto& t) { return t.first == id; });
        // A track not found is already being decoded or done, and the first is next anyway.
        if (it == todo.end() || it == todo.begin()) return;
        auto t = *it;
        todo.erase(it);
        todo.push_front(std::move(t));
    }
    std::vector<Done> take() {
        std::lock_guard<std::mutex> lock(mu);
        // Empties the list under the lock, so the caller can work through the results without
        // holding up the decoder.
        return std::exchange(done, {});
    }
    Done decode(int id, const std::string& path) const {
        Done d;
        d.id = id;
        std::string why;
        // The library is the fallback for MP3 files too, when the direct decoder cannot read them.
        if (!isMp3(path) || !decodeMp3(path, rate, channels, d.track, why)) d.chunk = Mix_LoadWAV(path.c_str());
        return d;
    }
#ifdef __EMSCRIPTEN__
    void decodeOne(int id) {
        auto it = std::find_if(todo.begin(), todo.end(), [id](const auto& t) { return t.first == id; });
        if (it == todo.end()) return;
        std::string path = std::move(it->second);
        todo.erase(it);
        done.push_back(decode(id, path));
    }
#else
    void run() {
        std::unique_lock<std::mutex> lock(mu);
        for (;;) {
            cv.wait(lock, [this] { return stop || !todo.empty(); });
            if (stop) break;
            auto [id, path] = std::move(todo.front());
            todo.pop_front();
            // Unlocked during the decode, so add(), hurry() and take() do not wait tens of
            // milliseconds for it.
            lock.unlock();
            Done d = decode(id, path);
            lock.lock();
            done.push_back(d);
        }
        lock.unlock();
        SDL_TLSCleanup();  // SDL's error text of this thread, which SDL did not start
    }
#endif
};

MixerDevice::MixerDevice(Start start) {
    // Set before open(), which passes these values to the device.
    std::fill(std::begin(volumes_), std::end(volumes_), 1.0f);
    if (start == Start::Now) open();
}

// The order matters: channels stop first so that no chunk is freed while playing, and the worker
// ends while the mixer is still open. A sound's pcm goes after the chunk that points into it.
MixerDevice::~MixerDevice() {
    if (open_) Mix_HaltChannel(-1);
    worker_.reset();
    for (Sound& s : sounds_) {
        if (s.chunk) Mix_FreeChunk(s.chunk);
        std::free(s.pcm);
    }
    if (open_) {
        Mix_CloseAudio();
        Mix_Quit();
    }
}

bool MixerDevice::startDevice() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        eng::logWarning("audio: no sound device (SDL audio is not running); the game plays silently");
        return false;
    }
    // Opened explicitly, though the first Mix_ call would do it, so that the log can say why it
    // failed.
    if (!lazy::open(lazy::Lib::Mixer)) {
        eng::logWarning("audio: " + lazy::openError(lazy::Lib::Mixer) + "; the game plays silently");
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        eng::logWarning(std::string("audio: cannot open the sound device: ") + Mix_GetError() +
                        "; the game plays silently");
        // Undoes Mix_Init here, because the destructor calls Mix_Quit only for a device that
        // opened.
        Mix_Quit();
        return false;
    }
    return true;
}

// Tries once; after a failure later calls do nothing.
void MixerDevice::open() {
    if (tried_) return;
    tried_ = true;
    open_ = startDevice();
    if (!open_) {
        goSilent();
        return;
    }
    Uint16 format = 0;
    // The device may run at other values than those asked for, and both the worker and the length
    // calculation need the real ones.
    Mix_QuerySpec(&frequency_, &format, &channels_);
    bytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
    Mix_AllocateChannels(kChannels);
    // Volumes and muting set before now were only stored, so they are applied here; both setters
    // need open_ to be true already.
    for (int ch = 1; ch <= kChannels; ++ch) setVolume(ch, volumes_[ch - 1]);
    setMuted(muted_);
    // The length is discarded: load() has already returned these sounds with 0.
    uint32_t unknown = 0;
    for (size_t i = 0; i < sounds_.size(); ++i)
        if (sounds_[i].state == State::Kept) loadOnDevice(static_cast<int>(i), unknown);
    startWaiting();
}

// Setting tried_ keeps a later open() from trying. Dropping the waiting plays matters to callers
// that wait for a channel to end.
void MixerDevice::goSilent() {
    tried_ = true;
    for (Waiting& w : waiting_) w.soundId = -1;
    for (Sound& s : sounds_)
        if (!s.chunk) s.state = State::Failed;
}

// Returns the sound's index in sounds_, or -1. A duration of 0 means the length is not known, as
// for each sound loaded before the device opens.
int MixerDevice::load(const std::string& path, uint32_t& durationMs) {
    durationMs = 0;
    if (tried_ && !open_) {
        // Silent stand-in: the sound exists but has no length.
        sounds_.push_back({path, State::Failed});
        return static_cast<int>(sounds_.size()) - 1;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        eng::logWarning("audio: cannot load " + path + ": no such file");
        return -1;
    }
    sounds_.push_back({path, State::Kept});
    const int id = static_cast<int>(sounds_.size()) - 1;
    if (open_) loadOnDevice(id, durationMs);
    // Removing the entry is possible because it is the last one and a failed sound was never
    // queued with the worker, so no id refers to it.
    if (sounds_[static_cast<size_t>(id)].state == State::Failed && open_) {
        sounds_.pop_back();
        return -1;
    }
    return id;
}

void MixerDevice::loadOnDevice(int id, uint32_t& durationMs) {
    Sound& s = sounds_[static_cast<size_t>(id)];
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(s.path, ec);
    if (!ec && size > kBackgroundBytes) {
        // The header tells the length without decoding.
        if (Mix_Music* m = Mix_LoadMUS(s.path.c_str())) {
            double seconds = Mix_MusicDuration(m);
            Mix_FreeMusic(m);
            // Without a known length the file is decoded right away below, where the length
            // follows from the decoded size.
            if (seconds > 0) {
                durationMs = static_cast<uint32_t>(std::lround(seconds * 1000));
                // Made for the first long track, when the device's format is known.
                if (!worker_) worker_ = std::make_unique<Worker>(frequency_, channels_);
                s.state = State::Decoding;
                worker_->add(id, s.path);
                return;
            }
        }
    }
    s.chunk = Mix_LoadWAV(s.path.c_str());
    if (!s.chunk) {
        eng::logWarning("audio: cannot load " + s.path + ": " + Mix_GetError());
        s.state = State::Failed;
        return;
    }
    s.state = State::Ready;
    // At 44100 Hz, 2 channels and 2 bytes a sample this is 176400 bytes a second, so 88200 decoded
    // bytes give 500 ms.
    double bytesPerSecond = static_cast<double>(frequency_) * channels_ * bytesPerSample_;
    if (bytesPerSecond > 0) durationMs = static_cast<uint32_t>(std::lround(s.chunk->alen * 1000.0 / bytesPerSecond));
}

// Moves finished tracks from the worker into their sounds. The ids stay valid because load()
// removes only an entry it has just added.
void MixerDevice::collect() {
    if (!worker_) return;
    for (Worker::Done& d : worker_->take()) {
        Sound& s = sounds_[static_cast<size_t>(d.id)];
        if (d.track.pcm) {
            // The chunk only points at the pcm buffer, so the sound keeps the buffer until the
            // destructor frees it.
            s.chunk = Mix_QuickLoad_RAW(d.track.pcm, d.track.bytes);
            if (s.chunk)
                s.pcm = d.track.pcm;
            else
                std::free(d.track.pcm);
        } else {
            s.chunk = d.chunk;
        }
        s.state = s.chunk ? State::Ready : State::Failed;
        if (!s.chunk) eng::logWarning("audio: cannot decode " + s.path);
    }
}

void MixerDevice::play(int soundId, int channel, int loops) {
    if (!validChannel(channel) || soundId < 0 || soundId >= static_cast<int>(sounds_.size())) return;
    if (tried_ && !open_) return;
    Sound& s = sounds_[static_cast<size_t>(soundId)];
    Waiting& w = waiting_[channel - 1];
    // A new request on a channel cancels the one that was waiting there.
    w.soundId = -1;
    // Picks up a track that finished since the last update(), so it can start now.
    if (open_) collect();
    if (s.state != State::Ready) {
        if (waitable(s)) {
            if (open_) Mix_HaltChannel(channel - 1);  // the ask replaces what the channel played
            w = {soundId, loops};
            if (worker_ && s.state == State::Decoding) worker_->hurry(soundId);
        }
        return;
    }
    // SDL_mixer repeats without end for -1, so other negative counts are mapped to it; 0 plays
    // once and 2 plays three times.
    if (Mix_PlayChannel(channel - 1, s.chunk, loops < 0 ? -1 : loops) < 0)
        eng::logWarning(std::string("audio: cannot play on channel ") + std::to_string(channel) + ": " +
                        Mix_GetError());
}

void MixerDevice::update() {
    if (!open_) return;
#ifdef __EMSCRIPTEN__
    if (worker_ && updates_++ > 0)
        for (const Waiting& w : waiting_)
            if (w.soundId >= 0 && sounds_[static_cast<size_t>(w.soundId)].state == State::Decoding) {
                worker_->decodeOne(w.soundId);
                break;
            }
#endif
    // Collected first, so a track that has just finished starts in this same update.
    collect();
    startWaiting();
}

void MixerDevice::startWaiting() {
    for (int ch = 1; ch <= kChannels; ++ch) {
        Waiting& w = waiting_[ch - 1];
        if (w.soundId < 0) continue;
        const Sound& s = sounds_[static_cast<size_t>(w.soundId)];
        if (waitable(s)) continue;
        // Copied and cleared first, because play() writes to this same slot. A sound that failed
        // is dropped without playing.
        Waiting go = w;
        w.soundId = -1;
        if (s.state == State::Ready) play(go.soundId, ch, go.loops);
    }
}

// Counts decoded chunks only; a track still with the worker adds nothing yet.
size_t MixerDevice::bytes() const {
    size_t n = 0;
    for (const Sound& s : sounds_)
        if (s.chunk) n += s.chunk->alen;
    return n;
}

bool MixerDevice::isPlaying(int channel) {
    if (!validChannel(channel) || (tried_ && !open_)) return false;
    // A waiting play counts as playing, so a slow decode does not look like the end of the sound.
    return waiting_[channel - 1].soundId >= 0 || (open_ && Mix_Playing(channel - 1) != 0);
}

void MixerDevice::stop(int channel) {
    if (!validChannel(channel)) return;
    // Keeps a waiting play from starting later. The decode itself goes on, and the sound stays
    // usable.
    waiting_[channel - 1].soundId = -1;
    if (open_) Mix_HaltChannel(channel - 1);
}

void MixerDevice::setVolume(int channel, float volume) {
    if (!validChannel(channel)) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Stored even without a device, for open() to apply. A volume of 0.5 becomes 64 of the
    // library's 128 steps.
    volumes_[channel - 1] = volume;
    if (open_) Mix_Volume(channel - 1, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

void MixerDevice::setMuted(bool muted) {
    muted_ = muted;
    // Uses the master volume and leaves the channel volumes alone, so unmuting has nothing to
    // restore.
    if (open_) Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

}  // namespace eng::sdl
