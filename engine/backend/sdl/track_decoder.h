// A whole MP3 track decoded straight into one buffer of the sound device's
// format, sized from the file's own length: no growing copies, no second
// buffer for a format conversion. mpg123 is opened at the first decode.
#pragma once
#include <cstdint>
#include <string>

namespace eng::sdl {

struct DecodedTrack {
    uint8_t* pcm = nullptr;  // malloc'd; the taker frees it
    uint32_t bytes = 0;
};

// Signed 16-bit samples at `rate` with `channels` (1 or 2) interleaved. False,
// with why, when mpg123 is missing, the file is no MPEG audio, or it is at
// another rate (the caller then decodes it some other way). Any thread.
bool decodeMp3(const std::string& path, int rate, int channels, DecodedTrack& out, std::string& why);

}  // namespace eng::sdl
