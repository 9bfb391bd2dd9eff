#pragma once
#include "engine/system/platform.h"

// Which platform, store and kind of device the game runs on. Filled once at
// start-up; read-only afterwards. A field never set reads as false.
struct DeviceProfile {
    bool isSimulator = false;
    bool isAndroid = false;
    bool isIOS = false;
    bool isAmazon = false;
    bool isNook = false;
    bool isGoogle = false;
    bool isSamsung = false;
    bool isIPad = false;
    bool isAPad = false;   // an Android screen over 6 inches across
    bool validGC = false;  // game services can be used
    bool validAD = false;  // adverts may be shown
    bool operator==(const DeviceProfile&) const = default;
};

extern DeviceProfile RE;

namespace RuntimeEnvironment {

// The profile the platform strings describe (no global touched).
DeviceProfile derive(const eng::PlatformInfo& info);
// Sets the global `RE` and returns it.
const DeviceProfile& load(const eng::PlatformInfo& info);
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace RuntimeEnvironment
