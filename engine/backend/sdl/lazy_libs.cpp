/*
 * Defines functions of SDL2_mixer, SDL2_ttf and SDL2_image as wrappers that open the real library
 * with dlopen and forward to it. Each library has one record with its once flag, handle and error;
 * open() fills it a single time, whichever thread comes first, and the query functions read it.
 * The wrappers reach their function through symbol(), which calls open() itself, so
 * openInBackground() is not required and merely gets the loading done sooner. The web build has no
 * wrappers, and there open() only marks the library as ready.
 */
#include "engine/backend/sdl/lazy_libs.h"

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The web build links these libraries statically; only the desktop opens them late.
#ifndef __EMSCRIPTEN__
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <dlfcn.h>
#endif

namespace eng::sdl::lazy {
namespace {

// The state of one library for the life of the process. A failed open is as final as a successful
// one.
struct Library {
    // Not explicit, so that libraries() can list bare file names; the elements are built in place
    // because a once_flag and a mutex cannot be copied or moved.
    Library(const char* f) : file(f) {}
    const char* file;
    std::once_flag once;
    // Atomic so that isOpen() and settled() can read them without waiting for an open in progress.
    // `done` is set last, so whoever sees it also sees the final `ok` and the load error.
    std::atomic<bool> ok{false}, done{false};
    std::mutex mu;  // guards error
    std::string error;
    // Needs no lock: it is written inside the once, and symbol() reads it only after open() has
    // returned true.
    void* handle = nullptr;
};

// In the order of Lib.
Library* libraries() {
    static Library l[] = {"libSDL2_mixer-2.0.so.0", "libSDL2_ttf-2.0.so.0", "libSDL2_image-2.0.so.0"};
    return l;
}

// The enum value is the index: Lib::Ttf is 1 and picks the second file name.
Library& of(Lib lib) { return libraries()[static_cast<size_t>(lib)]; }

// The background opener; joined at exit so no thread is left in the loader.
struct Opener {
    std::mutex mu;
    std::vector<std::thread> threads;
    ~Opener() {
        // Holding the lock while joining cannot deadlock, because the opener threads never take
        // this mutex.
        std::lock_guard<std::mutex> lock(mu);
        for (auto& t : threads)
            if (t.joinable()) t.join();
    }
};

Opener& opener() {
    static Opener o;
    return o;
}

}  // namespace

bool open(Lib lib) {
    Library& l = of(lib);
#ifdef __EMSCRIPTEN__
    std::call_once(l.once, [&l] { l.ok = l.done = true; });
#else
    std::call_once(l.once, [&l] {
        // Never closed: the process keeps what it opened.
        l.handle = dlopen(l.file, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) {
            const char* why = dlerror();
            // openError() may be reading the text on another thread at this moment.
            std::lock_guard<std::mutex> lock(l.mu);
            l.error = std::string("cannot load ") + l.file + ": " + (why ? why : "unknown error");
        }
        l.ok = l.handle != nullptr;
        l.done = true;
    });
#endif
    // Later calls skip the once and return the stored result, so a library that failed is not
    // looked for again.
    return l.ok;
}

bool isOpen(Lib lib) { return of(lib).ok; }

bool settled(Lib lib) { return of(lib).done; }

// Returns a copy made under the lock, since the text may be written by another thread.
std::string openError(Lib lib) {
    Library& l = of(lib);
    std::lock_guard<std::mutex> lock(l.mu);
    return l.error;
}

void openInBackground(std::initializer_list<Lib> libs) {
    // Copied because the array behind an initializer_list does not outlive the call, while the
    // thread does.
    std::vector<Lib> todo(libs);
    libraries();  // made before the opener, so it outlives the opener's threads
    Opener& o = opener();
    std::lock_guard<std::mutex> lock(o.mu);
    // Each call adds a thread. If two lists name the same library, or a wrapper needs it
    // meanwhile, they meet in open()'s once and one of them does the work.
    o.threads.emplace_back([todo] {
        for (Lib lib : todo) open(lib);
    });
}

#ifndef __EMSCRIPTEN__
namespace {
// A function of the library, or nullptr (SDL's error then says why).
void* symbol(Lib lib, const char* name) {
    // Each wrapper keeps the result in a static, a null one included, so it comes here once.
    if (!open(lib)) return nullptr;
    // The lookup must go through the library's handle: this program defines wrappers of the same
    // names, and a global search could return the wrapper, which would then call itself.
    void* fn = dlsym(of(lib).handle, name);
    if (!fn) {
        std::lock_guard<std::mutex> lock(of(lib).mu);
        // Stored in the library's error although the library itself is open, because sayMissing()
        // takes its text from there.
        of(lib).error = std::string("no ") + name + " in " + of(lib).file;
    }
    return fn;
}

// Runs at each failed call, since SDL keeps its error per thread. The text goes through "%s" so
// that a percent sign in it is not read as a format.
void sayMissing(Lib lib) { SDL_SetError("%s", openError(lib).c_str()); }

// What a loader that cannot load answers: nothing, having closed a source it was given.
std::nullptr_t dropped(SDL_RWops* src, int freesrc) {
    // With freesrc set the loader owns the source even when it fails, so not closing it here would
    // leak it. The macro evaluates this only on its failure path.
    if (src && freesrc) SDL_RWclose(src);
    return nullptr;
}
}  // namespace
#endif

}  // namespace eng::sdl::lazy

#ifndef __EMSCRIPTEN__
// Each function looks itself up once; without it, it answers `fail`.
#define ZZ_LAZY(lib, ret, name, params, args, fail)                                        \
    extern "C" ret name params {                                                           \
        using namespace eng::sdl::lazy;                                                    \
        static const auto fn = reinterpret_cast<decltype(&name)>(symbol(Lib::lib, #name)); \
        if (!fn) {                                                                         \
            sayMissing(Lib::lib);                                                          \
            return fail;                                                                   \
        }                                                                                  \
        return fn args;                                                                    \
    }
// Passes void() as the failure value, since a void function may return a void expression; one
// macro body thus serves both kinds.
#define ZZ_LAZY_VOID(lib, name, params, args) ZZ_LAZY(lib, void, name, params, args, void())

// SDL2_mixer
ZZ_LAZY(Mixer, int, Mix_Init, (int flags), (flags), 0)
ZZ_LAZY_VOID(Mixer, Mix_Quit, (void), ())
ZZ_LAZY(Mixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
        (frequency, format, channels, chunksize), -1)
ZZ_LAZY_VOID(Mixer, Mix_CloseAudio, (void), ())
ZZ_LAZY(Mixer, int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), (frequency, format, channels), 0)
ZZ_LAZY(Mixer, int, Mix_AllocateChannels, (int numchans), (numchans), 0)
ZZ_LAZY(Mixer, Mix_Chunk*, Mix_LoadWAV, (const char* file), (file), nullptr)
ZZ_LAZY(Mixer, Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc), dropped(src, freesrc))
ZZ_LAZY(Mixer, Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * mem, Uint32 len), (mem, len), nullptr)
ZZ_LAZY_VOID(Mixer, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
ZZ_LAZY(Mixer, Mix_Music*, Mix_LoadMUS, (const char* file), (file), nullptr)
ZZ_LAZY_VOID(Mixer, Mix_FreeMusic, (Mix_Music * music), (music))
ZZ_LAZY(Mixer, double, Mix_MusicDuration, (Mix_Music * music), (music), -1.0)
ZZ_LAZY(Mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops), -1)
ZZ_LAZY(Mixer, int, Mix_PlayChannelTimed, (int channel, Mix_Chunk* chunk, int loops, int ticks),
        (channel, chunk, loops, ticks), -1)
ZZ_LAZY(Mixer, int, Mix_HaltChannel, (int channel), (channel), 0)
ZZ_LAZY(Mixer, int, Mix_Playing, (int channel), (channel), 0)
ZZ_LAZY(Mixer, int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
ZZ_LAZY(Mixer, int, Mix_MasterVolume, (int volume), (volume), 0)
ZZ_LAZY_VOID(Mixer, Mix_Pause, (int channel), (channel))
ZZ_LAZY_VOID(Mixer, Mix_Resume, (int channel), (channel))
ZZ_LAZY_VOID(Mixer, Mix_HookMusic, (void(SDLCALL * mix_func)(void*, Uint8*, int), void* arg), (mix_func, arg))

// SDL2_ttf
ZZ_LAZY(Ttf, int, TTF_Init, (void), (), -1)
ZZ_LAZY(Ttf, int, TTF_WasInit, (void), (), 0)
ZZ_LAZY_VOID(Ttf, TTF_Quit, (void), ())
ZZ_LAZY(Ttf, TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), (file, ptsize), nullptr)
ZZ_LAZY_VOID(Ttf, TTF_CloseFont, (TTF_Font * font), (font))
ZZ_LAZY(Ttf, int, TTF_FontHeight, (const TTF_Font* font), (font), 0)
ZZ_LAZY(Ttf, int, TTF_FontLineSkip, (const TTF_Font* font), (font), 0)
ZZ_LAZY(Ttf, int, TTF_SizeUTF8, (TTF_Font * font, const char* text, int* w, int* h), (font, text, w, h), -1)
ZZ_LAZY(Ttf, SDL_Surface*, TTF_RenderUTF8_Blended, (TTF_Font * font, const char* text, SDL_Color fg), (font, text, fg),
        nullptr)
ZZ_LAZY(Ttf, SDL_Surface*, TTF_RenderUTF8_Blended_Wrapped,
        (TTF_Font * font, const char* text, SDL_Color fg, Uint32 wrapLength), (font, text, fg, wrapLength), nullptr)

// SDL2_image
ZZ_LAZY(Image, int, IMG_Init, (int flags), (flags), 0)
ZZ_LAZY_VOID(Image, IMG_Quit, (void), ())
ZZ_LAZY(Image, SDL_Surface*, IMG_Load, (const char* file), (file), nullptr)
ZZ_LAZY(Image, SDL_Surface*, IMG_Load_RW, (SDL_RWops * src, int freesrc), (src, freesrc), dropped(src, freesrc))
ZZ_LAZY(Image, SDL_Surface*, IMG_LoadTyped_RW, (SDL_RWops * src, int freesrc, const char* type), (src, freesrc, type),
        dropped(src, freesrc))
ZZ_LAZY(Image, int, IMG_SavePNG, (SDL_Surface * surface, const char* file), (surface, file), -1)
#endif
