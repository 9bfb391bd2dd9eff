#pragma once
#include <nlohmann/json.hpp>

// The upgrade shop: gold buys tool levels, continue items and characters,
// and the player picks which owned character plays.
namespace skillLevelUpView {

void new_();
// Back to the state of a fresh process (tests).
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();
// Its fields of `dump state`: the shown gold, the item at the top, the popup.
nlohmann::json dumpState();

}  // namespace skillLevelUpView
