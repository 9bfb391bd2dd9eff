#pragma once
#include <nlohmann/json.hpp>

// The end of a run: the save-me panel offers a continue item when one is
// owned; otherwise, or when the player declines, the game-over sequence plays
// and hands the score to the results screen.
namespace gameView {

// The panel's buttons, on release.
void saveMeYes();
void saveMeNo();
// The character's game-over picture and the end sound; the results 1800 ms later.
void gameOverSequence();
// Takes the panel, its buttons and the game-over picture off the screen; the
// pending hand-over is dropped (the clean-up calls it).
void removeEndObjects();

// `offer` (null, or the slot it would use) and `gameOver` (the wait for the results).
nlohmann::json dumpEnd();
void resetEnd();
bool endAtRest();

}  // namespace gameView
