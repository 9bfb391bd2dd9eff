#pragma once
#include <cstdint>

namespace eng {

// Milliseconds since the engine started. Advances only at tick boundaries:
// the desktop loop feeds it real time, the headless loop virtual time.
uint64_t nowMs();
// Seconds since the epoch, from the backend's wall clock (virtual in headless runs).
int64_t wallSeconds();

}  // namespace eng

namespace eng {
// The engine's frame step sets the clock; nothing else should.
void setClockMs(uint64_t ms);
}  // namespace eng
