#pragma once
#include <string>
#include <vector>

#include "engine/display/types.h"
#include "engine/native/native.h"

namespace eng::sdl {

// Where an alert's box, texts and buttons lie, in content units. Drawing and
// click testing both use it, so they always agree.
struct AlertLayout {
    static constexpr float kTitleSize = 17, kMessageSize = 13.5f, kButtonSize = 16;
    static constexpr float kLine = 1.3f;  // line height per text size
    Bounds box;
    std::vector<std::string> title, message;
    float titleTop = 0, messageTop = 0;
    std::vector<Bounds> buttons;
};

AlertLayout layoutAlert(const Alert& alert, float contentW, float contentH, float pixelsPerUnit);
// The 1-based button under (x, y), or 0.
int alertButtonAt(const AlertLayout& layout, float x, float y);

}  // namespace eng::sdl
