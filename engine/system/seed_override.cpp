#include <chrono>

#include "engine/backend/backend.h"
#include "engine/system/random.h"

namespace eng {
namespace {
// Process configuration, not engine state: --seed sets it before start, and
// it outlives a reset of the engine (the harness clears it itself).
std::optional<uint64_t>& override_() {
    static std::optional<uint64_t> seed;
    return seed;
}
}  // namespace

void setSeedOverride(std::optional<uint64_t> seed) { override_() = seed; }
std::optional<uint64_t> seedOverride() { return override_(); }

uint64_t seedRandomAtStart() {
    uint64_t seed;
    if (override_()) {
        seed = *override_();
    } else if (backend()) {
        // The backend's wall clock: real on the desktop, virtual (so repeatable) headless.
        seed = uint64_t(backend()->wallSeconds());
    } else {
        seed = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    }
    seedRandom(seed);
    return seed;
}

}  // namespace eng
