#include "engine/system/clock.h"

#include <ctime>

#include "engine/engine.h"

namespace eng {
namespace {
uint64_t g_nowMs = 0;
}  // namespace

uint64_t nowMs() { return g_nowMs; }
void setClockMs(uint64_t ms) { g_nowMs = ms; }

int64_t wallSeconds() {
    if (Backend* b = backend()) return b->wallSeconds();
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace eng
