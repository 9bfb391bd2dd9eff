#pragma once
#include <functional>
#include <string>

#include "engine/display/display_object.h"

namespace eng {

enum class TextFieldPhase { Began, Editing, Submitted, Ended };

struct TextFieldEvent {
    TextFieldPhase phase;
    std::string text;
    Handle target;
};

// A single-line native text field (UTF-8). The desktop draws it in the window
// with SDL text input; headless runs edit it with `type` and `submit`.
class TextField : public DisplayObject {
public:
    TextField() : DisplayObject(ObjectKind::TextField) {}
    Bounds localBounds() const override { return {-width / 2, -height / 2, width / 2, height / 2}; }

    float width = 200, height = 30;
    float fontSize = 16;
    Font font = Font::Regular;
    std::string text;
    std::string placeholder;
    std::function<void(const TextFieldEvent&)> listener;

    // Keyboard focus (one field at a time).
    void focus();
    void blur();
    bool hasFocus() const;
    // Editing from the keyboard or the automation: replaces the text and reports "editing".
    void edit(std::string newText);
    void submit();
};

TextField& newTextField(Group* parent, float x, float y, float width, float height);
TextField* focusedTextField();

}  // namespace eng
