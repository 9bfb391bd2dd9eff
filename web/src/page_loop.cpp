// The game in a page: the desktop's 60 Hz ticks on the browser's animation
// frames (emscripten_set_main_loop; a browser never lets a loop of our own
// run), the canvas as the window, a hidden tab as the suspend notification.
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/backend/sdl/desktop.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/log.h"

namespace eng::sdl {
namespace {
constexpr int kMaxTicksPerFrame = 6;
constexpr uint64_t kMaxLagMs = 250;
uint64_t tickMs(uint64_t tick) { return tick * 1000 / 60; }

// Everything the frames need: it outlives runDesktop, which returns to the
// browser while the game goes on.
struct Page {
    std::unique_ptr<SdlBackend> backend;
    DesktopOptions options;
    uint64_t ticks = 0;
    double clockStart = 0;
    bool manualClock = false;  // ticks only when the page steps them (tests)
    bool shown = false;
    bool ended = false;
    uint64_t framesShown = 0;
};
Page* page = nullptr;

EM_JS(int, zz_page_manual_clock, (), { return Module['zzManualClock'] ? 1 : 0; });
EM_JS(int, zz_page_is_node, (), { return typeof ENVIRONMENT_IS_NODE != 'undefined' && ENVIRONMENT_IS_NODE ? 1 : 0; });
EM_JS(void, zz_page_event, (const char* name, double value), {
    if (Module['zzOnGameEvent']) Module['zzOnGameEvent'](UTF8ToString(name), value);
});

void endGame() {
    Page& p = *page;
    if (p.ended) return;
    p.ended = true;
    eng::lifecycle().notify(SystemEvent::Exit);
    emscripten_cancel_main_loop();
    zz_page_event("exit", 0);
}

// Runs `count` ticks on the game's clock; false once the game has ended.
bool runTicks(int count) {
    Page& p = *page;
    for (int i = 0; i < count; ++i) {
        ++p.ticks;
        eng::stepFrame(tickMs(p.ticks));
        if (p.options.everyFrame) p.options.everyFrame();
        if (p.backend->closeRequested() || eng::exitRequested()) {
            endGame();
            return false;
        }
    }
    return true;
}

void present() {
    Page& p = *page;
    p.backend->present();
    ++p.framesShown;
    if (!p.shown) {
        p.shown = true;
        zz_page_event("first-frame", emscripten_get_now());
    }
}

void frame() {
    Page& p = *page;
    if (p.ended || p.manualClock) return;
    const double wallMs = emscripten_get_now() - p.clockStart;
    int ran = 0;
    while (ran < kMaxTicksPerFrame && static_cast<double>(tickMs(p.ticks + 1)) <= wallMs) {
        ++ran;
        if (!runTicks(1)) return;
    }
    // Far behind (a hidden tab, a stall): the clock slips rather than rushing to catch up.
    if (wallMs > static_cast<double>(tickMs(p.ticks) + kMaxLagMs))
        p.clockStart = emscripten_get_now() - static_cast<double>(tickMs(p.ticks));
    if (ran > 0) present();
}
}  // namespace

int runDesktop(const DesktopOptions& opt, std::function<void()> startGame) {
    if (zz_page_is_node()) {
        eng::logError("zubzubs: Node has no window to show the game in; play headless with: --headless --autoplay");
        return 1;
    }
    // Fingers come as finger events and the mouse as mouse events: neither
    // is made into the other, so nothing is handled twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        eng::logWarning(std::string("audio: no sound device: ") + SDL_GetError() + "; the game plays silently");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            eng::logError(std::string("video: cannot start: ") + SDL_GetError());
            return 1;
        }
    }
    page = new Page;  // kept for the life of the page
    page->options = opt;
    page->manualClock = zz_page_manual_clock() != 0;
    // The canvas's size comes from the page (it fills the viewport); the window follows it.
    page->backend = std::make_unique<SdlBackend>(BackendOptions{360, 540, false});
    if (!page->backend->ok()) return 1;
    page->backend->setMuted(opt.mute);
    eng::setBackend(page->backend.get());
    if (startGame) startGame();
    // The first tick is due at once, as on the desktop.
    page->clockStart = emscripten_get_now() - static_cast<double>(tickMs(1));
    if (page->manualClock) {
        runTicks(1);
        present();
    }
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}

}  // namespace eng::sdl

using eng::sdl::page;

// Called by the page.
extern "C" {

// A hidden tab gets no more frames: one tick now takes the suspend to the
// game (and what it sets off) before the browser stops them.
EMSCRIPTEN_KEEPALIVE void zz_page_visibility(int hidden) {
    if (!page || page->ended) return;
    SDL_Event e{};
    e.type = hidden ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
    if (hidden && eng::sdl::runTicks(1)) eng::sdl::present();
}

// Tests: `count` ticks on the game's clock, then one frame shown.
EMSCRIPTEN_KEEPALIVE int zz_page_step(int count) {
    if (!page || page->ended) return 0;
    bool going = eng::sdl::runTicks(std::clamp(count, 0, 100000));
    if (going) eng::sdl::present();
    return going ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double zz_page_clock_ms() { return page ? static_cast<double>(eng::sdl::tickMs(page->ticks)) : 0; }

EMSCRIPTEN_KEEPALIVE double zz_page_frames_shown() { return page ? static_cast<double>(page->framesShown) : 0; }
}
