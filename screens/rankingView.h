#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The results screen after a run ("gameOver" and the score): the count-up,
// the gold reward and the name for a new top-five score. With any other mode
// it is the menu's high-score list.
namespace rankingView {

void new_(const std::string& mode, double score = 0);

// The gold a run of `score` earns.
int64_t rewardFor(int64_t score);
// The name recorded for what the player typed: "PLAYER" for nothing, and a
// name over 6 bytes cut to its whole characters within 6 bytes, then "...".
std::string entryName(std::string_view typed);

// The screen as the automation's `dump state` reports it: `mode`, `score`,
// `reward`, `gold` (as shown), `nameEntry`, `buttonsLive` and the `list` shown.
nlohmann::json dumpState();
// Back to the state of a fresh process (tests).
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace rankingView
