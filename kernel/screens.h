#pragma once
#include <functional>
#include <optional>
#include <string>

// The screen registry: screens reach each other by module name, never by
// including one another. Which screen is in front, and the overlay over it.
namespace screens {

// What a screen's `new_` takes; only the results screen reads it (a mode,
// "main" or "gameOver", and the score).
struct Args {
    std::string mode;
    double score = 0;
};
using Entry = std::function<void(const Args&)>;

// Registers a screen's entry under its module name ("mainView", ...).
void add(const std::string& moduleName, Entry entry);
bool has(const std::string& moduleName);
// Builds the named screen; a name nobody registered logs a line and does nothing.
bool open(const std::string& moduleName, const Args& args = {});

void setScreen(std::string moduleName);                  // called by each screen's `new_`
const std::string& currentScreen();                      // empty before the first screen
void setOverlay(std::optional<std::string> moduleName);  // "pauseView", or nullopt when it closes
const std::optional<std::string>& currentOverlay();

// Forgets the registrations and the screen in front.
void reset();
bool atRest();

}  // namespace screens
