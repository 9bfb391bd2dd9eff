#pragma once
#include <functional>

namespace eng {

// Thread-safe: runs fn on the event thread at the start of the next tick.
void postToEventThread(std::function<void()> fn);

}  // namespace eng
