#include "engine/motion/timer.h"

#include <algorithm>

#include "engine/display/scene.h"
#include "engine/system/clock.h"

namespace eng {
namespace {
bool finished(int iterations, int count) { return iterations > 0 && count >= iterations; }
}  // namespace

TimerService::Timer* TimerService::find(TimerId id) {
    for (auto& t : timers_)
        if (t.id == id && !t.cancelled) return &t;
    return nullptr;
}

const TimerService::Timer* TimerService::find(TimerId id) const {
    for (auto& t : timers_)
        if (t.id == id && !t.cancelled) return &t;
    return nullptr;
}

TimerId TimerService::start(uint32_t delayMs, int iterations, std::function<void(const TimerEvent&)> fn, Handle owner) {
    Timer t{};
    t.id = next_++;
    t.delayMs = delayMs;
    t.iterations = std::max(0, iterations);
    // From the engine clock, which the frame sets before input and posted
    // tasks run: a timer started by a touch counts from this frame's time.
    t.dueMs = eng::nowMs() + delayMs;
    t.owner = owner;
    t.fn = std::move(fn);
    timers_.push_back(std::move(t));
    return timers_.back().id;
}

TimerId TimerService::after(uint32_t delayMs, std::function<void()> fn, Handle owner) {
    return start(
        delayMs, 1,
        [fn = std::move(fn)](const TimerEvent&) {
            if (fn) fn();
        },
        owner);
}

void TimerService::cancel(TimerId id) {
    if (Timer* t = find(id)) t->cancelled = true;
}

void TimerService::pauseOne(Timer& t) {
    if (t.paused) return;
    const uint64_t now = eng::nowMs();
    t.remainingMs = t.dueMs > now ? t.dueMs - now : 0;
    t.paused = true;
}

void TimerService::resumeOne(Timer& t) {
    if (!t.paused) return;
    t.dueMs = eng::nowMs() + t.remainingMs;
    t.paused = false;
}

void TimerService::pause(TimerId id) {
    if (Timer* t = find(id)) pauseOne(*t);
}

void TimerService::resume(TimerId id) {
    if (Timer* t = find(id)) resumeOne(*t);
}

bool TimerService::isActive(TimerId id) const { return find(id) != nullptr; }

bool TimerService::isPaused(TimerId id) const {
    const Timer* t = find(id);
    return t && t->paused;
}

void TimerService::cancelOwnedBy(Handle owner) {
    if (!owner.valid()) return;
    for (auto& t : timers_)
        if (t.owner == owner) t.cancelled = true;
}

void TimerService::pauseOwnedBy(Handle owner) {
    if (!owner.valid()) return;
    for (auto& t : timers_)
        if (t.owner == owner && !t.cancelled) pauseOne(t);
}

void TimerService::resumeOwnedBy(Handle owner) {
    if (!owner.valid()) return;
    for (auto& t : timers_)
        if (t.owner == owner && !t.cancelled) resumeOne(t);
}

void TimerService::step(uint64_t nowMs) {
    if (stepping_) return;
    stepping_ = true;
    // Timers started during the pass lie past `n` and wait for the next one.
    const size_t n = timers_.size();
    for (size_t i = 0; i < n && i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.cancelled) continue;
        if (t.owner.valid() && !scene().resolve(t.owner)) {
            t.cancelled = true;  // its screen is gone, paused or not: end quietly
            continue;
        }
        if (t.paused || nowMs < t.dueMs) continue;
        // At most once per tick; a late timer catches up one firing per tick.
        t.count += 1;
        t.dueMs += t.delayMs;
        const TimerEvent ev{t.id, t.count};
        if (finished(t.iterations, t.count)) t.cancelled = true;
        if (!t.fn) continue;
        // Held aside while it runs: the callback may start timers and grow the vector.
        const TimerId id = t.id;
        auto fn = std::move(t.fn);
        fn(ev);
        if (i < timers_.size() && timers_[i].id == id && !timers_[i].fn) timers_[i].fn = std::move(fn);
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
    stepping_ = false;
}

void TimerService::clear() {
    if (stepping_) {
        for (auto& t : timers_) t.cancelled = true;
    } else {
        timers_.clear();
    }
}

size_t TimerService::size() const {
    return size_t(std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.cancelled; }));
}

}  // namespace eng
