#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/native/native.h"

// Asks the App Store once per launch which version of the game is on sale.
// A newer major version brings up an upgrade alert that returns on every
// resume; a newer minor version or revision schedules a local notification
// for when the player leaves. Only on iOS; elsewhere it logs one line.
namespace VersionControl {

void check(long long storeId, const eng::LaunchArgs& launchArgs);

// The platform's version string, or else (on iOS) CFBundleVersion of the
// resource folder's Info.plist; nothing when neither is a non-empty text.
std::optional<std::string> readAppVersion();

// The versions, the verdict and the listeners left behind (`dump services`).
nlohmann::json dump();
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace VersionControl
