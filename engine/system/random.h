#pragma once
#include <cstdint>

namespace eng {

// One generator for the whole game, so a seed reproduces a run.
void seedRandom(uint64_t seed);
// A whole number from a to b, both included (a <= b).
int randomInt(int a, int b);

}  // namespace eng

#include <optional>

namespace eng {

// A seed given on the command line (--seed N) or by the automation (`seed N`).
// Start-up seeds from it when set, else from the clock.
void setSeedOverride(std::optional<uint64_t> seed);
std::optional<uint64_t> seedOverride();
// Seeds the generator for a new run: the override, else the wall clock.
// Returns the seed used (worth a log line: it replays the run).
uint64_t seedRandomAtStart();

}  // namespace eng
