#pragma once
#include <functional>

#include "engine/system/callback_list.h"
#include "engine/system/handle.h"

namespace eng {

enum class SystemEvent { Start, Suspend, Resume, Exit, LowMemory };
const char* systemEventName(SystemEvent e);  // "applicationStart", "applicationSuspend", ...

// Application life-cycle notifications; listeners run in registration order
// (see CallbackList for what changes during a pass).
class Lifecycle {
public:
    ListenerId add(std::function<void(SystemEvent)> fn);
    void remove(ListenerId id);
    void notify(SystemEvent e);
    void clear();
    size_t size() const { return listeners_.size(); }

private:
    CallbackList<void(SystemEvent)> listeners_;
};

Lifecycle& lifecycle();

}  // namespace eng
