#pragma once
#include <string>

#include <nlohmann/json.hpp>

// What the automation asks of the phone-service stand-ins.
namespace services {

// `dump services`: adverts, the bridge, the game services and the version check.
nlohmann::json dump();
// `set KEY VALUE` for the stand-ins: "gc-login" "fail" makes the next
// game-services sign-in fail, "ok" takes that back. False for anything else.
bool setOption(const std::string& key, const std::string& value);

}  // namespace services
