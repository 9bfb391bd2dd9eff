#pragma once
#include "app/app.h"
#include "engine/backend/headless/app_hooks.h"

namespace app {

// The game's entry points as the headless automation (and the test harness) takes them.
inline eng::headless::AppHooks automationHooks() {
    eng::headless::AppHooks h;
    h.configureDisplay = configureDisplay;
    h.start = start;
    h.resetAll = resetAll;
    h.dumpState = dumpState;
    h.dumpStore = dumpStore;
    h.dumpServices = dumpServices;
    h.setOption = setOption;
    h.autoplayTick = autoplayTick;
    return h;
}

}  // namespace app
