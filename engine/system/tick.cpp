#include "engine/system/tick.h"

#include <algorithm>

namespace eng {

ListenerId TickService::add(std::function<void(const FrameEvent&)> fn) {
    ListenerId id = next_++;
    entries_.push_back({id, std::move(fn)});
    return id;
}

void TickService::remove(ListenerId id) {
    for (auto& e : entries_)
        if (e.id == id) e.removed = true;
    if (!running_) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

bool TickService::has(ListenerId id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id && !e.removed; });
}

void TickService::run(const FrameEvent& ev) {
    if (running_) return;  // a listener that steps the frame again gets nothing
    running_ = true;
    // Listeners added during the pass land past `n` and wait for the next one.
    // The function is moved out while it runs: an add() may grow the vector.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].removed || !entries_[i].fn) continue;
        ListenerId id = entries_[i].id;
        auto fn = std::move(entries_[i].fn);
        fn(ev);
        if (i < entries_.size() && entries_[i].id == id && !entries_[i].fn) entries_[i].fn = std::move(fn);
    }
    running_ = false;
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

void TickService::clear() {
    if (running_) {
        for (auto& e : entries_) e.removed = true;
        return;
    }
    entries_.clear();
}

size_t TickService::size() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

}  // namespace eng
