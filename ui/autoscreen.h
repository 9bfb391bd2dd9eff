#pragma once
#include <optional>
#include <string>
#include <variant>

#include "engine/display/scene.h"

// Full-screen backgrounds cut from larger art to the shape of the content area.
namespace autoscreen {

// A picture's extent along one axis: its size, and optionally a fill factor
// that multiplies the content size the background must cover. Entries that
// are not numbers are left empty.
struct SizeAndFill {
    std::optional<float> size;
    std::optional<float> fill;
};
// One picture argument: nothing usable, a plain size, or a size-and-fill pair.
using Extent = std::variant<std::monostate, float, SizeAndFill>;

// Where the picture is cut, in the picture's content units.
struct Cut {
    float x = 0, y = 0, width = 0, height = 0;
    float pictureWidth = 0, pictureHeight = 0;
};

// Reads the content size once the display set-up is in force.
void load();
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

// The cut for a content area of contentW x contentH; `given` tells whether
// the two picture arguments were passed at all.
Cut cutFor(float contentW, float contentH, bool given, const Extent& width, const Extent& height);

// An image of the cut, centred on its own origin, in `group` (nullptr: the stage).
// Without picture arguments (or with only one) the default 768 x 1136 art is assumed.
eng::Image& newImage(eng::Group* group, const std::string& file);
eng::Image& newImage(eng::Group* group, const std::string& file, const Extent& width);
eng::Image& newImage(eng::Group* group, const std::string& file, const Extent& width, const Extent& height);

}  // namespace autoscreen

// The game reaches the module under its short global name.
namespace as = autoscreen;
