#pragma once
#include "game/kinds.h"

// The power-up tools: what a landing on a coloured node starts, and how a
// paused run's tool goes on.
namespace gameView {

// The landing step of a tool node (green, yellow, blue, purple).
void toolLanding(game::Mode mode);
// After a pause: the interrupted tool goes on with the time it had left.
void restartTool();
// The tools' objects that belong to no group (the combo badge and label, the
// tap guide and its blink, the bolted touch layer); the combo count goes to 0.
void removeToolObjects();

}  // namespace gameView
