// MP3 encoding with libmp3lame: constant bit rate, mono, with the LAME info
// frame written back so that decoders know the exact length.
#pragma once
#include <cstdint>
#include <vector>

namespace assetgen {

std::vector<uint8_t> encodeMp3(const std::vector<float>& mono, int rate, int kbps);

}  // namespace assetgen
