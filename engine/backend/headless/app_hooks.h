#pragma once
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/system/platform.h"

namespace eng::headless {

// What the automation asks of the game. The engine knows nothing of the
// game, so the program (or a test) hands these in; any may be empty.
struct AppHooks {
    std::function<void(const PlatformInfo&)> configureDisplay;
    std::function<void()> start;
    std::function<void()> resetAll;
    std::function<nlohmann::json()> dumpState;
    std::function<nlohmann::json()> dumpStore;
    // The game's phone-service stand-ins (`dump services`), and `set KEY VALUE`
    // for a key that is not a platform string; false when the game knows no such option.
    std::function<nlohmann::json()> dumpServices;
    std::function<bool(const std::string& key, const std::string& value)> setOption;
    std::function<void()> autoplayTick;
};

}  // namespace eng::headless
