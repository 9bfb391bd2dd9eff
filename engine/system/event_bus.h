#pragma once
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/system/handle.h"

namespace eng {

// An app event on the global bus. The payload is whatever the sender and
// the listener agree on (a small struct of handles and numbers).
struct AppEvent {
    std::string name;
    std::any payload;
};

// Synchronous dispatch in registration order, over a snapshot.
class EventBus {
public:
    ListenerId add(std::string name, std::function<void(const AppEvent&)> fn);
    void remove(ListenerId id);
    void dispatch(const AppEvent& ev);
    void clear();

private:
    struct Entry {
        ListenerId id;
        std::string name;
        std::function<void(const AppEvent&)> fn;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    ListenerId next_ = 1;
    int depth_ = 0;
};

}  // namespace eng
