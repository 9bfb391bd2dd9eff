#pragma once
#include <cstdio>
#include <string>

namespace eng::sdl {

// While it lives, what libraries print to the process's stderr (the sound
// library probing for devices, the display library probing for servers) goes
// to a scratch file instead; the engine's own log lines still reach the real
// stderr. take() ends it and returns what the libraries printed.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

    std::string take();

private:
    int saved_ = -1;             // the real stderr
    std::FILE* real_ = nullptr;  // a stream on it for the engine's log
    std::FILE* scratch_ = nullptr;
};

}  // namespace eng::sdl
