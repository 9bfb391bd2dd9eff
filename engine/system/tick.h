#pragma once
#include <cstdint>
#include <functional>

#include "engine/system/callback_list.h"
#include "engine/system/handle.h"

namespace eng {

struct FrameEvent {
    uint64_t timeMs;  // clock at this tick
    uint64_t frame;   // tick number since start
};

// The per-frame tick: listeners run in registration order (see CallbackList
// for what changes during a pass). A listener may carry an owner (a screen's
// group): once the owner is gone the listener is dropped, and a screen can
// pause, resume or remove all of its own at once.
class TickService {
public:
    TickService();
    ListenerId add(std::function<void(const FrameEvent&)> fn, Handle owner = {});
    void remove(ListenerId id);
    void removeOwnedBy(Handle owner);
    void pauseOwnedBy(Handle owner);
    void resumeOwnedBy(Handle owner);
    bool has(ListenerId id) const;
    void run(const FrameEvent& ev);
    void clear();
    size_t size() const;

private:
    CallbackList<void(const FrameEvent&)> listeners_;
    bool running_ = false;
};

TickService& ticks();

}  // namespace eng
