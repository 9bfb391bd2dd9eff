#pragma once
#include <functional>
#include <vector>

#include "engine/system/handle.h"

namespace eng {

struct FrameEvent {
    uint64_t timeMs;   // clock at this tick
    uint64_t frame;    // tick number since start
};

// The per-frame tick. Listeners run in registration order over a snapshot:
// what is added during a pass runs from the next pass, what is removed is skipped.
class TickService {
public:
    ListenerId add(std::function<void(const FrameEvent&)> fn);
    void remove(ListenerId id);
    bool has(ListenerId id) const;
    void run(const FrameEvent& ev);
    void clear();
    size_t size() const;

private:
    struct Entry {
        ListenerId id;
        std::function<void(const FrameEvent&)> fn;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    ListenerId next_ = 1;
    bool running_ = false;
};

}  // namespace eng
