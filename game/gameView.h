#pragma once
#include <nlohmann/json.hpp>

#include "engine/system/tick.h"

// The game screen: one climb at a time.
namespace gameView {

void new_();
void restart(double height);
void gotoMenu();
void setHeight();
void pauseGame();
void resumeGame();

// Takes down everything the run made; only the height is left.
void removeAll();
// The screen's tick listeners: a new game track when the last one ended; the
// character kept on top and at the centre, and the whale overlay made if missing.
void changeMusic(const eng::FrameEvent& event);
void frameHandler(const eng::FrameEvent& event);

// The run's state for the automation (height, ring, mode, autoJumps, paused, tool ...).
nlohmann::json dumpState();
// Back to the state of a fresh process (tests).
void reset();
// True when the run and its modules are as at process start.
bool atRest();

}  // namespace gameView
