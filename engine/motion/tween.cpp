/*
 * Animates display object properties over time. to() records the start values and the start time,
 * and each step() works out the current values from the elapsed time alone, so no error builds up
 * from tick to tick. Cancelling and finishing only flag a tween, which lets completion callbacks
 * start or cancel tweens while step() walks the vector; a flagged one may stay there for several
 * passes. Pausing shifts the start time on resume instead of keeping a separate progress value.
 */
#include "engine/motion/tween.h"

#include <algorithm>

#include "engine/display/scene.h"
#include "engine/system/clock.h"

namespace eng {
namespace {

// These index Tween::from, which holds six floats, so a new property needs a larger array, a place
// before kProps and a case in both switches below. Alpha is the default case there.
enum Prop { X, Y, XScale, YScale, Rotation, Alpha, kProps };

const std::optional<float>& targetValue(const TweenSpec& s, int p) {
    switch (p) {
        case X: return s.x;
        case Y: return s.y;
        case XScale: return s.xScale;
        case YScale: return s.yScale;
        case Rotation: return s.rotation;
        default: return s.alpha;
    }
}

float& property(DisplayObject& o, int p) {
    switch (p) {
        case X: return o.x;
        case Y: return o.y;
        case XScale: return o.xScale;
        case YScale: return o.yScale;
        case Rotation: return o.rotation;
        default: return o.alpha;
    }
}

}  // namespace

TweenId TweenRunner::to(Handle target, TweenSpec params) {
    Tween t{};
    t.id = next_++;
    t.target = target;
    t.owner = params.owner;
    t.startMs = eng::nowMs();
    // Start values are taken now, not at the first step.
    DisplayObject* obj = target.valid() ? scene().resolve(target) : nullptr;
    // A tween without a target, which serves as a plain delay, gets zeros that step() never reads.
    for (int p = 0; p < kProps; ++p) t.from[p] = obj ? property(*obj, p) : 0;
    if (target.valid() && !obj) t.cancelled = true;  // gone already: ends quietly
    t.params = std::move(params);
    tweens_.push_back(std::move(t));
    return tweens_.back().id;
}

void TweenRunner::cancel(TweenId id) {
    for (auto& t : tweens_)
        if (t.id == id) t.cancelled = true;
}

void TweenRunner::cancelTarget(Handle target) {
    for (auto& t : tweens_)
        if (t.target == target) t.cancelled = true;
}

void TweenRunner::cancelOwnedBy(Handle owner) {
    if (!owner.valid()) return;
    for (auto& t : tweens_)
        if (t.owner == owner) t.cancelled = true;
}

void TweenRunner::pauseOne(Tween& t) {
    // A second pause must not overwrite pausedAtMs, or the time already spent paused would count
    // as progress.
    if (t.paused || t.cancelled) return;
    t.paused = true;
    t.pausedAtMs = eng::nowMs();
}

void TweenRunner::resumeOne(Tween& t) {
    if (!t.paused || t.cancelled) return;
    t.paused = false;
    // The time spent paused does not count as progress.
    const uint64_t now = eng::nowMs();
    // Started at 1000, paused at 1200 and resumed at 1700, a tween gets startMs 1500, so its
    // elapsed time is 200 again.
    if (now > t.pausedAtMs) t.startMs += now - t.pausedAtMs;
}

void TweenRunner::pause(TweenId id) {
    for (auto& t : tweens_)
        if (t.id == id) pauseOne(t);
}

void TweenRunner::resume(TweenId id) {
    for (auto& t : tweens_)
        if (t.id == id) resumeOne(t);
}

void TweenRunner::pauseOwnedBy(Handle owner) {
    if (!owner.valid()) return;
    for (auto& t : tweens_)
        if (t.owner == owner) pauseOne(t);
}

void TweenRunner::resumeOwnedBy(Handle owner) {
    if (!owner.valid()) return;
    for (auto& t : tweens_)
        if (t.owner == owner) resumeOne(t);
}

bool TweenRunner::isRunning(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [id](const Tween& t) { return t.id == id && !t.cancelled; });
}

bool TweenRunner::isPaused(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [id](const Tween& t) { return t.id == id && !t.cancelled && t.paused; });
}

void TweenRunner::step(uint64_t nowMs) {
    if (stepping_) return;
    stepping_ = true;
    // Start order; tweens started during the pass lie past `n` and wait.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
        Tween& t = tweens_[i];
        if (t.cancelled) continue;
        if (t.owner.valid() && !scene().resolve(t.owner)) {
            t.cancelled = true;
            continue;
        }
        DisplayObject* obj = nullptr;
        if (t.target.valid()) {
            obj = scene().resolve(t.target);
            if (!obj) {
                t.cancelled = true;  // the target is gone: end quietly
                continue;
            }
        }
        // Tested after the owner and target checks, so a paused tween still ends when either is
        // gone.
        if (t.paused) continue;
        // The subtraction is unsigned: a start time ahead of nowMs would wrap to a huge value and
        // finish the tween at once.
        const uint64_t elapsed = nowMs > t.startMs ? nowMs - t.startMs : 0;
        // A timeMs of 0 is done on the first step, which also keeps the division below from seeing
        // a zero.
        const bool done = elapsed >= t.params.timeMs;
        const float k = done ? 1.0f : ease(t.params.easing, float(double(elapsed) / double(t.params.timeMs)));
        if (obj) {
            for (int p = 0; p < kProps; ++p) {
                const std::optional<float>& to = targetValue(t.params, p);
                if (!to) continue;
                // From 10 to 50, linear, at 125 of 500 ms: k is 0.25 and the value 20. The last
                // step writes the target value itself, free of rounding.
                property(*obj, p) = done ? *to : t.from[p] + (*to - t.from[p]) * k;
            }
        }
        if (done) {
            // Flagged before the callback, so isRunning() is already false inside it; t must not
            // be used after fn(), which may have reallocated the vector.
            t.cancelled = true;
            if (t.params.onComplete) {
                // Moved out: the callback may start tweens and grow the vector.
                auto fn = std::move(t.params.onComplete);
                fn();
            }
        }
    }
    // Compacting moves every later tween; do it once the dead ones add up.
    size_t dead = size_t(std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.cancelled; }));
    // With 9 dead, a vector of 35 is compacted (36 > 35) but one of 36 is not.
    if (dead > 8 && dead * 4 > tweens_.size()) std::erase_if(tweens_, [](const Tween& t) { return t.cancelled; });
    stepping_ = false;
}

void TweenRunner::clear() {
    // Emptying the vector in mid-pass would let tweens started afterwards land on indexes the pass
    // has yet to visit.
    if (stepping_) {
        for (auto& t : tweens_) t.cancelled = true;
    } else {
        tweens_.clear();
    }
}

size_t TweenRunner::size() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.cancelled; }));
}

}  // namespace eng
