/*
 * Computes the local boxes of circles, rectangles and lines from their geometry alone; stroke
 * width adds nothing.
 */
#include "engine/display/shapes.h"

#include <algorithm>

namespace eng {

Bounds Circle::localBounds() const { return {-radius, -radius, radius, radius}; }

Bounds Rect::localBounds() const { return {-width / 2, -height / 2, width / 2, height / 2}; }

Bounds Line::localBounds() const {
    // Starts as (0, 0), where points[0] lies, so the origin stays inside.
    Bounds b{};
    for (const Point& p : points) {
        b.xMin = std::min(b.xMin, p.x);
        b.yMin = std::min(b.yMin, p.y);
        b.xMax = std::max(b.xMax, p.x);
        b.yMax = std::max(b.yMax, p.y);
    }
    return b;
}

}  // namespace eng
