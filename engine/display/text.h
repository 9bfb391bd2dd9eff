#pragma once
#include <string>

#include "engine/display/display_object.h"

namespace eng {

class Text : public DisplayObject {
public:
    Text() : DisplayObject(ObjectKind::Text) {}
    Bounds localBounds() const override;  // measured by the backend's font metrics

    void setText(std::string t) { text_ = std::move(t); }
    const std::string& text() const { return text_; }
    Font font = Font::Regular;
    float size = 14;
    Color color{1, 1, 1, 1};

private:
    std::string text_;
    // The last measurement, redone only when text, font, size or backend change.
    mutable std::string measuredText_;
    mutable Font measuredFont_ = Font::Regular;
    mutable float measuredSize_ = -1;
    mutable const void* measuredBy_ = nullptr;
    mutable float measuredW_ = 0, measuredH_ = 0;
};

}  // namespace eng
