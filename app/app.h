#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/system/platform.h"

// What the program's entry (main.cpp, desktop or headless) asks of the game.
namespace app {

// The display set-up by device model: content area, scaling, image variants.
// Runs before any screen is built.
void configureDisplay(const eng::PlatformInfo& info);

// The start-up sequence: globals in their fixed order, then the main menu.
void start();
// Begins, on another thread, the part of start() that needs no window: the
// progress store's opening and check. The desktop calls it before SDL starts.
void startAhead();

// Puts every module of the game back as at process start (tests start the
// whole app afresh in one process). Call before eng::resetEngine().
void resetAll();

// For the automation's `dump state` and `dump store`.
nlohmann::json dumpState();
nlohmann::json dumpStore();
// For the automation's `dump services` and `set KEY VALUE` of the service stand-ins.
nlohmann::json dumpServices();
bool setOption(const std::string& key, const std::string& value);

// The player bot of --autoplay: looks at the screen and acts, once per tick.
void autoplayTick();
// What the bot's play did: how often it started each tool, and the blasts on screen.
nlohmann::json autoplayReport();
void resetAutoplay();
bool autoplayAtRest();

}  // namespace app
