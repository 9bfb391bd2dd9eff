#pragma once
#include <cstdint>

namespace eng {

// One generator for the whole game, so a seed reproduces a run.
void seedRandom(uint64_t seed);
// A whole number from a to b, both included (a <= b).
int randomInt(int a, int b);

}  // namespace eng
