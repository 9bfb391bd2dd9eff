#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng::headless {

// How long a sound file plays, in milliseconds, from its bytes alone: MP3
// (the Xing/Info frame count, else a walk over the frame headers) and PCM WAV.
// nullopt when the bytes are neither.
std::optional<uint32_t> soundLengthMs(std::string_view bytes);

}  // namespace eng::headless
