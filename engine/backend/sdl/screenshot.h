#pragma once
#include <string>

namespace eng::sdl {

// Draws the current scene (alerts and text fields included) with the
// desktop's drawing code into an offscreen surface of the display's pixel
// size and saves it as a PNG. Needs no window or display; usable from the
// headless build. False (with a log line) when it cannot.
bool renderScreenshot(const std::string& pngPath);

}  // namespace eng::sdl
