/*
 * Gives a text its box, centred on the origin, from the backend's measurement or, without a
 * backend, from an estimate.
 */
#include "engine/display/text.h"

#include "engine/backend/backend.h"

namespace eng {
namespace {

size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Bounds Text::localBounds() const {
    Backend* b = backend();
    if (measuredSize_ != size || measuredFont_ != font || measuredBy_ != b || measuredText_ != text_) {
        if (b) {
            TextSize ts = b->measureText(text_, font == Font::Bold, size);
            measuredW_ = ts.width;
            measuredH_ = ts.height;
        } else {
            // Five characters at size 20 come to 55 by 24.
            measuredW_ = 0.55f * size * float(codePoints(text_));
            measuredH_ = 1.2f * size;
        }
        measuredText_ = text_;
        measuredFont_ = font;
        measuredSize_ = size;
        measuredBy_ = b;
    }
    return {-measuredW_ / 2, -measuredH_ / 2, measuredW_ / 2, measuredH_ / 2};
}

}  // namespace eng
