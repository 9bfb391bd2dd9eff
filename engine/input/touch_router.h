#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/display/display_object.h"
#include "engine/system/callback_list.h"

namespace eng {

struct KeyEvent {
    std::string keyName;  // "back" for the back key (Escape on the desktop)
    bool down = true;     // false: key-up
};

// A turn of the mouse wheel (or a two-finger scroll on a touchpad).
struct WheelEvent {
    float x = 0, y = 0;    // the pointer, content units
    float dx = 0, dy = 0;  // notches, fractions on touchpads: towards the right and the bottom are positive
};

// Routes touches: the topmost shown object under the finger that listens
// (invisible or transparent objects only when hit-testable), then its enclosing
// groups, then what lies beneath, until a listener reports the touch handled.
// A captured touch goes to its capturing object alone; if that object is
// removed, the touch's later phases go nowhere.
class TouchRouter {
public:
    // From the backend or the automation, in content coordinates.
    void touch(TouchPhase phase, float x, float y, int touchId = 1);
    void setFocus(int touchId, Handle object);
    void releaseFocus(int touchId);
    void releaseAll();
    Handle focusOf(int touchId) const;
    // True between a touch's began and its end or cancel.
    bool isDown(int touchId) const;
    // True when a touch at (x, y) would reach a listener of this object.
    bool wouldReach(const DisplayObject& obj, float x, float y) const;

    // Key listeners run in registration order until one returns true (handled).
    ListenerId addKeyListener(std::function<bool(const KeyEvent&)> fn);
    void removeKeyListener(ListenerId id);
    // True when a listener handled it.
    bool key(const KeyEvent& ev);

    // Wheel listeners likewise; one with an owner (a screen's group) is
    // dropped once its owner is gone.
    ListenerId addWheelListener(std::function<bool(const WheelEvent&)> fn, Handle owner = {});
    void removeWheelListener(ListenerId id);
    bool wheel(const WheelEvent& ev);

    size_t captureCount() const { return captures_.size(); }
    size_t keyListenerCount() const { return keyListeners_.size(); }

    void clear();

private:
    struct Capture {
        int touchId;
        Handle object;
        bool orphaned = false;  // the capturing object was removed
    };
    struct Start {
        int touchId;
        float x, y;
    };
    std::vector<Capture> captures_;
    std::vector<Start> starts_;
    CallbackList<bool(const KeyEvent&)> keyListeners_;
    static bool ownerAlive(Handle owner);
    CallbackList<bool(const WheelEvent&)> wheelListeners_{&ownerAlive};
};

TouchRouter& input();

}  // namespace eng
