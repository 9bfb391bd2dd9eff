#pragma once
#include <functional>
#include <vector>

#include "engine/system/handle.h"

namespace eng {

enum class SystemEvent { Start, Suspend, Resume, Exit, LowMemory };
const char* systemEventName(SystemEvent e);  // "applicationStart", "applicationSuspend", ...

// Application life-cycle notifications; listeners run in registration order,
// over a snapshot (a listener added during a pass runs from the next one).
class Lifecycle {
public:
    ListenerId add(std::function<void(SystemEvent)> fn);
    void remove(ListenerId id);
    void notify(SystemEvent e);
    void clear();

private:
    struct Entry {
        ListenerId id;
        std::function<void(SystemEvent)> fn;
    };
    std::vector<Entry> entries_;
    ListenerId next_ = 1;
};

}  // namespace eng
