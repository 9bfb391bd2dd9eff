#pragma once
// A stand-in for the phone's game services (Game Center, Google Play game
// services): it logs and records what it is asked and answers each call at a
// later tick, as the platform does. Sign-in succeeds unless told to fail.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/event_dump.h"

namespace gcPlatform {

// Local: the desktop's own stand-in, which keeps scores on this machine.
enum class Service { GameCenter, GooglePlay, Local };
const char* serviceName(Service s);  // "gamecenter", "google", "local"

// ok, or false with the error text.
using Completion = std::function<void(bool ok, const std::string& error)>;
using Answer = std::function<void(const services::EventTable& event)>;

void init(Service s, Completion done);
// Google's login request; the answer is a small event table.
void login(bool userInitiated, Answer answer);
void request(Service s, const std::string& kind, const nlohmann::ordered_json& payload, Answer answer);
void show(Service s, const std::string& view);

// The next sign-in fails (once), or no longer fails.
void failNextSignIn(bool fail);

// Every call in order, with its service, payload and outcome.
nlohmann::json dump();
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace gcPlatform
