/*
 * Holds the one run state and its numbered delayed actions. A started timer is noted twice, as its
 * slot's latest and in the pending list, and pause, resume and cancel walk that list.
 */
#include "game/runState.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/system/log.h"

namespace gameView {

RunState& run() {
    static RunState s;
    return s;
}

eng::Handle runOwner() { return run().backGroup.handle(); }

void slotTimer(int n, uint32_t delayMs, std::function<void()> action) {
    if (n < 1 || n > kTimerSlots) {
        eng::log("[gameView] no timer slot " + std::to_string(n));
        return;
    }
    // Slot 1 is index 0.
    const size_t i = size_t(n - 1);
    RunState& r = run();
    const eng::TimerId id = eng::timers().start(
        delayMs, 1,
        [i, action = std::move(action)](const eng::TimerEvent& e) {
            RunState& s = run();
            // An older timer must not clear a slot that a newer one has taken. The bookkeeping
            // comes before the action, so an action may start a timer in the same slot.
            if (s.timerSlots[i] == e.id) s.timerSlots[i] = 0;
            std::erase(s.slotPending, e.id);
            action();
        },
        runOwner());
    r.timerSlots[i] = id;
    r.slotPending.push_back(id);
    if (r.isPaused) eng::timers().pause(id);
}

void pauseSlotTimers() {
    for (eng::TimerId id : run().slotPending) eng::timers().pause(id);
}

void resumeSlotTimers() {
    for (eng::TimerId id : run().slotPending) eng::timers().resume(id);
}

void cancelSlotTimers() {
    RunState& r = run();
    for (eng::TimerId id : r.slotPending) eng::timers().cancel(id);
    r.slotPending.clear();
    r.timerSlots.fill(0);
}

}  // namespace gameView
