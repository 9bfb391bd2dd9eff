#include "engine/backend/sdl/desktop.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/backend/sdl/fonts.h"
#include "engine/backend/sdl/scene_renderer.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/log.h"

namespace eng::sdl {
namespace {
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

void shutDownLibraries() {
    Fonts::get().closeAll();
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}
}  // namespace

int runDesktop(const DesktopOptions& opt, std::function<void()> startGame) {
    // Only mouse events act as the finger; touch screens send them too.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        eng::log(std::string("audio: no sound device: ") + SDL_GetError());
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            eng::log(std::string("video: cannot start: ") + SDL_GetError() +
                     " (no display? run with --headless, or set SDL_VIDEODRIVER=dummy for screenshots)");
            return 1;
        }
    }
    int rc = 0;
    {
        SdlBackend backend(BackendOptions{360, 540, true});
        if (!backend.ok()) {
            shutDownLibraries();
            return 1;
        }
        backend.setMuted(opt.mute);
        eng::setBackend(&backend);
        if (startGame) startGame();
        backend.fitWindowToContent(opt.fullscreen && !opt.window);

        const bool exitAfterFirstFrame = envIs("ZZ_EXIT_AFTER_FIRST_FRAME", "1");
        const bool wantShot = !opt.screenshotPath.empty();
        const double periodMs = 1000.0 / frameRate(backend.window());
        const double perfToMs = 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
        const uint64_t startMs = SDL_GetTicks64();
        bool iconSet = false;
        const bool fast = opt.fastMinutes > 0;
        const uint64_t fastEndMs = fast ? static_cast<uint64_t>(opt.fastMinutes * 60000) : 0;
        uint64_t ticks = 0;
        for (;;) {
            uint64_t frameStart = SDL_GetPerformanceCounter();
            const uint64_t nowMs = fast ? ticks * 1000 / 60 : SDL_GetTicks64();
            ++ticks;
            eng::stepFrame(nowMs);
            if (opt.everyFrame) opt.everyFrame();
            if (backend.closeRequested() || eng::exitRequested() || (fast && nowMs >= fastEndMs)) break;
            bool shotDue = wantShot && SDL_GetTicks64() - startMs >= static_cast<uint64_t>(std::max(0, opt.screenshotAtMs));
            // A fast run draws one tick in six: the picture still changes, the clock runs ahead.
            const bool drawThis = !fast || ticks % 6 == 0;
            if ((!backend.isMinimized() && drawThis) || shotDue) {
                backend.draw();
                if (shotDue) {
                    rc = backend.savePng(opt.screenshotPath) ? 0 : 1;
                    if (rc == 0) eng::log("screenshot: wrote " + opt.screenshotPath);
                    break;
                }
                backend.show();
            }
            if (exitAfterFirstFrame) {
                // Benchmark mode: the time to the first frame, without the tear-down.
                std::fflush(nullptr);
                _exit(0);
            }
            if (!iconSet) {  // decoded once the first frame is up
                backend.setIcon();
                iconSet = true;
            }
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) * perfToMs;
            if (!fast && spent < periodMs) SDL_Delay(static_cast<Uint32>(periodMs - spent));
        }
        eng::lifecycle().notify(SystemEvent::Exit);
        if (envIs("ZZ_REPORT_TEXTURES", "1")) {  // for the memory benchmark
            TextureCache& t = backend.sceneRenderer().textures();
            eng::log("textures: " + std::to_string(t.imageCount() + t.textCount()) + " decoded, " +
                     std::to_string(t.bytes()) + " bytes; sounds: " + std::to_string(backend.mixer().bytes()) + " bytes");
        }
        eng::setBackend(nullptr);
    }
    shutDownLibraries();
    return rc;
}

}  // namespace eng::sdl
