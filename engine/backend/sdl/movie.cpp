/*
 * Plays a movie file through FFmpeg, with the picture on an SDL texture and the sound through
 * SDL_mixer's music hook. Movie::open loads the libraries, opens the video stream, decodes the
 * whole sound in advance and puts the first picture on the texture before the sound starts. After
 * that the caller's clock drives the picture: update(elapsedMs) decodes up to that time and
 * refreshes the texture, and draw copies it to the renderer. The audio thread meanwhile consumes
 * the sound at its own pace through feed, sharing the volume and the read position with this side
 * as atomics. Picture and sound use separate Decoders, each reading the file on its own.
 */
#include "engine/backend/sdl/movie.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/audio/mixer.h"

namespace eng::sdl {
namespace {

// Sound beyond this is not decoded: it is held whole in memory for the mixer.
constexpr int kMaxSoundSeconds = 300;

// The libraries of the FFmpeg these headers belong to, by their ABI names.
std::string soname(const char* lib, int major) { return std::string(lib) + ".so." + std::to_string(major); }

// FFmpeg's functions as pointers filled in at run time. decltype on the headers' declarations
// gives each pointer the exact signature without linking to the function. Macros and inline
// helpers such as av_q2d come from the headers and need no entry here. The pointers may be called
// only when `error` is empty.
struct Av {
    decltype(&avformat_open_input) openInput = nullptr;
    decltype(&avformat_find_stream_info) findStreamInfo = nullptr;
    decltype(&av_find_best_stream) findBestStream = nullptr;
    decltype(&av_read_frame) readFrame = nullptr;
    decltype(&avformat_close_input) closeInput = nullptr;
    decltype(&avcodec_alloc_context3) allocCodec = nullptr;
    decltype(&avcodec_parameters_to_context) codecParameters = nullptr;
    decltype(&avcodec_open2) openCodec = nullptr;
    decltype(&avcodec_send_packet) sendPacket = nullptr;
    decltype(&avcodec_receive_frame) receiveFrame = nullptr;
    decltype(&avcodec_free_context) freeCodec = nullptr;
    decltype(&av_packet_alloc) allocPacket = nullptr;
    decltype(&av_packet_free) freePacket = nullptr;
    decltype(&av_packet_unref) unrefPacket = nullptr;
    decltype(&av_frame_alloc) allocFrame = nullptr;
    decltype(&av_frame_free) freeFrame = nullptr;
    decltype(&av_strerror) errorText = nullptr;
    decltype(&av_log_set_level) setLogLevel = nullptr;
    decltype(&av_channel_layout_default) defaultLayout = nullptr;
    decltype(&sws_getCachedContext) scaler = nullptr;
    decltype(&sws_scale) scale = nullptr;
    decltype(&sws_freeContext) freeScaler = nullptr;
    decltype(&swr_alloc_set_opts2) resampler = nullptr;
    decltype(&swr_init) initResampler = nullptr;
    decltype(&swr_convert) resample = nullptr;
    decltype(&swr_free) freeResampler = nullptr;
    std::string error;  // empty when all of the above are there
};

// Keeps only the first error, so a later failure that follows from it does not hide the cause.
// RTLD_NOW makes unresolved symbols fail here instead of in the middle of playback, and RTLD_LOCAL
// keeps FFmpeg's names from resolving symbols of libraries loaded later.
void* openLibrary(const std::string& name, std::string& error) {
    void* lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib && error.empty()) {
        const char* why = dlerror();
        error = "cannot load " + name + ": " + (why ? why : "unknown error");
    }
    return lib;
}

// Looks up one function and stores it in `fn`, whose type the caller's field decides. With a null
// `lib` the pointer stays null and nothing is reported, because openLibrary has already recorded
// why.
template <typename F>
void symbol(void* lib, const char* name, F& fn, std::string& error) {
    if (!lib) return;
    fn = reinterpret_cast<F>(dlsym(lib, name));
    if (!fn && error.empty()) error = std::string("no ") + name + " in FFmpeg's libraries";
}

// The major versions come from the headers compiled against, because this code reads FFmpeg's
// structs directly and their layout has to match the loaded library. Libraries that others depend
// on are opened first, so the first error names the one that is really absent.
Av load() {
    Av a;
    void* util = openLibrary(soname("libavutil", LIBAVUTIL_VERSION_MAJOR), a.error);
    void* resample = openLibrary(soname("libswresample", LIBSWRESAMPLE_VERSION_MAJOR), a.error);
    void* scale = openLibrary(soname("libswscale", LIBSWSCALE_VERSION_MAJOR), a.error);
    void* codec = openLibrary(soname("libavcodec", LIBAVCODEC_VERSION_MAJOR), a.error);
    void* format = openLibrary(soname("libavformat", LIBAVFORMAT_VERSION_MAJOR), a.error);
    symbol(format, "avformat_open_input", a.openInput, a.error);
    symbol(format, "avformat_find_stream_info", a.findStreamInfo, a.error);
    symbol(format, "av_find_best_stream", a.findBestStream, a.error);
    symbol(format, "av_read_frame", a.readFrame, a.error);
    symbol(format, "avformat_close_input", a.closeInput, a.error);
    symbol(codec, "avcodec_alloc_context3", a.allocCodec, a.error);
    symbol(codec, "avcodec_parameters_to_context", a.codecParameters, a.error);
    symbol(codec, "avcodec_open2", a.openCodec, a.error);
    symbol(codec, "avcodec_send_packet", a.sendPacket, a.error);
    symbol(codec, "avcodec_receive_frame", a.receiveFrame, a.error);
    symbol(codec, "avcodec_free_context", a.freeCodec, a.error);
    symbol(codec, "av_packet_alloc", a.allocPacket, a.error);
    symbol(codec, "av_packet_free", a.freePacket, a.error);
    symbol(codec, "av_packet_unref", a.unrefPacket, a.error);
    symbol(util, "av_frame_alloc", a.allocFrame, a.error);
    symbol(util, "av_frame_free", a.freeFrame, a.error);
    symbol(util, "av_strerror", a.errorText, a.error);
    symbol(util, "av_log_set_level", a.setLogLevel, a.error);
    symbol(util, "av_channel_layout_default", a.defaultLayout, a.error);
    symbol(scale, "sws_getCachedContext", a.scaler, a.error);
    symbol(scale, "sws_scale", a.scale, a.error);
    symbol(scale, "sws_freeContext", a.freeScaler, a.error);
    symbol(resample, "swr_alloc_set_opts2", a.resampler, a.error);
    symbol(resample, "swr_init", a.initResampler, a.error);
    symbol(resample, "swr_convert", a.resample, a.error);
    symbol(resample, "swr_free", a.freeResampler, a.error);
    // The player says in one line of its own what went wrong.
    if (a.error.empty()) a.setLogLevel(AV_LOG_QUIET);
    return a;  // never closed: the process keeps them
}

// Loaded at the first movie.
const Av& av() {
    // The static is initialised once, even with several threads calling. A failed load is kept
    // too: later movies get the same error without another try.
    static const Av a = load();
    return a;
}

// Needs the libraries loaded, since the text itself comes from av_strerror. A code it has no text
// for is given as its number.
std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av().errorText(code, text, sizeof text) < 0) return "error " + std::to_string(code);
    return text;
}

// One stream of a file and its decoder.
struct Decoder {
    // These stay null until open() reaches them, so the destructor can clean up after an open()
    // that stopped at any step.
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    // Set once the file has no more packets and the decoder has been told to drain.
    bool inputDone = false;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        const Av& a = av();
        if (packet) a.freePacket(&packet);
        if (codec) a.freeCodec(&codec);
        if (format) a.closeInput(&format);
    }

    // The file's main stream of this type, ready to decode. False with the
    // reason in `error`; a file without such a stream leaves `error` empty.
    bool open(const std::string& path, AVMediaType type, std::string& error) {
        const Av& a = av();
        // On failure avformat_open_input leaves `format` null, so the destructor has nothing to
        // close.
        int r = a.openInput(&format, path.c_str(), nullptr, nullptr);
        if (r < 0) {
            error = avError(r);
            return false;
        }
        if ((r = a.findStreamInfo(format, nullptr)) < 0) {
            error = avError(r);
            return false;
        }
        const AVCodec* decoder = nullptr;
        r = a.findBestStream(format, type, -1, -1, &decoder, 0);
        // Returned without touching `error`: this is how callers tell a file without such a stream
        // from a broken one.
        if (r == AVERROR_STREAM_NOT_FOUND) return false;
        if (r < 0 || !decoder) {
            error = r < 0 ? avError(r) : "no decoder";
            return false;
        }
        stream = r;
        codec = a.allocCodec(decoder);
        packet = a.allocPacket();
        if (!codec || !packet) {
            error = "out of memory";
            return false;
        }
        // The parameters have to be copied before the codec is opened, as they carry the size,
        // sample format and extra data the decoder starts from.
        if ((r = a.codecParameters(codec, format->streams[stream]->codecpar)) < 0 ||
            (r = a.openCodec(codec, decoder, nullptr)) < 0) {
            error = avError(r);
            return false;
        }
        return true;
    }

    // The stream's next frame into `frame`. False at its end, or on an error
    // (then `error` says why).
    bool next(AVFrame* frame, std::string& error) {
        const Av& a = av();
        // Asks the decoder for a frame first and reads a packet only when it wants more input. One
        // packet may give no frame or several, so the loop runs until a frame, the end or an
        // error.
        for (;;) {
            int r = a.receiveFrame(codec, frame);
            if (r == 0) return true;
            if (r == AVERROR_EOF) return false;
            // EAGAIN means the decoder needs another packet. After draining has begun there is
            // none to give, so it counts as an error then.
            if (r != AVERROR(EAGAIN) || inputDone) {
                error = avError(r);
                return false;
            }
            r = a.readFrame(format, packet);
            if (r == AVERROR_EOF) {
                inputDone = true;
                a.sendPacket(codec, nullptr);  // let the decoder give what it holds
                continue;
            }
            if (r < 0) {
                error = avError(r);
                return false;
            }
            // Nothing waits in the decoder here, so it takes the packet whole.
            r = packet->stream_index == stream ? a.sendPacket(codec, packet) : 0;
            // Released before the result is checked, so a refused packet does not leak. Packets of
            // other streams are dropped here as well.
            a.unrefPacket(packet);
            if (r < 0) {
                error = avError(r);
                return false;
            }
        }
    }

    // Turns a stream timestamp into milliseconds from the stream's own start. With a time base of
    // 1/90000 and a start of 180000, timestamp 183600 gives 3600 / 90000 * 1000 = 40 ms.
    double msOf(int64_t ts) const {
        const AVStream* s = format->streams[stream];
        const int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
        return static_cast<double>(ts - start) * av_q2d(s->time_base) * 1000;
    }
};

// The whole sound in the mixer's format; the audio thread reads it through the music hook.
struct Sound {
    // Complete before the hook is set and unchanged afterwards, so the audio thread reads it
    // without a lock.
    std::vector<uint8_t> pcm;
    Uint16 format = AUDIO_S16SYS;
    int bytesPerSecond = 0;
    // Bytes already handed to the mixer; feed alone moves it forward.
    std::atomic<size_t> played{0};
    std::atomic<int> volume{MIX_MAX_VOLUME};
};

// Runs on the audio thread. `at` never passes the end of the samples because n is capped by what
// is left, so the subtraction cannot wrap; once the sound is over n is 0 and nothing is mixed.
void feed(void* user, Uint8* stream, int len) {
    auto* s = static_cast<Sound*>(user);
    const size_t at = s->played.load(std::memory_order_relaxed);
    const size_t n = std::min(static_cast<size_t>(len), s->pcm.size() - at);
    // The stream holds silence already; the rest of it stays silent.
    if (n > 0) SDL_MixAudioFormat(stream, s->pcm.data() + at, s->format, static_cast<Uint32>(n), s->volume.load());
    s->played.store(at + n, std::memory_order_relaxed);
}

// The movie's sound decoded for the open mixer, or nullptr: no mixer, no
// sound in the file, or a sound that cannot be decoded (`error` says why).
std::unique_ptr<Sound> decodeSound(const std::string& path, std::string& error) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate <= 0 || channels <= 0) return nullptr;
    // Only native-endian 16-bit integers and 32-bit floats are handled, both interleaved, which
    // lets convert work with a single output buffer.
    const AVSampleFormat out = format == AUDIO_S16SYS   ? AV_SAMPLE_FMT_S16
                               : format == AUDIO_F32SYS ? AV_SAMPLE_FMT_FLT
                                                        : AV_SAMPLE_FMT_NONE;
    if (out == AV_SAMPLE_FMT_NONE) {
        error = "the mixer's sample format is not one the player writes";
        return nullptr;
    }
    Decoder d;
    if (!d.open(path, AVMEDIA_TYPE_AUDIO, error)) return nullptr;
    const Av& a = av();
    AVChannelLayout outLayout{}, inLayout = d.codec->ch_layout;
    a.defaultLayout(&outLayout, channels);
    // Some files give only a channel count. The resampler needs a real layout, so the usual one
    // for that count is assumed, such as stereo for 2.
    if (inLayout.order == AV_CHANNEL_ORDER_UNSPEC) a.defaultLayout(&inLayout, inLayout.nb_channels);
    SwrContext* swr = nullptr;
    int r = a.resampler(&swr, &outLayout, out, rate, &inLayout, d.codec->sample_fmt, d.codec->sample_rate, 0, nullptr);
    if (r >= 0) r = a.initResampler(swr);
    // The sample rate is checked here because convert divides by it.
    if (r < 0 || d.codec->sample_rate <= 0) {
        error = r < 0 ? avError(r) : "no sample rate";
        if (swr) a.freeResampler(&swr);
        return nullptr;
    }

    auto sound = std::make_unique<Sound>();
    sound->format = format;
    const int frameBytes = channels * (out == AV_SAMPLE_FMT_S16 ? 2 : 4);
    sound->bytesPerSecond = rate * frameBytes;
    // At 44100 Hz, stereo, 16-bit, a second takes 176400 bytes, so the limit is 52920000 bytes. It
    // is tested before each frame, so the last one may go slightly over.
    const size_t most = static_cast<size_t>(kMaxSoundSeconds) * static_cast<size_t>(sound->bytesPerSecond);
    std::vector<uint8_t>& pcm = sound->pcm;
    // Appends what the resampler gives for `in` (nullptr: what it still holds).
    auto convert = [&](const uint8_t** in, int inSamples) {
        // Room in samples per channel, with 256 spare for rounding and for what the resampler held
        // back. 1024 samples from 48000 to 44100 Hz give 940 + 256 = 1196. The buffer grows by
        // that much and is then cut back to what was really written, or to its old size on an
        // error.
        const int room = static_cast<int>(int64_t(inSamples) * rate / d.codec->sample_rate) + 256;
        const size_t at = pcm.size();
        pcm.resize(at + static_cast<size_t>(room) * static_cast<size_t>(frameBytes));
        uint8_t* to = pcm.data() + at;
        const int got = a.resample(swr, &to, room, in, inSamples);
        pcm.resize(at + static_cast<size_t>(std::max(got, 0)) * static_cast<size_t>(frameBytes));
        if (got < 0) error = avError(got);
        return got >= 0;
    };
    AVFrame* frame = a.allocFrame();
    while (frame && pcm.size() < most && d.next(frame, error))
        if (!convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples)) break;
    // The flush gets the resampler's held-back tail. After a fault it is skipped, so the first
    // error stays the one reported.
    if (error.empty()) convert(nullptr, 0);
    if (frame) a.freeFrame(&frame);
    a.freeResampler(&swr);
    if (pcm.empty()) return nullptr;
    error.clear();  // what decoded before a fault still plays
    return sound;
}

// The sound follows the game's: silent when every channel is (the sound
// switch is off) or when the device is muted.
int gameVolume() {
    // Takes the loudest channel's volume times the master volume; passing -1 only reads the
    // master. A master of 128 and a loudest channel of 0.5 give 64.
    float loudest = 0;
    for (int ch = 1; ch <= Mixer::kChannels; ++ch) loudest = std::max(loudest, eng::audio().volume(ch));
    return static_cast<int>(std::lround(static_cast<float>(Mix_MasterVolume(-1)) * loudest));
}

}  // namespace

// Everything a playing movie owns. The destructor's body runs before the members are destroyed, so
// the hook is off before `sound` is freed.
struct Movie::Impl {
    Decoder video;
    AVFrame* shown = nullptr;  // the frame on screen
    AVFrame* ahead = nullptr;  // the next frame, decoded before it is due
    // haveAhead says that `ahead` holds a decoded frame not yet shown; videoOver says that no more
    // frames will come, at the end or after an error.
    bool haveAhead = false, videoOver = false;
    // lastMs is the exact time of the frame in `shown`, with -1 for none yet. The 40 ms frame
    // length (25 per second) stands when the file gives no usable rate.
    double aheadMs = 0, lastMs = -1, frameMs = 40;
    // The shown frame's time rounded to whole milliseconds; -1 until the first frame is taken.
    int64_t pictureMs = -1;
    uint32_t headerMs = 0;  // the length the container gives
    int w = 0, h = 0;
    SwsContext* scaler = nullptr;
    SDL_Texture* texture = nullptr;
    std::unique_ptr<Sound> sound;
    bool hooked = false;
    // Once set, the movie is finished: update returns false from then on.
    std::string error;
    std::string soundError;  // the picture plays on without it

    ~Impl() {
        if (hooked) {
            Mix_HookMusic(nullptr, nullptr);  // returns once the audio thread has let go of the sound
            Mix_Resume(-1);
        }
        const Av& a = av();
        if (shown) a.freeFrame(&shown);
        if (ahead) a.freeFrame(&ahead);
        if (scaler) a.freeScaler(scaler);
        if (texture) SDL_DestroyTexture(texture);
    }

    // A frame without a timestamp is placed one frame length after the last: after 80 ms at 40 ms
    // a frame it is due at 120. Without a previous frame it is due at 0.
    double timeOf(const AVFrame* f) const {
        const int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        if (ts == AV_NOPTS_VALUE) return lastMs < 0 ? 0 : lastMs + frameMs;
        return video.msOf(ts);
    }

    // Converts `shown` into the texture. The renderer is used only to create the texture on the
    // first call, so later calls may pass nullptr.
    bool show(SDL_Renderer* renderer) {
        const Av& a = av();
        if (!texture) {
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!texture) {
                error = std::string("no texture for the picture: ") + SDL_GetError();
                return false;
            }
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        }
        // Reuses the context while the input stays the same and replaces it when the frame's size
        // or format changes, so the result must be stored back. The output stays w by h, so a
        // change of size within the stream still fits the texture.
        scaler = a.scaler(scaler, shown->width, shown->height, static_cast<AVPixelFormat>(shown->format), w, h,
                          AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        void* pixels = nullptr;
        int pitch = 0;
        if (!scaler || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
            error = "cannot convert the picture";
            return false;
        }
        // RGBA is one packed plane, so only the first pointer and stride are used. The stride is
        // the texture's own pitch, which may be wider than w * 4.
        uint8_t* to[4] = {static_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
        int stride[4] = {pitch, 0, 0, 0};
        a.scale(scaler, shown->data, shown->linesize, 0, shown->height, to, stride);
        SDL_UnlockTexture(texture);
        return true;
    }
};

Movie::Movie(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, as deleting it requires.
Movie::~Movie() = default;

std::unique_ptr<Movie> Movie::open(const std::string& path, SDL_Renderer* renderer, std::string& error) {
    error.clear();
    const Av& a = av();
    // Checked before anything else: with an error here some of the function pointers are null.
    if (!a.error.empty()) {
        error = a.error;
        return nullptr;
    }
    auto m = std::make_unique<Impl>();
    if (!m->video.open(path, AVMEDIA_TYPE_VIDEO, error)) {
        if (error.empty()) error = "no picture in it";
        return nullptr;
    }
    m->w = m->video.codec->width;
    m->h = m->video.codec->height;
    m->shown = a.allocFrame();
    m->ahead = a.allocFrame();
    if (m->w <= 0 || m->h <= 0 || !m->shown || !m->ahead) {
        error = "no picture size";
        return nullptr;
    }
    const AVStream* st = m->video.format->streams[m->video.stream];
    // The average rate is preferred, with r_frame_rate as the fallback. 24000/1001 gives about
    // 41.7 ms a frame.
    AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) m->frameMs = 1000 / av_q2d(rate);
    // The container counts in microseconds, so dividing by 1000 gives milliseconds: 12345678
    // becomes 12345. The cap keeps the value within the 32-bit field.
    if (m->video.format->duration != AV_NOPTS_VALUE && m->video.format->duration > 0)
        m->headerMs =
            static_cast<uint32_t>(std::min<int64_t>(m->video.format->duration / (AV_TIME_BASE / 1000), INT32_MAX));

    std::string soundError;
    // A sound that fails goes into soundError, not `error`, because anything in `error` would end
    // the movie.
    m->sound = decodeSound(path, soundError);
    m->soundError = std::move(soundError);
    std::unique_ptr<Movie> movie(new Movie(std::move(m)));
    Impl& im = *movie->impl_;
    // The first picture, up on the texture before the movie counts as playing.
    if (!movie->update(0) || im.pictureMs < 0 || !im.show(renderer)) {
        error = im.error.empty() ? "no picture decodes" : im.error;
        return nullptr;
    }
    if (im.sound) {
        // The volume is set before the hook, so the first block of sound already plays at the
        // right level.
        im.sound->volume = gameVolume();
        Mix_Pause(-1);  // the game's channels wait while the movie speaks
        Mix_HookMusic(feed, im.sound.get());
        im.hooked = true;
    }
    return movie;
}

// Moves the picture to elapsedMs, counted from the movie's start, and returns whether the movie is
// still running. Time should not go backwards, as frames passed over are gone.
bool Movie::update(uint64_t elapsedMs) {
    Impl& m = *impl_;
    if (!m.error.empty()) return false;
    if (m.sound) m.sound->volume = gameVolume();
    const auto now = static_cast<double>(elapsedMs);
    bool changed = false;
    // Frames that came due since the last update; only the latest is shown.
    while (!m.videoOver) {
        if (!m.haveAhead) {
            if (!m.video.next(m.ahead, m.error)) {
                m.videoOver = true;
                break;
            }
            m.haveAhead = true;
            m.aheadMs = m.timeOf(m.ahead);
        }
        // The first frame is taken even if it is due later, so there is a picture from the start.
        // At 25 frames a second and 100 ms elapsed, the frames at 0, 40 and 80 are taken and the
        // one at 120 waits in `ahead`.
        if (m.aheadMs > now && m.pictureMs >= 0) break;
        // Swapping the pointers avoids a copy; the frame shown before becomes the buffer for the
        // next decode.
        std::swap(m.shown, m.ahead);
        m.haveAhead = false;
        m.lastMs = m.aheadMs;
        m.pictureMs = static_cast<int64_t>(std::lround(m.aheadMs));
        changed = true;
    }
    if (!m.error.empty()) return false;
    // Converting happens once after the loop, so frames skipped by a slow update cost only their
    // decoding.
    if (changed && m.texture && !m.show(nullptr)) return false;
    // After the last frame the picture stays up until its own time and the sound are over.
    return !m.videoOver || elapsedMs < lengthMs();
}

// Clears the whole output to black and fits the picture in the middle with its proportions kept;
// presenting is left to the caller.
void Movie::draw(SDL_Renderer* renderer) const {
    const Impl& m = *impl_;
    if (!m.texture || !renderer) return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    Uint8 r = 0, g = 0, b = 0, alpha = 0;
    // SDL_RenderClear uses the draw colour, so the caller's colour is saved and put back.
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &alpha);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, r, g, b, alpha);
    // The smaller ratio makes both sides fit. A 640x480 movie on 1920x1080 has ratios 3 and 2.25,
    // so it is drawn at 1440x1080 with 240 black pixels on each side.
    const float scale =
        std::min(static_cast<float>(ow) / static_cast<float>(m.w), static_cast<float>(oh) / static_cast<float>(m.h));
    const int w = static_cast<int>(std::lround(static_cast<float>(m.w) * scale));
    const int h = static_cast<int>(std::lround(static_cast<float>(m.h) * scale));
    const SDL_Rect to{(ow - w) / 2, (oh - h) / 2, w, h};
    SDL_RenderCopy(renderer, m.texture, nullptr, &to);
}

int Movie::width() const { return impl_->w; }
int Movie::height() const { return impl_->h; }

// The value can change when the picture runs out. With the last frame at 9960 ms, 40 ms a frame
// and 10050 ms of sound, it becomes 10050.
uint32_t Movie::lengthMs() const {
    const Impl& m = *impl_;
    // The container's word until the picture has run out; then what the
    // picture and the sound really hold, so a wrong header never holds the
    // last picture on screen.
    const double picture = m.videoOver ? m.lastMs + m.frameMs : m.headerMs;
    return std::max(static_cast<uint32_t>(std::lround(picture)), soundMs());
}

int64_t Movie::pictureMs() const { return impl_->pictureMs; }

// Worked out from the decoded bytes, not from the file's header: 1764000 bytes at 176400 a second
// are 10000 ms. The divisor is positive because decodeSound refuses a zero rate or channel count.
uint32_t Movie::soundMs() const {
    const Sound* s = impl_->sound.get();
    return s ? static_cast<uint32_t>(s->pcm.size() * 1000 / static_cast<size_t>(s->bytesPerSecond)) : 0;
}

// Empty after a normal end, so when update returns false this tells a finished movie from a failed
// one.
const std::string& Movie::error() const { return impl_->error; }

const std::string& Movie::soundError() const { return impl_->soundError; }

}  // namespace eng::sdl
