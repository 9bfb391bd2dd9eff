#include "services/VersionControl.h"

#include <string>

#include "kernel/RuntimeEnvironment.h"
#include "engine/system/log.h"

namespace VersionControl {

void check(long long storeId, const eng::LaunchArgs&) {
    if (!RE.isIOS) {
        eng::log("[VersionControl]: Just for iOS.");
        return;
    }
    eng::log("[VersionControl]: the store lookup is not built yet (store id " + std::to_string(storeId) + ").");
}

}  // namespace VersionControl
