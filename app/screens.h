#pragma once
#include <optional>
#include <string>

// Which screen is in front, by module name, and the overlay over it.
namespace app {

void setScreen(std::string moduleName);  // "mainView", "gameView", ...
const std::string& currentScreen();      // empty before the first screen
void setOverlay(std::optional<std::string> moduleName);  // "pauseView", or nullopt when it closes
const std::optional<std::string>& currentOverlay();
void resetScreens();

}  // namespace app
