// SDL2_mixer, SDL2_ttf and SDL2_image are opened at their first use rather
// than linked: loading them and the few dozen libraries they bring would
// hold up every start-up, and the first frame needs none of them. Their
// functions are defined in lazy_libs.cpp under their own names, each opening
// its library at its first call, so the rest of the backend calls them as
// their headers say. A library that cannot be opened makes its functions
// fail as they do when they cannot work (SDL_GetError says why).
#pragma once
#include <initializer_list>
#include <string>

namespace eng::sdl::lazy {

enum class Lib { Mixer, Ttf, Image };

// Opens the library if it is not open yet (any thread; the first call does
// the work, the others wait for it). False when it cannot be opened.
bool open(Lib lib);
// Whether open() has succeeded; never waits.
bool isOpen(Lib lib);
// Whether an open() has finished, either way; never waits.
bool settled(Lib lib);
// Why open() failed; empty when it did not.
std::string openError(Lib lib);
// Opens them on a thread of their own, one after the other.
void openInBackground(std::initializer_list<Lib> libs);

}  // namespace eng::sdl::lazy
