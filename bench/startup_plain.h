// The plain SDL2 program's one frame, shared by the reference program and the
// benchmarks that run it inside their own binaries.
#pragma once
#include <SDL.h>

namespace bench {

// A window of the game's size (its size on the dummy desktop) on the software
// renderer, one presented frame; nullptr when SDL cannot.
inline SDL_Renderer* presentPlainFrame() {
    SDL_Window* w = SDL_CreateWindow("plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 461, 691, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) return nullptr;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    return r;
}

}  // namespace bench
