/*
 * Computes an alert's geometry and finds which button a point hits. Fonts wraps the title and
 * message to the padded width, the resulting line counts give the box height, and the buttons fill
 * its bottom edge. The hit test walks those same rectangles, so the order of the alert's buttons
 * sets the numbers it returns.
 */
#include "engine/backend/sdl/alert_box.h"

#include <algorithm>

#include "engine/backend/sdl/fonts.h"

namespace eng::sdl {
namespace {
constexpr float kPad = 16, kButtonH = 42, kGap = 8;
}

AlertLayout layoutAlert(const Alert& alert, float contentW, float contentH, float ppu) {
    AlertLayout l;
    float w = std::min(270.0f, contentW - 30);
    float textW = w - 2 * kPad;
    Fonts& fonts = Fonts::get();
    if (!alert.title.empty()) l.title = fonts.wrap(alert.title, true, AlertLayout::kTitleSize, textW, ppu);
    if (!alert.message.empty()) l.message = fonts.wrap(alert.message, false, AlertLayout::kMessageSize, textW, ppu);
    float titleH = static_cast<float>(l.title.size()) * AlertLayout::kTitleSize * AlertLayout::kLine;
    float messageH = static_cast<float>(l.message.size()) * AlertLayout::kMessageSize * AlertLayout::kLine;
    // With no buttons, one row's height is still reserved, though the loop below adds no
    // rectangle.
    size_t n = std::max<size_t>(alert.buttons.size(), 1);
    bool row = n <= 2;  // two buttons side by side, more stacked
    float buttonsH = row ? kButtonH : kButtonH * static_cast<float>(n);
    float h = kPad + titleH + (titleH > 0 && messageH > 0 ? kGap : 0) + messageH + kPad + buttonsH;
    // An alert taller than the content keeps its top at 4 and runs off the bottom instead.
    float x0 = (contentW - w) / 2, y0 = std::max(4.0f, (contentH - h) / 2);
    l.box = {x0, y0, x0 + w, y0 + h};
    l.titleTop = y0 + kPad;
    l.messageTop = l.titleTop + titleH + (titleH > 0 && messageH > 0 ? kGap : 0);
    float by = l.box.yMax - buttonsH;
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        if (row) {
            // Two buttons in a 270-wide box get 135 each; a single one spans the box.
            float bw = w / static_cast<float>(n);
            l.buttons.push_back({x0 + bw * static_cast<float>(i), by, x0 + bw * static_cast<float>(i + 1), l.box.yMax});
        } else {
            float top = by + kButtonH * static_cast<float>(i);
            l.buttons.push_back({x0, top, x0 + w, top + kButtonH});
        }
    }
    return l;
}

int alertButtonAt(const AlertLayout& l, float x, float y) {
    for (size_t i = 0; i < l.buttons.size(); ++i)
        if (l.buttons[i].contains(x, y)) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace eng::sdl
