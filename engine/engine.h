#pragma once
#include <cstdint>
#include <functional>

#include "engine/audio/mixer.h"
#include "engine/backend/backend.h"
#include "engine/display/content.h"
#include "engine/display/scene.h"
#include "engine/input/touch_router.h"
#include "engine/motion/timer.h"
#include "engine/motion/tween.h"
#include "engine/system/clock.h"
#include "engine/system/event_bus.h"
#include "engine/system/lifecycle.h"
#include "engine/system/tick.h"

namespace eng {

// The process's engine services, each a small class with one job.
Scene& scene();
Display& display();
TweenRunner& tweens();
TimerService& timers();
TickService& ticks();
EventBus& events();
Lifecycle& lifecycle();
TouchRouter& input();
Mixer& audio();

void setBackend(Backend* backend);  // not owned
Backend* backend();

// Runs one tick at clock time nowMs, in this order: queued tasks (HTTP
// answers and other posts), the backend's events, timers, tweens, tick
// listeners, sprite animation, due notifications, freeing of removed objects.
// Presenting is the caller's job (backend()->present()).
void stepFrame(uint64_t nowMs);
uint64_t frameCount();

// Thread-safe: runs fn on the event thread at the next tick.
void postToEventThread(std::function<void()> fn);

// Puts every engine service back as at process start (tests, app reset).
void resetEngine();

}  // namespace eng
