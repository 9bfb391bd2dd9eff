// The intro movie: a short generated clip in a QuickTime file whose video
// track stores each frame as a whole PNG image (codec 'png ') and whose sound
// track is plain 16-bit mono PCM (codec 'twos').
#pragma once
#include <cstdint>
#include <vector>

#include "tools/assetgen/catalog.h"

namespace assetgen {

constexpr int kMovieWidth = 320;
constexpr int kMovieHeight = 480;
constexpr int kMovieFps = 12;
constexpr int kMovieFrames = 72;
constexpr int kMovieSoundRate = 22050;

void movieFrame(cairo_t* cr, const Cell& c);

// The intro's sound, as long as its picture, at `rate` samples a second.
std::vector<int16_t> movieSound(int rate);

// Wraps encoded PNG frames, and the sound if any, into a QuickTime movie:
// ftyp, mdat (the frames, then the samples), moov.
std::vector<uint8_t> quickTime(const std::vector<std::vector<uint8_t>>& pngFrames, int width, int height, int fps,
                               const std::vector<int16_t>& sound = {}, int soundRate = 0);

}  // namespace assetgen
