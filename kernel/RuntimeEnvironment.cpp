/*
 * Turns the platform's strings and screen size into a device profile and keeps one copy in the
 * global `RE`. `derive` works only from its argument; `load` stores its result, and `reset` goes
 * back to the default profile that `atRest` compares with.
 */
#include "kernel/RuntimeEnvironment.h"

#include <cmath>
#include <string_view>

DeviceProfile RE;

namespace RuntimeEnvironment {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

DeviceProfile derive(const eng::PlatformInfo& info) {
    DeviceProfile p;
    const std::string& model = info.model;
    p.isSimulator = contains(info.environment, "simulator") || contains(model, "simulator");

    // A simulator is judged by model and platform even when a store is given.
    if (!p.isSimulator && !info.store.empty()) {
        // A device build knows its store; trust it over the model name.
        p.isAndroid = !contains(info.store, "apple");
        p.isAmazon = contains(info.store, "amazon");
        p.isNook = contains(info.store, "nook");
        p.isGoogle = contains(info.store, "google");
        p.isSamsung = contains(info.store, "samsung");
    } else {
        bool appleModel = contains(model, "iPhone") || contains(model, "iPad") || contains(model, "iPod touch");
        // A model without one of the three Apple names counts as Android, so an unknown or empty
        // one does too.
        p.isAndroid = contains(info.platform, "Android") || !appleModel;
        p.isAmazon = contains(model, "Kindle") || startsWith(model, "KF");
        p.isNook = contains(model, "Nook") || startsWith(model, "BN");
        p.isGoogle = p.isAndroid && !p.isAmazon && !p.isNook;
    }

    p.isIOS = !p.isAndroid;
    p.isIPad = contains(model, "iPad");
    if (p.isAndroid && info.inchesW && info.inchesH) {
        // A 3 by 5 inch screen measures about 5.8 and fails; 4 by 5 gives about 6.4 and passes.
        p.isAPad = std::sqrt(*info.inchesW * *info.inchesW + *info.inchesH * *info.inchesH) > 6.0;
    }
    p.validGC = p.isIOS || p.isGoogle;
    p.validAD = !p.isAmazon && !p.isNook;
    return p;
}

const DeviceProfile& load(const eng::PlatformInfo& info) {
    RE = derive(info);
    return RE;
}

void reset() { RE = DeviceProfile{}; }

bool atRest() { return RE == DeviceProfile{}; }

}  // namespace RuntimeEnvironment
