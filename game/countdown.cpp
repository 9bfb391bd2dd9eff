/*
 * Uses the ring's scale as the run's clock: restartCountdown grows it to full in 200 ms, the end
 * of that starts shrinkRing, and 5000 ms later, at a tenth of full size, countdownOver is called.
 */
#include <functional>

#include "engine/engine.h"
#include "game/climb.h"
#include "game/runState.h"

namespace gameView {
namespace {

constexpr uint32_t kCountdownMs = 5000;
constexpr uint32_t kRingToFullMs = 200;
constexpr float kRingMin = 0.1f;

void ringTween(float scale, uint32_t ms, std::function<void()> then) {
    RunState& r = run();
    movieclip::Anim* ring = r.ring.get();
    if (!ring) return;
    eng::TweenSpec params;
    params.xScale = params.yScale = scale;
    params.timeMs = ms;
    params.onComplete = std::move(then);
    r.countdownTween = eng::tweens().to(ring->handle(), std::move(params));
}

}  // namespace

void restartCountdown() {
    run().countdownStarted = true;
    ringTween(1, kRingToFullMs, shrinkRing);
}

void shrinkRing() {
    run().countdownStarted = true;
    ringTween(kRingMin, kCountdownMs, countdownOver);
}

// Nothing follows, so the ring stays full until another call shrinks it.
void ringToFull() { ringTween(1, kRingToFullMs, {}); }

}  // namespace gameView
