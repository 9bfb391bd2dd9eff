#include "game/runState.h"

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
    const size_t i = size_t(n - 1);
    run().timerSlots[i] = eng::timers().start(
        delayMs, 1,
        [i, action = std::move(action)](const eng::TimerEvent& e) {
            if (run().timerSlots[i] == e.id) run().timerSlots[i] = 0;
            action();
        },
        runOwner());
}

}  // namespace gameView
