/*
 * Holds the services in one object and drives them one tick at a time. The accessors reach that
 * object through engine(), which builds it on first use. Work posted with postToEventThread()
 * waits in a locked queue until the next stepFrame(), which runs it before input, timers and
 * drawing state move on.
 */
#include "engine/engine.h"

#include <mutex>
#include <vector>

#include "engine/native/native.h"
#include "engine/native/native_state.h"
#include "engine/system/input_journal.h"
#include "engine/system/system_state.h"

namespace eng {
namespace {

// Every engine service and all the state the engine keeps, in one place so
// that a reset reaches it all.
struct Engine {
    Scene scene;
    Display display;
    TweenRunner tweens;
    TimerService timers;
    TickService ticks;
    EventBus events;
    Lifecycle lifecycle;
    TouchRouter input;
    Mixer mixer;
    NativeState native;
    SystemState system;
    Backend* backend = nullptr;
    uint64_t frames = 0;

    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;
    std::vector<std::function<void()>> running;  // drained batch, kept for its capacity
};

Engine& engine() {
    static Engine e;
    return e;
}

void runPosted(Engine& e) {
    {
        std::lock_guard<std::mutex> lock(e.postedMutex);
        if (e.posted.empty()) return;
        // The lock covers only the swap. Tasks run without it, so they can post again without
        // deadlock, and running is empty here because each pass clears it at the end.
        e.running.swap(e.posted);
    }
    // What these post in turn runs at the next tick.
    for (auto& fn : e.running)
        if (fn) fn();
    e.running.clear();
}

}  // namespace

Scene& scene() { return engine().scene; }
Display& display() { return engine().display; }
TweenRunner& tweens() { return engine().tweens; }
TimerService& timers() { return engine().timers; }
TickService& ticks() { return engine().ticks; }
EventBus& events() { return engine().events; }
Lifecycle& lifecycle() { return engine().lifecycle; }
TouchRouter& input() { return engine().input; }
Mixer& audio() { return engine().mixer; }
NativeState& nativeState() { return engine().native; }
SystemState& systemState() { return engine().system; }

void setBackend(Backend* backend) {
    Engine& e = engine();
    // The pointer is kept, not owned: the backend must outlive its use here or be replaced, with
    // null if need be.
    e.backend = backend;
    e.mixer.attach(backend ? &backend->audio() : nullptr);
}

Backend* backend() { return engine().backend; }

void stepFrame(uint64_t nowMs) {
    Engine& e = engine();
    // The clock is set first, so that the steps below work at this tick's time.
    setClockMs(nowMs);
    ++e.frames;
    runPosted(e);
    // Without a backend only the event pump is skipped; the rest of the tick still runs.
    if (e.backend) {
        InputPumpScope pumping;
        e.backend->pumpEvents();
    }
    e.timers.step(nowMs);
    e.tweens.step(nowMs);
    e.ticks.run(FrameEvent{nowMs, e.frames});
    e.scene.advanceSprites(nowMs);
    updateNative(nowMs);
    // Comes last, so an object removed by a listener or timer stays in memory until the tick's
    // other steps are done.
    e.scene.collectGarbage();
}

uint64_t frameCount() { return engine().frames; }

void postToEventThread(std::function<void()> fn) {
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.postedMutex);
    e.posted.push_back(std::move(fn));
}

void resetEngine() {
    Engine& e = engine();
    e.scene.clear();
    e.display = Display{};
    e.tweens.clear();
    e.timers.clear();
    e.ticks.clear();
    e.events.clear();
    e.lifecycle.clear();
    e.input.clear();
    e.mixer.clear();
    resetNative();
    e.system = SystemState{};
    {
        std::lock_guard<std::mutex> lock(e.postedMutex);
        // Tasks still waiting are dropped without being run.
        e.posted.clear();
    }
    e.frames = 0;
}

}  // namespace eng
