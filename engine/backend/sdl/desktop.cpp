#include "engine/backend/sdl/desktop.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sys/resource.h>

#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/backend/sdl/desktop_settings.h"
#include "engine/backend/sdl/fonts.h"
#include "engine/backend/sdl/lazy_libs.h"
#include "engine/backend/sdl/quiet_stderr.h"
#include "engine/backend/sdl/scene_renderer.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"
#include "engine/system/platform.h"

namespace eng::sdl {
namespace {
bool isWindowless(const char* driver) {
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// SDL falls back to a driver that shows nothing when it finds no display;
// that is only right when someone asked for it.
bool fellBackToNoDisplay(const DesktopOptions& opt) {
    if (!isWindowless(SDL_GetCurrentVideoDriver())) return false;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !(asked && *asked) && opt.screenshotPath.empty();
}

std::string noDisplayLine() {
    const char* x = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    std::string why = (x && *x) || (wayland && *wayland)
                          ? std::string("cannot reach the display ") + (x && *x ? x : wayland)
                          : std::string("DISPLAY and WAYLAND_DISPLAY are not set");
    return "zubzubs: no display to show the window on (" + why +
           "); play headless with: zubzubs --headless --autoplay, or in a virtual display with: xvfb-run -a zubzubs";
}

// What SDL and the sound library printed while starting: with --verbose,
// after our own lines, never before them.
void logLibraryNoise(const std::string& text, bool verbose) {
    if (!verbose) return;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) eng::log("  (library) " + text.substr(start, end - start));
        start = end + 1;
    }
}

constexpr int kMaxTicksPerFrame = 6;
constexpr uint64_t kMaxLagMs = 250;
uint64_t tickMs(uint64_t tick) { return tick * 1000 / 60; }

// F12: the window as it is now, into the data dir's screenshots folder.
void saveWindowShot(SdlBackend& backend, uint64_t frame) {
    std::filesystem::path dir = eng::documentsDir() / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = dir / ("zubzubs-" + std::to_string(frame) + ".png");
    // The player asked for it: say where it went, at a level a player sees.
    if (backend.savePng(file.string()))
        eng::logWarning("screenshot: wrote " + file.string() + " (frame " + std::to_string(frame) + ")");
}

bool envIs(const char* name, const char* value) {
    const char* v = SDL_getenv(name);
    return v && std::strcmp(v, value) == 0;
}

int frameRate(SDL_Window* w) {
    SDL_DisplayMode mode{};
    int index = std::max(0, SDL_GetWindowDisplayIndex(w));
    if (SDL_GetCurrentDisplayMode(index, &mode) != 0 || mode.refresh_rate <= 0) return 60;
    return std::min(mode.refresh_rate, 60);
}

// With the bytes of decoded pictures and sounds held then, which the memory
// benchmark tells from other growth.
void reportResident(uint64_t minute, SdlBackend& backend) {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return;
    unsigned long pages = 0, resident = 0;
    if (std::fscanf(f, "%lu %lu", &pages, &resident) == 2)
        std::fprintf(stderr, "resident: minute %llu %ld kB; textures %zu B, sounds %zu B\n",
                     static_cast<unsigned long long>(minute),
                     static_cast<long>(resident) * (sysconf(_SC_PAGESIZE) / 1024),
                     backend.sceneRenderer().textures().bytes(), backend.mixer().bytes());
    std::fclose(f);
}

long peakResidentKb() {
    rusage ru{};
    return getrusage(RUSAGE_SELF, &ru) == 0 ? ru.ru_maxrss : 0;
}

void shutDownLibraries() {
    Fonts::get().closeAll();
    // Only those that were opened: asking one that was not would open it.
    if (lazy::isOpen(lazy::Lib::Ttf) && TTF_WasInit()) TTF_Quit();
    if (lazy::isOpen(lazy::Lib::Image)) IMG_Quit();
    SDL_Quit();
}

// What the first frame does without: the sound and font libraries, the sound
// device and the window's icon. Once that frame is up the libraries open on a
// thread of their own; the device opens at the frame after they are in.
class AfterFirstFrame {
public:
    void frameShown(SdlBackend& backend) {
        if (started_) return;
        started_ = true;
        lazy::openInBackground({lazy::Lib::Mixer, lazy::Lib::Ttf});
        backend.setIcon();
    }
    // Once a frame.
    void poll(SdlBackend& backend, bool verbose) {
        if (!started_ || backend.mixer().opened() || !lazy::settled(lazy::Lib::Mixer)) return;
        QuietStderr quiet;  // the sound library probing for devices
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            backend.mixer().open();
        } else {
            eng::logWarning(std::string("audio: no sound device: ") + SDL_GetError() + "; the game plays silently");
            backend.mixer().goSilent();
        }
        logLibraryNoise(quiet.take(), verbose);
    }

private:
    bool started_ = false;
};
}  // namespace

int runDesktop(const DesktopOptions& opt, std::function<void()> startGame) {
#ifdef __GLIBC__
    // Big blocks (decoded pictures, the software renderer's turned copies)
    // from and back to the system. Left to itself glibc raises these limits
    // as big blocks come and go, and an hour of play keeps some 30 MB it no
    // longer uses (bench/memory_bench.cpp).
    mallopt(M_MMAP_THRESHOLD, 2 << 20);
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
#endif
    // Fingers come as finger events and the mouse as mouse events: neither
    // is made into the other, so nothing is handled twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    auto quiet = std::make_unique<QuietStderr>();
    // Sound starts after the first frame (AfterFirstFrame).
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        eng::logError(std::string("video: cannot start: ") + SDL_GetError() +
                      " (no display? run with --headless, or set SDL_VIDEODRIVER=dummy for screenshots)");
        logLibraryNoise(quiet->take(), opt.verbose);
        return 1;
    }
    if (fellBackToNoDisplay(opt)) {
        eng::logError(noDisplayLine());
        logLibraryNoise(quiet->take(), opt.verbose);
        SDL_Quit();
        return 1;
    }
    int rc = 0;
    {
        // Screenshots and benchmarks want the same window every time.
        const bool remember = opt.screenshotPath.empty() && opt.fastMinutes <= 0;
        const std::filesystem::path settingsFile = remember ? desktopSettingsFile() : std::filesystem::path();
        const DesktopSettings saved = loadDesktopSettings(settingsFile);
        const bool fullscreen = opt.fullscreen || (!opt.window && saved.fullscreen);
        // The window at its place and size from the start, in the device's
        // shape; shown once the game has started.
        const PlatformInfo& device = eng::platformInfo();
        SdlBackend backend(desktopWindow(device.pixelW, device.pixelH, fullscreen, saved.window));
        logLibraryNoise(quiet->take(), opt.verbose);
        quiet.reset();
        if (!backend.ok()) {
            shutDownLibraries();
            return 1;
        }
        backend.setMuted(opt.mute);
        eng::setBackend(&backend);
        Fonts::get().holdTexts(true);
        if (startGame) startGame();
        backend.showWindow();
        AfterFirstFrame afterFirstFrame;

        const bool exitAfterFirstFrame = envIs("ZZ_EXIT_AFTER_FIRST_FRAME", "1");
        const bool wantShot = !opt.screenshotPath.empty();
        const double periodMs = 1000.0 / frameRate(backend.window());
        const double perfToMs = 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
        bool shotTaken = false, shown = false;
        long peakBeforeShotKb = 0;  // the screenshot's own buffers are not the game's
        const bool fast = opt.fastMinutes > 0;
        const uint64_t fastEndMs = fast ? static_cast<uint64_t>(opt.fastMinutes * 60000) : 0;
        if (opt.inPump) backend.setPumpHook(opt.inPump);
        if (opt.playerInput) backend.setPlayerInput(opt.playerInput);
        uint64_t ticks = 0;
        // The game runs on whole 60 Hz ticks, as the headless build does, so a
        // recording replays to the same state. The first is due at once.
        uint64_t clockStart = SDL_GetTicks64() - tickMs(1);
        for (;;) {
            uint64_t frameStart = SDL_GetPerformanceCounter();
            const uint64_t wallMs = SDL_GetTicks64() - clockStart;
            int ran = 0;
            bool ending = false;
            // A fast run takes one tick each time round, as fast as the machine draws.
            while (ran < kMaxTicksPerFrame && (fast ? ran == 0 : tickMs(ticks + 1) <= wallMs)) {
                ++ticks;
                ++ran;
                eng::stepFrame(tickMs(ticks));
                if (opt.everyFrame) opt.everyFrame();
                ending = backend.closeRequested() || eng::exitRequested() || (fast && tickMs(ticks) >= fastEndMs);
                if (ending) break;
            }
            if (ending) break;
            // Far behind (a stall, a debugger): the clock slips rather than rushing to catch up.
            if (!fast && wallMs > tickMs(ticks) + kMaxLagMs) clockStart = SDL_GetTicks64() - tickMs(ticks);
            const uint64_t nowMs = tickMs(ticks);
            bool shotDue = wantShot && nowMs >= static_cast<uint64_t>(std::max(0, opt.screenshotAtMs));
            // A fast run draws one tick in six: the picture still changes, the clock runs ahead.
            const bool drawThis = ran > 0 && (!fast || ticks % 6 == 0);
            if ((!backend.isMinimized() && drawThis) || shotDue) {
                backend.draw();
                if (backend.takeShotRequest()) saveWindowShot(backend, eng::frameCount());
                if (shotDue) {
                    shotTaken = true;
                    peakBeforeShotKb = peakResidentKb();
                    rc = backend.savePng(opt.screenshotPath) ? 0 : 1;
                    if (rc == 0) eng::log("screenshot: wrote " + opt.screenshotPath);
                    break;
                }
                backend.show();
                shown = true;
            }
            if (exitAfterFirstFrame) {
                // Benchmark mode: the time to the first frame, without the tear-down.
                std::fflush(nullptr);
                _exit(0);
            }
            // A fast run reports its resident memory once a virtual minute (memory benchmark).
            if (fast && ticks % 3600 == 0) reportResident(nowMs / 60000, backend);
            if (shown) afterFirstFrame.frameShown(backend);
            afterFirstFrame.poll(backend, opt.verbose);
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) * perfToMs;
            if (!fast && spent < periodMs) SDL_Delay(static_cast<Uint32>(periodMs - spent));
        }
        if (wantShot && !shotTaken) {
            eng::logError("zubzubs: the game ended before the screenshot at " + std::to_string(opt.screenshotAtMs) +
                          " ms; " + opt.screenshotPath + " was not written");
            rc = 1;
        }
        if (remember) saveDesktopSettings(settingsFile, {backend.isFullscreen(), backend.windowedPlace()});
        eng::lifecycle().notify(SystemEvent::Exit);
        if (envIs("ZZ_REPORT_TEXTURES", "1")) {  // for the memory benchmark
            TextureCache& t = backend.sceneRenderer().textures();
            eng::log("textures: " + std::to_string(t.imageCount() + t.textCount()) + " decoded, " +
                     std::to_string(t.bytes()) + " bytes; sounds: " + std::to_string(backend.mixer().bytes()) +
                     " bytes; peak before the screenshot: " + std::to_string(peakBeforeShotKb) + " kB");
        }
        eng::setBackend(nullptr);
        Fonts::get().holdTexts(false);
    }
    shutDownLibraries();
    return rc;
}

}  // namespace eng::sdl
