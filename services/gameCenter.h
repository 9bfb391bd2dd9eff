#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/event_dump.h"
#include "services/flag.h"

// The platform's game services for leaderboards and achievements: Game
// Center on iOS, Google Play game services on the Google store, the local
// board on the desktop, nothing on the other stores. The player's answer to
// the Google sign-in question is kept in an integrity-checked file.
namespace gameCenter {

using Listener = std::function<void(const services::EventTable& answer)>;

// Opens the preferences file (its id is a setting).
void load();
// Signs in where the platform and its flag (the boolean true only) allow.
void init(services::Flag iosFlag, services::Flag googleFlag);
// kind "setHighScore" (value: the score) or "unlockAchievement" (value: the
// percent complete, optional); ids: {unused, iOS identifier, Google identifier}.
// Sends nothing unless signed in on a platform whose flag was given.
void request(const std::string& kind, const std::vector<std::string>& ids, std::optional<double> value = std::nullopt,
             Listener listener = {});
// "leaderboards", "achievements" or "friendRequest"; signs in first when needed.
void show(const std::string& view);

bool isLoggedToGC();

// Flags, sign-in, preferences, calls, views and the platform's record (`dump services`).
nlohmann::json dump();
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace gameCenter
