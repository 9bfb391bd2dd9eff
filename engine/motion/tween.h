#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/motion/easing.h"
#include "engine/system/handle.h"

namespace eng {

// What a tween drives, from the values the target has when the tween starts.
// A tween with no properties still runs for its time (a pause with a callback).
struct TweenSpec {
    std::optional<float> x, y, xScale, yScale, rotation, alpha;
    uint32_t timeMs = 500;
    Easing easing = Easing::Linear;
    std::function<void()> onComplete;
    Handle owner;  // e.g. a screen's group: cancelOwnedBy() ends all of them at once
};

// Tweens apply each tick in the order they were started, so when two drive
// one property the later one wins. A tween whose target is gone ends quietly.
// A paused tween keeps its progress and goes on from there when resumed.
class TweenRunner {
public:
    TweenId to(Handle target, TweenSpec params);
    void cancel(TweenId id);  // harmless when already done or cancelled
    void cancelTarget(Handle target);
    void cancelOwnedBy(Handle owner);
    void pause(TweenId id);
    void resume(TweenId id);
    void pauseOwnedBy(Handle owner);
    void resumeOwnedBy(Handle owner);
    bool isRunning(TweenId id) const;  // not finished nor cancelled (paused counts)
    bool isPaused(TweenId id) const;
    void step(uint64_t nowMs);
    void clear();
    size_t size() const;

private:
    struct Tween {
        TweenId id;
        Handle target;
        Handle owner;
        TweenSpec params;
        uint64_t startMs;
        uint64_t pausedAtMs = 0;
        float from[6];
        bool cancelled = false;
        bool paused = false;
    };
    std::vector<Tween> tweens_;
    TweenId next_ = 1;
    bool stepping_ = false;
    static void pauseOne(Tween& t);
    static void resumeOne(Tween& t);
};

TweenRunner& tweens();

}  // namespace eng
