#pragma once
#include <cstdint>

// The whole engine for the game layers. The engine's own files include the
// headers they use instead: each service's header declares its accessor
// (scene(), timers(), ticks(), ...), backend.h declares backend().
#include "engine/audio/mixer.h"
#include "engine/backend/backend.h"
#include "engine/display/content.h"
#include "engine/display/scene.h"
#include "engine/input/touch_router.h"
#include "engine/motion/timer.h"
#include "engine/motion/tween.h"
#include "engine/system/clock.h"
#include "engine/system/event_bus.h"
#include "engine/system/event_thread.h"
#include "engine/system/lifecycle.h"
#include "engine/system/tick.h"

namespace eng {

// Runs one tick at clock time nowMs, in this order: queued tasks (HTTP
// answers and other posts), the backend's events, timers, tweens, tick
// listeners, sprite animation, due notifications, freeing of removed objects.
// Presenting is the caller's job (backend()->present()).
void stepFrame(uint64_t nowMs);
uint64_t frameCount();

// Puts every engine service back as at process start (tests, app reset).
// Process configuration outlives it: the backend in use, the resource and
// documents folders, the settings, the platform info, the seed override and
// where log lines go.
void resetEngine();

}  // namespace eng
