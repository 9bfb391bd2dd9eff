/*
 * Logs each PushNet call with what a phone would do, then adds it to one shared record that
 * calls(), reset() and atRest() work on.
 */
#include "services/googleCall.h"

#include "engine/system/log.h"
#include "services/record.h"

namespace googleCall {
namespace {
services::CallRecord& record() {
    static services::CallRecord r;
    return r;
}

// What the native side of a phone does for each kind.
const char* effectOf(const std::string& kind) {
    // The kind only picks the wording of the log line; an unknown one is still recorded, as "ads "
    // plus its name.
    if (kind == "banner360") return "shows a 360 banner";
    if (kind == "smartwall") return "shows a smart wall";
    if (kind == "cache") return "caches adverts";
    return "does nothing";
}
}  // namespace

void adsInit() {
    eng::log("[googleCall] adsInit (a phone starts PushNet; the desktop has none)");
    record().add("adsInit");
}

void ads(const std::string& kind) {
    eng::log("[googleCall] ads " + kind + " (a phone " + effectOf(kind) + "; the desktop has none)");
    record().add("ads " + kind);
}

const std::vector<std::string>& calls() { return record().calls; }
void reset() { record().clear(); }

bool atRest() { return record().calls.empty(); }

}  // namespace googleCall
