/*
 * Passes life-cycle events to the registered listeners and, when an input journal is set, writes
 * down those that come from outside. The journal entry is made before the listeners run, so inputs
 * they journal in response are recorded after their cause.
 */
#include "engine/system/lifecycle.h"

#include "engine/system/input_journal.h"

namespace eng {

const char* systemEventName(SystemEvent e) {
    switch (e) {
        case SystemEvent::Start: return "applicationStart";
        case SystemEvent::Suspend: return "applicationSuspend";
        case SystemEvent::Resume: return "applicationResume";
        case SystemEvent::Exit: return "applicationExit";
        case SystemEvent::LowMemory: return "memoryWarning";
    }
    // Reached only by a value outside the enum; the switch has no default, which lets compilers
    // warn about an unhandled enumerator.
    return "unknown";
}

ListenerId Lifecycle::add(std::function<void(SystemEvent)> fn) { return listeners_.add(std::move(fn)); }
void Lifecycle::remove(ListenerId id) { listeners_.remove(id); }
void Lifecycle::notify(SystemEvent e) {
    // Start and exit frame a session; the others come from outside.
    if (inputJournalOn()) {
        if (e == SystemEvent::Suspend)
            journalInput("suspend");
        else if (e == SystemEvent::Resume)
            journalInput("resume");
        else if (e == SystemEvent::LowMemory)
            journalInput("lowmemory");
    }
    listeners_.run(e);
}
void Lifecycle::clear() { listeners_.clear(); }

}  // namespace eng
