#pragma once
#include "engine/native/native.h"

// Asks the App Store whether a newer version of the game is on sale.
namespace VersionControl {

void check(long long storeId, const eng::LaunchArgs& launchArgs);

}  // namespace VersionControl
