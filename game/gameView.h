#pragma once
#include <nlohmann/json.hpp>

#include "engine/input/touch_router.h"
#include "engine/system/tick.h"

// The game screen: one climb at a time.
namespace gameView {

void new_();
void restart(double height);
void gotoMenu();
void setHeight();
void pauseGame();
void resumeGame();

// The run's state for the automation (height, ring, mode, autoJumps, paused, tool ...).
nlohmann::json dumpState();
// Back to the state of a fresh process (tests).
void reset();
// True when the run and its modules are as at process start.
bool atRest();

}  // namespace gameView
