#pragma once

// The hazards of a run: bombs that drift in and blast, and the virus the squid carries.
namespace gameView {

// Registers "bombEvent" and "virusEvent" for the run (its set-up calls it).
void addHazardListeners();
// Removes them again (the run's clean-up calls it).
void removeHazardListeners();
// Pause and resume every bomb's timers.
void pasueBomb();
void resumeBomb();

}  // namespace gameView
