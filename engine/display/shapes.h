#pragma once
#include <vector>

#include "engine/display/display_object.h"

namespace eng {

class Circle : public DisplayObject {
public:
    Circle() : DisplayObject(ObjectKind::Circle) {}
    Bounds localBounds() const override;
    float radius = 1;
    Color fill{1, 1, 1, 1};
    Color stroke{0, 0, 0, 0};
    float strokeWidth = 0;
};

class Rect : public DisplayObject {
public:
    Rect() : DisplayObject(ObjectKind::Rect) {}
    Bounds localBounds() const override;
    float width = 1, height = 1;
    Color fill{1, 1, 1, 1};
    Color stroke{0, 0, 0, 0};
    float strokeWidth = 0;
};

// A polyline. Its position is its first point; points are relative to it.
class Line : public DisplayObject {
public:
    Line() : DisplayObject(ObjectKind::Line) { anchorX = anchorY = 0; }
    Bounds localBounds() const override;
    std::vector<Point> points;  // relative to (x, y); points[0] is (0, 0)
    Color color{0, 0, 0, 1};
    float strokeWidth = 1;
};

}  // namespace eng
