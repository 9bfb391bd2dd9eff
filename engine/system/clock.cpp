/*
 * nowMs hands back the number last stored in the system state, while wallSeconds asks the backend
 * on each call and falls back to the C library's clock when there is none.
 */
#include "engine/system/clock.h"

#include <ctime>

#include "engine/backend/backend.h"
#include "engine/system/system_state.h"

namespace eng {

uint64_t nowMs() { return systemState().clockMs; }
void setClockMs(uint64_t ms) { systemState().clockMs = ms; }

int64_t wallSeconds() {
    if (Backend* b = backend()) return b->wallSeconds();
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace eng
