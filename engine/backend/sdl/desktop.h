#pragma once
#include <functional>
#include <string>

namespace eng::sdl {

struct DesktopOptions {
    bool fullscreen = false;
    bool window = false;   // windowed, whatever else asks for fullscreen
    bool mute = false;     // silences the device; the game's own volumes stay
    bool verbose = false;  // also log what SDL and the sound library printed while starting
    std::string screenshotPath;
    int screenshotAtMs = 0;
    // Called after every tick (the player bot of a benchmark run).
    std::function<void()> everyFrame;
    // Above 0: the clock is virtual, 60 ticks a second as fast as the machine
    // draws them, and the game ends after that many minutes (memory benchmark).
    double fastMinutes = 0;
};

// Runs the desktop game: starts SDL (with no display to show a window on,
// it says so in one line and returns 1, unless SDL_VIDEODRIVER asks for a
// windowless driver or a screenshot is wanted), makes the window and the backend,
// calls startGame (which configures the display first), then ticks and
// presents at the display's refresh (at most 60 Hz) until the game asks to
// end or the window is closed; the exit notification goes out before it
// leaves. With a screenshot path it writes that PNG after screenshotAtMs
// and ends (1 when the game ends first). ZZ_EXIT_AFTER_FIRST_FRAME=1 ends the process right after the
// first presented frame (start-up benchmark); ZZ_REPORT_TEXTURES=1 logs the bytes of the
// decoded textures at exit (memory benchmark). Returns the process exit code.
int runDesktop(const DesktopOptions& options, std::function<void()> startGame);

}  // namespace eng::sdl
