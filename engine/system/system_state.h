#pragma once
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace eng {

// The generator's seed at process start, before start-up seeds it.
inline constexpr uint64_t kRandomStartSeed = 20261223;

// What the clock, the generator, the log and the missing-file notes hold. The
// one instance lives in the engine object, so resetEngine() puts it back; only
// engine files include this.
struct SystemState {
    uint64_t clockMs = 0;
    std::mt19937_64 random{kRandomStartSeed};
    std::vector<std::string> logLines;                // recorded, not yet taken
    std::set<std::string, std::less<>> missingFiles;  // reported once each
};

SystemState& systemState();

}  // namespace eng
