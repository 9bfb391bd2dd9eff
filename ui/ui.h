#pragma once
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "engine/display/scene.h"

// The game's push-button widget.
namespace ui {

using ButtonId = std::variant<int, std::string>;

enum class ButtonPhase { Press, Release };
// "press" or "release".
const char* phaseName(ButtonPhase phase);

struct ButtonEvent {
    ButtonPhase phase = ButtonPhase::Press;
    std::optional<ButtonId> id;  // absent when the button has none
    float x = 0, y = 0;          // from the top-left of the button's bounds
    eng::Handle target;
    bool isActive = true;
};

struct ButtonOptions {
    std::string defaultSrc;                   // required
    std::optional<float> defaultX, defaultY;  // stated size (variant choice) when both given
    std::string overSrc;                      // empty: no press feedback
    std::optional<float> overX, overY;
    std::function<void(const ButtonEvent&)> onEvent;
    float x = 0, y = 0;
    std::optional<ButtonId> id;
};

class Button : public eng::Group {
public:
    bool isActive = true;
    bool _click = true;
    std::optional<ButtonId> _id;
    std::function<void(const ButtonEvent&)> _onEvent;
    bool isFocus = false;
    eng::Ref<eng::Image> defaultImage, overImage;
};

// Makes a button in `parent` (nullptr: the stage) that listens at once.
Button& newButton(eng::Group* parent, ButtonOptions options);
void removeButtonEventListener(eng::DisplayObject* button);
void addButtonEventListener(eng::DisplayObject* button);

}  // namespace ui
