#include "engine/system/lifecycle.h"

#include <algorithm>

namespace eng {

const char* systemEventName(SystemEvent e) {
    switch (e) {
        case SystemEvent::Start: return "applicationStart";
        case SystemEvent::Suspend: return "applicationSuspend";
        case SystemEvent::Resume: return "applicationResume";
        case SystemEvent::Exit: return "applicationExit";
        case SystemEvent::LowMemory: return "memoryWarning";
    }
    return "unknown";
}

ListenerId Lifecycle::add(std::function<void(SystemEvent)> fn) {
    ListenerId id = next_++;
    entries_.push_back({id, std::move(fn)});
    return id;
}

void Lifecycle::remove(ListenerId id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void Lifecycle::notify(SystemEvent e) {
    // Walk a snapshot; skip what was removed meanwhile.
    std::vector<Entry> snap = entries_;
    for (auto& entry : snap) {
        bool still = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == entry.id; });
        if (still && entry.fn) entry.fn(e);
    }
}

void Lifecycle::clear() { entries_.clear(); }

}  // namespace eng
