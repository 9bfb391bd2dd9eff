#pragma once
#include <algorithm>

namespace eng {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;  // 0..1
};

struct Point {
    float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// An axis-aligned box in content units.
struct Bounds {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float width() const { return xMax - xMin; }
    float height() const { return yMax - yMin; }
    float centerX() const { return (xMin + xMax) / 2; }
    float centerY() const { return (yMin + yMax) / 2; }
    bool contains(float x, float y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

enum class ObjectKind { Group, Image, Sprite, Circle, Rect, Line, Text, TextField };
const char* objectKindName(ObjectKind k);  // "group", "image", "sprite", "circle", "rect", "line", "text", "textfield"

enum class Font { Regular, Bold };

}  // namespace eng
