/*
 * Gathers the dumps of the service modules into one JSON object for the automation, and hands the
 * single option it accepts to the game-services platform as a failing or normal next sign-in.
 */
#include "services/services_automation.h"

#include "services/VersionControl.h"
#include "services/gameCenter.h"
#include "services/gcPlatform.h"
#include "services/googleCall.h"
#include "services/iAds.h"

namespace services {

nlohmann::json dump() {
    return {
        {"ads", iAds::dump()},
        {"googleCall", googleCall::calls()},
        {"gameCenter", gameCenter::dump()},
        {"versionCheck", VersionControl::dump()},
    };
}

bool setOption(const std::string& key, const std::string& value) {
    if (key != "gc-login" || (value != "fail" && value != "ok")) return false;
    gcPlatform::failNextSignIn(value == "fail");
    return true;
}

}  // namespace services
