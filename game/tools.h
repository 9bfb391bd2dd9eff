#pragma once
#include <array>

#include <nlohmann/json.hpp>

#include "game/fieldObjects.h"
#include "game/kinds.h"

// The power-up tools: what a landing on a coloured node starts, and how a
// paused run's tool goes on.
namespace gameView {

// The tools' colours, in the order of the run's tally.
inline constexpr std::array<game::Mode, 4> kTools = {game::Mode::Green, game::Mode::Yellow, game::Mode::Blue,
                                                     game::Mode::Purple};

// The landing step of a tool node (green, yellow, blue, purple).
void toolLanding(game::Mode mode);
// After a pause: the interrupted tool goes on with the time it had left.
void restartTool();
// The tools' objects that belong to no group (the combo badge and label, the
// tap guide and its blink, the bolted touch layer); the combo count goes to 0.
void removeToolObjects();

// The automatic target choices: each sends a synthetic touch to a node.
void sprintNext();
void boltedNext();
// The bolted touch layer's listener.
bool boltedTouch(eng::TouchEvent& event);
// The ends of the timed tools.
void boltedEnd();
void toolEnd();

// A timed tool's full length in ms at the run's skill level (none for the sprint).
uint32_t toolLengthMs(game::Mode tool);
// The sprint's automatic jumps at the run's skill level.
int sprintJumps();

// The tools' and the hazards' fields of `dump state`: tool, combo, effect,
// whale, bombs (each with its countdown and position) and the virus.
nlohmann::json dumpTools();

}  // namespace gameView
