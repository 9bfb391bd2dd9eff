#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/system/handle.h"

namespace eng {

template <class Signature>
class CallbackList;

// Listeners called in registration order, one rule for every list the engine
// walks while callbacks change it: a pass is bounded by the size at its start,
// so what is added during a pass runs from the next one; removal only marks an
// entry, so what is removed during a pass is skipped and indexes hold until the
// outermost pass ends. A nested pass (a listener that runs the list again)
// skips the listeners still running, which keeps recursion bounded.
//
// With R = bool a listener that returns true has handled the call: the pass
// stops there. An entry may carry an owner; with an owner check given, an
// entry whose owner is gone is dropped when a pass reaches it.
template <class R, class... Args>
class CallbackList<R(Args...)> {
public:
    using Fn = std::function<R(Args...)>;
    using OwnerAlive = bool (*)(Handle);

    CallbackList() = default;
    explicit CallbackList(OwnerAlive ownerAlive) : ownerAlive_(ownerAlive) {}

    ListenerId add(Fn fn, Handle owner = {}) {
        const ListenerId id = next_++;
        entries_.push_back({id, owner, std::move(fn)});
        return id;
    }

    void remove(ListenerId id) {
        for (Entry& e : entries_)
            if (e.id == id) markRemoved(e);
        compactIfIdle();
    }

    void removeOwnedBy(Handle owner) {
        if (!owner.valid()) return;
        for (Entry& e : entries_)
            if (e.owner == owner) markRemoved(e);
        compactIfIdle();
    }

    // A paused entry keeps its place and is skipped until resumed.
    void pauseOwnedBy(Handle owner) { setPaused(owner, true); }
    void resumeOwnedBy(Handle owner) { setPaused(owner, false); }

    bool has(ListenerId id) const {
        return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id && !e.removed; });
    }

    // Live entries, paused ones included.
    size_t size() const {
        return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
    }

    void clear() {
        for (Entry& e : entries_) markRemoved(e);
        compactIfIdle();
    }

    // True when a listener handled the call (only a bool listener can).
    bool run(Args... args) {
        ++depth_;
        bool handled = false;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n && i < entries_.size() && !handled; ++i) {
            Entry& e = entries_[i];
            if (e.removed) continue;
            if (e.owner.valid() && ownerAlive_ && !ownerAlive_(e.owner)) {
                markRemoved(e);  // paused or not: its owner is gone for good
                continue;
            }
            if (e.paused || !e.fn) continue;
            // Moved out while it runs: an add() may grow the vector under it.
            const ListenerId id = e.id;
            Fn fn = std::move(e.fn);
            if constexpr (std::is_same_v<R, bool>) {
                handled = fn(args...);
            } else {
                fn(args...);
            }
            if (i < entries_.size() && entries_[i].id == id && !entries_[i].fn) entries_[i].fn = std::move(fn);
        }
        --depth_;
        compactIfIdle();
        return handled;
    }

private:
    struct Entry {
        ListenerId id;
        Handle owner;
        Fn fn;
        bool removed = false;
        bool paused = false;
    };

    void setPaused(Handle owner, bool paused) {
        if (!owner.valid()) return;
        for (Entry& e : entries_)
            if (e.owner == owner) e.paused = paused;
    }

    void markRemoved(Entry& e) {
        e.removed = true;
        anyRemoved_ = true;
    }

    void compactIfIdle() {
        if (depth_ > 0 || !anyRemoved_) return;
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
        anyRemoved_ = false;
    }

    std::vector<Entry> entries_;
    ListenerId next_ = 1;
    int depth_ = 0;
    bool anyRemoved_ = false;  // spares the hot tick list a scan when nothing went
    OwnerAlive ownerAlive_ = nullptr;
};

}  // namespace eng
