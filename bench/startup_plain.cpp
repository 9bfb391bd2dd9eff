// The start-up benchmark's reference: a plain SDL2 program, linked to SDL2
// alone, that opens a window and presents one frame, then ends there as the
// game does in its benchmark mode.
#include <unistd.h>

#include <cstdio>

#include "bench/startup_plain.h"

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || !bench::presentPlainFrame()) return 1;
    std::fflush(nullptr);
    _exit(0);
}
