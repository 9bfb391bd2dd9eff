#pragma once
#include <any>
#include <functional>
#include <string>

#include "engine/system/callback_list.h"
#include "engine/system/handle.h"

namespace eng {

// An app event on the global bus. The payload is whatever the sender and
// the listener agree on (a small struct of handles and numbers).
struct AppEvent {
    std::string name;
    std::any payload;
};

// Synchronous dispatch in registration order to the listeners of the event's
// name. A listener may dispatch again (see CallbackList for nested passes).
class EventBus {
public:
    ListenerId add(std::string name, std::function<void(const AppEvent&)> fn);
    void remove(ListenerId id);
    void dispatch(const AppEvent& ev);
    void clear();
    size_t size() const { return listeners_.size(); }

private:
    CallbackList<void(const AppEvent&)> listeners_;
};

EventBus& events();

}  // namespace eng
