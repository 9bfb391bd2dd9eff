#include "engine/system/event_bus.h"

#include <algorithm>

namespace eng {

ListenerId EventBus::add(std::string name, std::function<void(const AppEvent&)> fn) {
    ListenerId id = next_++;
    entries_.push_back({id, std::move(name), std::move(fn)});
    return id;
}

void EventBus::remove(ListenerId id) {
    for (auto& e : entries_)
        if (e.id == id) e.removed = true;
    if (depth_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

void EventBus::dispatch(const AppEvent& ev) {
    // Synchronous and re-entrant: a listener may dispatch again. Entries are
    // only erased once the outermost dispatch is done, so indexes hold.
    ++depth_;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].removed || !entries_[i].fn || entries_[i].name != ev.name) continue;
        ListenerId id = entries_[i].id;
        auto fn = std::move(entries_[i].fn);
        fn(ev);
        if (i < entries_.size() && entries_[i].id == id && !entries_[i].fn) entries_[i].fn = std::move(fn);
    }
    if (--depth_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

void EventBus::clear() {
    if (depth_ > 0) {
        for (auto& e : entries_) e.removed = true;
        return;
    }
    entries_.clear();
}

}  // namespace eng
