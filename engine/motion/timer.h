#pragma once
#include <functional>
#include <vector>

#include "engine/system/handle.h"

namespace eng {

struct TimerEvent {
    TimerId id;
    int count;  // how many times this timer has fired, including this time (from 1)
};

// Timers fire at tick boundaries on the engine clock. A paused timer keeps
// its time left; resume goes on from there. A timer whose owner is gone ends quietly.
class TimerService {
public:
    // iterations: 1 = once, 0 = without end.
    TimerId start(uint32_t delayMs, int iterations, std::function<void(const TimerEvent&)> fn, Handle owner = {});
    TimerId after(uint32_t delayMs, std::function<void()> fn, Handle owner = {});
    void cancel(TimerId id);  // harmless when already done
    void pause(TimerId id);
    void resume(TimerId id);
    bool isActive(TimerId id) const;  // scheduled and not finished (paused counts)
    bool isPaused(TimerId id) const;
    void cancelOwnedBy(Handle owner);
    void pauseOwnedBy(Handle owner);
    void resumeOwnedBy(Handle owner);
    void step(uint64_t nowMs);
    void clear();
    size_t size() const;

private:
    struct Timer {
        TimerId id;
        uint32_t delayMs;
        int iterations;
        int count = 0;
        uint64_t dueMs;
        uint64_t remainingMs = 0;  // while paused
        bool paused = false;
        bool cancelled = false;
        Handle owner;
        std::function<void(const TimerEvent&)> fn;
    };
    std::vector<Timer> timers_;
    TimerId next_ = 1;
    bool stepping_ = false;
    Timer* find(TimerId id);
    const Timer* find(TimerId id) const;
    static void pauseOne(Timer& t);
    static void resumeOne(Timer& t);
};

TimerService& timers();

}  // namespace eng
