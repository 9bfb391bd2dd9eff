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
    // Called after every tick (the player bot of a benchmark run, a replay's
    // inputs after a frame's step).
    std::function<void()> everyFrame;
    // Called at the start of every frame's input pump (a replay's inputs).
    std::function<void()> inPump;
    // While this says false, the player's clicks, touches, keys and focus
    // changes do not reach the game (a replay plays); the window's own keys
    // (F11, F12) still work.
    std::function<bool()> playerInput;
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
// leaves. The game's clock runs in whole 60 Hz ticks (tick k at k * 1000 / 60 ms).
// F12 writes the window to the data dir's screenshots folder. With a
// screenshot path it writes that PNG once the clock reaches screenshotAtMs
// and ends (1 when the game ends first). ZZ_EXIT_AFTER_FIRST_FRAME=1 ends the process right after the
// first presented frame (start-up benchmark); ZZ_REPORT_TEXTURES=1 logs the bytes of the
// decoded textures at exit (memory benchmark). Returns the process exit code.
int runDesktop(const DesktopOptions& options, std::function<void()> startGame);

}  // namespace eng::sdl
