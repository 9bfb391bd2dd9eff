#pragma once
#include <cstdint>
#include <string>

namespace eng::sdl {

// The length of a QuickTime/MP4 movie from its header ("mvhd"), in ms; 0
// when the file is missing or not such a movie. The desktop build has no
// video decoder, so the length is all it reads.
uint32_t movieDurationMs(const std::string& path);

}  // namespace eng::sdl
