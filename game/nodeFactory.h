#pragma once
#include <string>

#include "game/fieldObjects.h"

// Bombs: they drift toward the middle of the screen, count down and blast.
// Their drift speed and frozen look are shared by all of them.
namespace nodeFactory {

struct Bomb {
    eng::Ref<game::BombBody> body;
    eng::Ref<game::BombLabel> label;
};

// What "bombEvent" carries. The event's payload is a `const BombEvent*`,
// valid while the event is dispatched (so a blast allocates nothing).
struct BombEvent {
    eng::Ref<game::BombBody> node;
    eng::Ref<game::BombLabel> ct;
    int bcircle = 0;
};

// Makes a bomb at (x, y) in no group and starts its countdown and drift.
Bomb createBombNode(float x, float y);
// Cancels its timers and removes its picture and body (not its label).
void removeBombNode(game::BombBody& body);
void pasueTime(game::BombBody& body);
void resumeTime(game::BombBody& body);
// The speed and the frozen look hold for all bombs, so a body is optional:
// the freeze holds bombs made later even when none lives yet.
void bombPause(game::BombBody* body);
// Drift again at the bands' speed; the body (if any) shows its lit look.
void bombResume(game::BombBody* body);
// The drift step the bands ask for; it is also the present step.
void setSpeed(int step);
// Clears the bombs' frozen look.
void setIsBombBluing();

int speed();
int bandSpeed();
bool isBombBluing();

// The countdown value at firing n (from 1) of a bomb with base `down`, both
// in thousandths: down - 1 - (n mod down). Whole thousandths keep an exact 0.
int countdownValue(int down, int n);
// A value in thousandths as the label shows it: "1.234", "-0.5", "0".
std::string thousandths(int value);

void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace nodeFactory
