#pragma once

// Bombs: their shared drift speed, set by the height bands, and their making.
namespace nodeFactory {

// Makes a bomb at (x, y). Bombs are not built yet: a bomb point makes nothing.
void createBombNode(float x, float y);
// The drift step the bands ask for; it is also the present step.
void setSpeed(int step);
// Clears the bombs' frozen look.
void setIsBombBluing();

int speed();
int bandSpeed();
bool isBombBluing();

void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace nodeFactory
