// The one list of every file the game loads: name, kind, content size, frame
// grid, length, and the painter or synthesizer that makes it. The tool walks
// it, and the manifest it writes lets the tests check the same list.
#pragma once
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

enum class Kind { Image, Sheet, Sound, Movie };

// One frame to paint, in content units; the context is already scaled and
// clipped to it. Plain images are one frame.
struct Cell {
    double w = 0, h = 0;
    int frame = 1;  // 1-based
    int frames = 1;
};
using Painter = std::function<void(cairo_t*, const Cell&)>;
// Fills `out` (already sized to the entry's length) with mono samples in -1..1.
using Synth = std::function<void(std::vector<float>& out, int rate)>;

struct Entry {
    std::string name;  // relative to the build tree, e.g. "assets/main_play.png"
    Kind kind = Kind::Image;
    double w = 0, h = 0;  // content size of the image, or of one frame of a sheet
    int frames = 1, cols = 1, rows = 1;
    int rate = 44100;    // sounds: sample rate
    int kbps = 96;       // sounds: bit rate
    double seconds = 0;  // sounds and the movie: length
    bool loop = false;   // sounds: mixed to repeat seamlessly
    Painter paint;
    Synth synth;

    double sheetWidth() const { return w * cols; }
    double sheetHeight() const { return h * rows; }
};

const std::vector<Entry>& catalog();

// The variants written beside every image, and the pixel size of each.
struct Variant {
    const char* suffix;  // "" for the plain file
    double scale;
    bool sheets = true;  // written for sheets too (a sheet's frames cut exactly at 1, 2 and 0.5)
};
const std::vector<Variant>& variants();
std::string variantName(const std::string& name, const char* suffix);
int pixels(double contentSize, double scale);

}  // namespace assetgen
