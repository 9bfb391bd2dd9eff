/*
 * Decodes an MP3 into one malloc'd block of signed 16-bit samples through mpg123, which is loaded
 * with dlopen at run time instead of being linked. The native decodeMp3 fetches a process-wide
 * function table, restricts a handle to a single output format, scans the file for its length,
 * allocates from that and reads until the stream ends. The result is handed over only in the last
 * step, so a failed decode returns false with a reason and no buffer. The Emscripten build has
 * just a version that refuses.
 */
#include "engine/backend/sdl/track_decoder.h"

#include <cstdlib>
#include <cstring>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <mpg123.h>
#endif

namespace eng::sdl {

#ifdef __EMSCRIPTEN__
// Does not touch the output track, whereas the native version clears it first.
bool decodeMp3(const std::string&, int, int, DecodedTrack&, std::string& why) {
    why = "no mpg123 in this build";
    return false;
}
#else
namespace {
constexpr const char* kLibrary = "libmpg123.so.0";

// The pointer types come from the mpg123 header through decltype, so a call is checked against the
// real signature although nothing is linked. The pointers may be called only when error is empty.
struct Mpg123 {
    decltype(&mpg123_new) create = nullptr;
    decltype(&mpg123_delete) destroy = nullptr;
    decltype(&mpg123_param) param = nullptr;
    decltype(&mpg123_format_none) formatNone = nullptr;
    decltype(&mpg123_format) format = nullptr;
    decltype(&mpg123_open) openFile = nullptr;
    decltype(&mpg123_close) closeFile = nullptr;
    decltype(&mpg123_scan) scan = nullptr;
    decltype(&mpg123_length) length = nullptr;
    decltype(&mpg123_getformat) getFormat = nullptr;
    decltype(&mpg123_read) read = nullptr;
    decltype(&mpg123_info2) info = nullptr;
    decltype(&mpg123_strerror) errorText = nullptr;
    std::string error;  // empty when all of the above are there
};

// Only the first missing name is recorded. Later lookups still run, and one failure is enough to
// make decodeMp3 refuse the whole table.
template <typename F>
void symbol(void* lib, const char* name, F& fn, std::string& error) {
    fn = reinterpret_cast<F>(dlsym(lib, name));
    if (!fn && error.empty()) error = std::string("no ") + name + " in " + kLibrary;
}

Mpg123 load() {
    Mpg123 m;
    // RTLD_NOW makes unresolved dependencies fail here, where they can be reported, and not in the
    // middle of a decode. RTLD_LOCAL keeps the library's symbols out of later global lookups.
    void* lib = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        // dlerror can return null, which must not reach a std::string.
        const char* why = dlerror();
        m.error = std::string("cannot load ") + kLibrary + ": " + (why ? why : "unknown error");
        return m;
    }
    symbol(lib, "mpg123_new", m.create, m.error);
    symbol(lib, "mpg123_delete", m.destroy, m.error);
    symbol(lib, "mpg123_param", m.param, m.error);
    symbol(lib, "mpg123_format_none", m.formatNone, m.error);
    symbol(lib, "mpg123_format", m.format, m.error);
    symbol(lib, "mpg123_open", m.openFile, m.error);
    symbol(lib, "mpg123_close", m.closeFile, m.error);
    symbol(lib, "mpg123_scan", m.scan, m.error);
    symbol(lib, "mpg123_length", m.length, m.error);
    symbol(lib, "mpg123_getformat", m.getFormat, m.error);
    symbol(lib, "mpg123_read", m.read, m.error);
    symbol(lib, "mpg123_info2", m.info, m.error);
    symbol(lib, "mpg123_strerror", m.errorText, m.error);
    return m;  // never closed: the process keeps it
}

// Initialisation of a function-local static is thread-safe, so concurrent first decodes load once.
// A failed load is kept too: later calls get the same error and do not retry.
const Mpg123& mpg123() {
    static const Mpg123 m = load();
    return m;
}

// Cleans up on each return path of decodeMp3. Closing has to come before deleting, because
// deletion ends the handle's life.
struct Handle {
    const Mpg123& m;
    mpg123_handle* h = nullptr;
    bool opened = false;
    ~Handle() {
        if (opened) m.closeFile(h);
        if (h) m.destroy(h);
    }
};
}  // namespace

bool decodeMp3(const std::string& path, int rate, int channels, DecodedTrack& out, std::string& why) {
    // Drops any earlier pointer without freeing it, so a buffer from a previous decode must
    // already have been taken.
    out = {};
    const Mpg123& m = mpg123();
    if (!m.error.empty()) {
        why = m.error;
        return false;
    }
    if (channels != 1 && channels != 2) {
        why = "the device has " + std::to_string(channels) + " channels";
        return false;
    }
    int err = MPG123_OK;
    Handle mh{m, m.create(nullptr, &err)};
    if (!mh.h) {
        why = "mpg123 did not start";
        return false;
    }
    m.param(mh.h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Only the device's own format: a mono file comes out on both channels.
    m.formatNone(mh.h);
    // The format is set before the file is opened. If either call fails, opened is still false and
    // the destructor deletes the handle without closing it.
    if (m.format(mh.h, rate, channels == 2 ? MPG123_STEREO : MPG123_MONO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        m.openFile(mh.h, path.c_str()) != MPG123_OK) {
        why = m.errorText(mh.h);
        return false;
    }
    mh.opened = true;
    long gotRate = 0;
    int gotChannels = 0, encoding = 0;
    // The scan reads the frame headers (and the encoder's tag) for the exact length.
    if (m.scan(mh.h) != MPG123_OK || m.getFormat(mh.h, &gotRate, &gotChannels, &encoding) != MPG123_OK) {
        why = m.errorText(mh.h);
        return false;
    }
    // At its own rate only: the library resamples better than mpg123's quick way.
    mpg123_frameinfo2 frame{};
    // frame.rate is the rate in the file and gotRate the rate of the output. Both must match, or
    // mpg123 would be resampling.
    if (m.info(mh.h, &frame) != MPG123_OK || frame.rate != rate || gotRate != rate || gotChannels != channels ||
        encoding != MPG123_ENC_SIGNED_16) {
        why = "the file is at " + std::to_string(frame.rate) + " Hz";
        return false;
    }
    const off_t samples = m.length(mh.h);
    const size_t frameBytes = static_cast<size_t>(channels) * 2;
    // The length counts samples per channel, and negative values are errors. The product is taken
    // in 64 bits because the result must fit the 32-bit byte count: 7,938,000 stereo samples (180
    // s at 44,100 Hz) need 31,752,000 bytes.
    if (samples <= 0 || static_cast<uint64_t>(samples) * frameBytes > UINT32_MAX) {
        why = "no length";
        return false;
    }
    size_t capacity = static_cast<size_t>(samples) * frameBytes;
    auto* pcm = static_cast<uint8_t*>(std::malloc(capacity));
    size_t used = 0;
    for (;;) {
        if (used == capacity) {
            // The header's length fell short: grow (not met with files that carry their length).
            size_t bigger = capacity + capacity / 4 + 4096;
            // Grows by a quarter plus 4096 bytes, so 1,000,000 becomes 1,254,096. When the size
            // would pass 32 bits or realloc fails, the old block is still valid and the loop ends
            // with what it holds.
            auto* p = bigger <= UINT32_MAX ? static_cast<uint8_t*>(std::realloc(pcm, bigger)) : nullptr;
            if (!p) break;
            pcm = p;
            capacity = bigger;
        }
        size_t done = 0;
        int rc = m.read(mh.h, pcm + used, capacity - used, &done);
        // Counted before rc is looked at, since the call that reports the end or an error may also
        // have delivered bytes.
        used += done;
        if (rc == MPG123_DONE) break;
        // MPG123_NEW_FORMAT announces the output format and is no failure, so reading goes on.
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
            if (used == 0) {
                why = m.errorText(mh.h);
                std::free(pcm);
                return false;
            }
            break;  // a damaged tail: what came before plays
        }
    }
    // Cuts a partial last frame so the channels stay aligned: in stereo, 4 bytes a frame, 4,098
    // bytes become 4,096.
    used -= used % frameBytes;
    if (used == 0) {
        std::free(pcm);
        why = "no sound in the file";
        return false;
    }
    if (used < capacity)
        if (auto* p = static_cast<uint8_t*>(std::realloc(pcm, used))) pcm = p;  // shrinks in place
    out.pcm = pcm;
    out.bytes = static_cast<uint32_t>(used);
    return true;
}
#endif

}  // namespace eng::sdl
