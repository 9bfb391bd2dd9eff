/*
 * Listeners of every name share one list, each wrapped in a filter on its own name, so a dispatch
 * runs all the wrappers at one string comparison apiece.
 */
#include "engine/system/event_bus.h"

namespace eng {

ListenerId EventBus::add(std::string name, std::function<void(const AppEvent&)> fn) {
    return listeners_.add([name = std::move(name), fn = std::move(fn)](const AppEvent& ev) {
        if (ev.name == name && fn) fn(ev);
    });
}

void EventBus::remove(ListenerId id) { listeners_.remove(id); }
void EventBus::dispatch(const AppEvent& ev) { listeners_.run(ev); }
void EventBus::clear() { listeners_.clear(); }

}  // namespace eng
