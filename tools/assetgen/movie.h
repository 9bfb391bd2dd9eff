// The intro movie: a short generated clip in a QuickTime file whose video
// track stores each frame as a whole PNG image (codec 'png ').
#pragma once
#include <cstdint>
#include <vector>

#include "tools/assetgen/catalog.h"

namespace assetgen {

constexpr int kMovieWidth = 320;
constexpr int kMovieHeight = 480;
constexpr int kMovieFps = 12;
constexpr int kMovieFrames = 60;

void movieFrame(cairo_t* cr, const Cell& c);

// Wraps encoded PNG frames into a QuickTime movie: ftyp, mdat, moov.
std::vector<uint8_t> quickTime(const std::vector<std::vector<uint8_t>>& pngFrames, int width, int height, int fps);

}  // namespace assetgen
