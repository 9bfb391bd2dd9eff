#pragma once

namespace eng::sdl {

// Routes SDL's own allocations (and SDL_mixer's, SDL_ttf's) through ours:
// blocks of a megabyte or more, which are pixels and sounds, get mappings of
// their own on huge pages where the system offers them. Call before SDL
// allocates anything; later calls do nothing.
void useBigBlockMemory();

}  // namespace eng::sdl
