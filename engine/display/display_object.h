#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/types.h"
#include "engine/system/handle.h"

namespace eng {

class Group;

enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* touchPhaseName(TouchPhase p);  // "began", "moved", "ended", "cancelled"

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;                         // content coordinates
    float xStart = 0, yStart = 0;               // where this touch began
    int id = 1;                                 // the finger
    Handle target;                              // the object whose listener is called
    bool synthetic = false;                     // sent straight to a listener, not through hit testing
    std::map<std::string, std::string> fields;  // extra fields of synthetic touches
    std::string field(const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

// Returns true when the touch is handled (it then goes no further).
using TouchListener = std::function<bool(TouchEvent&)>;

// Base of everything on screen. Owned by its parent group; everything else
// refers to it by handle (see Ref in scene.h).
class DisplayObject {
public:
    explicit DisplayObject(ObjectKind kind) : kind_(kind) {}
    virtual ~DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    ObjectKind kind() const { return kind_; }
    Handle handle() const { return handle_; }
    Group* parent() const { return parent_; }

    float x = 0, y = 0;
    float rotation = 0;  // degrees, clockwise
    float xScale = 1, yScale = 1;
    float alpha = 1;
    bool isVisible = true;
    float anchorX = 0.5f, anchorY = 0.5f;  // ignored by groups (their origin is x, y)
    bool isHitTestable = false;            // receives touches even when invisible/transparent
    std::string name;                      // free label for debugging and dumps

    // The unscaled, unrotated box around the object's own origin.
    virtual Bounds localBounds() const = 0;
    // The box in content coordinates, through every enclosing group.
    Bounds contentBounds() const;
    Point localToContent(Point local) const;
    Point contentToLocal(Point content) const;
    // One step of the transform: own space <-> the parent group's space.
    Point toParent(Point local) const;
    Point fromParent(Point inParent) const;
    // Visible on screen: visible itself and all its groups, and not removed.
    bool isShown() const;

    void setTouchListener(TouchListener fn) {
        touchListener_ = std::move(fn);
        ++listenerVersion_;
    }
    void clearTouchListener() {
        touchListener_ = nullptr;
        ++listenerVersion_;
    }
    bool hasTouchListener() const { return static_cast<bool>(touchListener_); }
    // The listener as set (empty while it runs), so a caller can wrap it.
    const TouchListener& touchListener() const { return touchListener_; }
    // Changes whenever the listener is set or cleared.
    uint32_t listenerVersion() const { return listenerVersion_; }
    // Calls the listener directly (synthetic touches). False when none or not handled.
    bool dispatchTouch(TouchEvent& ev);

    void toFront();
    void toBack();
    // Detaches now (no longer drawn or hit); freed at a fixed point of the frame.
    void removeSelf();
    bool isRemoved() const { return removed_; }

private:
    friend class Group;
    friend class Scene;
    ObjectKind kind_;
    Handle handle_;
    Group* parent_ = nullptr;
    bool removed_ = false;
    TouchListener touchListener_;
    uint32_t listenerVersion_ = 0;  // lets a listener replace or clear itself while it runs
    void markRemoved();
};

class Group : public DisplayObject {
public:
    Group() : DisplayObject(ObjectKind::Group) {}
    Bounds localBounds() const override;  // union of the visible children, in the group's space

    size_t numChildren() const { return children_.size(); }
    DisplayObject* child(size_t i) const { return children_[i].get(); }
    // Moves an object (and ownership) into this group, on top.
    void insert(DisplayObject& obj);
    void insertAt(DisplayObject& obj, size_t index);
    int indexOf(const DisplayObject& obj) const;

private:
    friend class DisplayObject;
    friend class Scene;
    std::vector<std::unique_ptr<DisplayObject>> children_;
};

}  // namespace eng
