/*
 * Cuts a centred piece out of a background picture, sized to a whole number of content areas, and
 * shows it as the single frame of an image sheet. All the newImage forms go through make, which
 * gets the rectangle from cutFor, a calculation without shared state. The content size is shared:
 * it is read on first use and kept until load or reset.
 */
#include "ui/autoscreen.h"

#include <cmath>
#include <utility>

#include "engine/engine.h"

namespace autoscreen {
namespace {

struct State {
    std::optional<std::pair<float, float>> content;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

std::pair<float, float> contentSize() {
    State& s = state();
    // A later change of the display size goes unnoticed here until load or reset is called.
    if (!s.content) load();
    return *s.content;
}

// Reads one picture argument into a size and a fill factor.
void read(const Extent& e, std::optional<float>& size, float& fill) {
    if (const float* n = std::get_if<float>(&e)) {
        size = *n;
    } else if (const SizeAndFill* p = std::get_if<SizeAndFill>(&e)) {
        if (p->size) size = *p->size;
        if (p->fill) fill = *p->fill;
    }
}

// Along one axis: a whole number of targets, centred in the picture.
void cutAxis(float picture, float target, float& start, float& length) {
    if (target > 0 && target < picture) {
        // A picture of 1136 with a target of 480 holds two targets, so 960 is kept, starting at
        // 88.
        float k = std::floor(picture / target);
        length = k * target;
        start = (picture - length) / 2;
    } else {
        // A target of zero, or one at least as large as the picture, keeps the whole axis.
        length = picture;
        start = 0;
    }
}

eng::Image& make(eng::Group* group, const std::string& file, bool given, const Extent& width, const Extent& height) {
    auto [cw, ch] = contentSize();
    Cut c = cutFor(cw, ch, given, width, height);
    auto sheet = eng::newImageSheet(file, {{c.x, c.y, c.width, c.height}}, c.pictureWidth, c.pictureHeight);
    return eng::scene().newImageFromSheet(group, sheet, 1, c.width, c.height);
}

}  // namespace

void load() { state().content = {eng::display().contentWidth(), eng::display().contentHeight()}; }

void reset() { state() = State{}; }

Cut cutFor(float contentW, float contentH, bool given, const Extent& width, const Extent& height) {
    float fillX = 1, fillY = 1;
    float defaultW = 768, defaultH = 1136;
    std::optional<float> sizeW, sizeH;
    if (given) {
        read(width, sizeW, fillX);
        read(height, sizeH, fillY);
    }
    if (contentW > contentH) {
        // In landscape the fill factors and default sizes trade axes; sizes passed in do not.
        std::swap(fillX, fillY);
        std::swap(defaultW, defaultH);
    }
    Cut c;
    // Sizes count only as a pair: if either is missing, both axes use the defaults, though any
    // fill factors still apply.
    c.pictureWidth = sizeW && sizeH ? *sizeW : defaultW;
    c.pictureHeight = sizeW && sizeH ? *sizeH : defaultH;
    cutAxis(c.pictureWidth, contentW * fillX, c.x, c.width);
    cutAxis(c.pictureHeight, contentH * fillY, c.y, c.height);
    return c;
}

eng::Image& newImage(eng::Group* group, const std::string& file) { return make(group, file, false, {}, {}); }

eng::Image& newImage(eng::Group* group, const std::string& file, const Extent&) {
    // A lone picture argument says too little about the art: use the default.
    return make(group, file, false, {}, {});
}

eng::Image& newImage(eng::Group* group, const std::string& file, const Extent& width, const Extent& height) {
    return make(group, file, true, width, height);
}

bool atRest() { return state() == State{}; }

}  // namespace autoscreen
