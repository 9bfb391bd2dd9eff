#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng::headless {

// How long a QuickTime/MP4 movie plays, in milliseconds, from its movie
// header ("mvhd"). nullopt when the bytes are not such a movie, the header
// is damaged or has no time scale.
std::optional<uint32_t> movieLengthMs(std::string_view bytes);

}  // namespace eng::headless
