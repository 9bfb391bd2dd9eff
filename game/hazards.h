#pragma once
#include <nlohmann/json.hpp>

#include "engine/system/event_bus.h"

// The hazards of a run: bombs that drift in and blast, and the virus the squid carries.
namespace gameView {

// Registers "bombEvent" and "virusEvent" for the run (its set-up calls it).
void addHazardListeners();
// Removes them again (the run's clean-up calls it).
void removeHazardListeners();
// Pause and resume every bomb's timers.
void pasueBomb();
void resumeBomb();

// The freeze on every bomb: they stop and show their frozen look, and bombs
// made while it holds start frozen.
void freezeBombs();
// Every bomb drifts at the bands' speed and counts again.
void thawBombs();

// "bombEvent": a blast bursts the live nodes within its radius.
void bombHandler(const eng::AppEvent& event);
// "virusEvent": the carrier infects the next node up toward the middle, or waits.
void virusHandler(const eng::AppEvent& event);

// The bombs and the virus for `dump state`.
nlohmann::json dumpHazards();

}  // namespace gameView
