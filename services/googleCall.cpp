#include "services/googleCall.h"

#include "engine/system/log.h"
#include "services/record.h"

namespace googleCall {
namespace {
services::CallRecord& record() {
    static services::CallRecord r;
    return r;
}
}  // namespace

void adsInit() {
    eng::log("[googleCall] adsInit");
    record().add("adsInit");
}

void ads(const std::string& kind) {
    eng::log("[googleCall] ads " + kind);
    record().add("ads " + kind);
}

const std::vector<std::string>& calls() { return record().calls; }
void reset() { record().clear(); }

bool atRest() { return record().calls.empty(); }

}  // namespace googleCall
