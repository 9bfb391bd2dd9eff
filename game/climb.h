#pragma once
#include <string_view>

#include "engine/input/touch_router.h"
#include "game/fieldObjects.h"
#include "game/kinds.h"

// The climb's rules: the jump, the field above it, and the ring countdown.
namespace gameView {

// The jump: the touch listener of every node's hit area.
bool moveHandler(eng::TouchEvent& event);
// The score label shows the run's height, rounded down.
void showScore();

// One node of a kind at (x, y), in the field; nothing for a bomb (its body is the bombs' own).
eng::Ref<game::Node> createNode(game::Kind kind, float x, float y);
// The same by the game's name for the kind; an unknown name is logged and makes nothing.
eng::Ref<game::Node> createNode(std::string_view kind, float x, float y);
// The rows above the field, made at every jump with the touched node's position.
void createRows(float x0, float y0);
// One normal node a short step above the newest one.
void createChainNode();

// The ring's countdown: back to full, then shrinking towards the end of the run.
void restartCountdown();
void shrinkRing();
void ringToFull();
void countdownOver();

}  // namespace gameView
