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
// After the game-over sequence: the run goes and the results screen opens with the score.
void gotoRanking();

// Takes down everything the run made; only the height is left. Harmless twice.
void removeAll();
// The screen's tick listeners: a new game track when the last one ended; the
// character kept on top and at the centre, and the whale overlay made if missing.
void changeMusic(const eng::FrameEvent& event);
void frameHandler(const eng::FrameEvent& event);
// Puts changeMusic on the per-frame tick (once) or takes it off (the sound switch).
void addChangeMusic();
void removeChangeMusic();

// No node hears touches any more, nor the bolted touch layer (a pause, the end of the countdown).
void fieldStopsListening();

// The run's state for the automation (height, ring, mode, autoJumps, paused, tool ...).
nlohmann::json dumpState();
// Back to the state of a fresh process (tests).
void reset();
// True when the run and its modules are as at process start.
bool atRest();

}  // namespace gameView
