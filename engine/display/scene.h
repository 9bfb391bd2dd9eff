#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/display/content.h"
#include "engine/display/display_object.h"
#include "engine/display/image.h"
#include "engine/display/shapes.h"
#include "engine/display/sprite.h"
#include "engine/display/text.h"

namespace eng {

// The scene tree and its handle table. Factories take the parent group;
// nullptr means the stage (objects in no group, above the screen groups,
// latest on top). A removed object is detached at once and freed by
// collectGarbage(), which the engine runs at one fixed point of the frame.
class Scene {
public:
    Scene();
    ~Scene();

    Group& stage() { return *stage_; }
    const Group& stage() const { return *stage_; }

    DisplayObject* resolve(Handle h) const;
    template <class T>
    T* resolveAs(Handle h) const {
        return dynamic_cast<T*>(resolve(h));
    }

    Group& newGroup(Group* parent = nullptr);
    // Natural size, no variant choice.
    Image& newImage(Group* parent, const std::string& file);
    // Stated content size, with the variant choice of the display set-up.
    Image& newImageRect(Group* parent, const std::string& file, float width, float height);
    // One frame of a sheet, shown at the given content size.
    Image& newImageFromSheet(Group* parent, std::shared_ptr<const ImageSheet> sheet, int frame, float width,
                             float height);
    Sprite& newSprite(Group* parent, std::vector<FrameRef> frames, std::vector<SpriteSequence> sequences);
    Circle& newCircle(Group* parent, float x, float y, float radius);
    Rect& newRect(Group* parent, float x, float y, float width, float height);
    Line& newLine(Group* parent, const std::vector<Point>& contentPoints);
    Text& newText(Group* parent, const std::string& text, float x, float y, Font font, float size);

    // Takes a game-made object (a subclass of an engine type with fields of
    // its own) into the scene, on top of the parent group.
    template <class T>
    T& add(Group* parent, std::unique_ptr<T> obj) {
        return adopt(parent, std::move(obj));
    }

    // Removes the object (and its children); harmless for stale handles.
    void remove(Handle h);
    void collectGarbage();
    // Advances every shown sprite's animation.
    void advanceSprites(uint64_t nowMs);
    // Drops everything (tests, app reset).
    void clear();
    size_t liveObjects() const;

    // Internal: used by DisplayObject and Group.
    void registerObject(DisplayObject& obj);
    void retire(std::unique_ptr<DisplayObject> obj);
    void unregisterTree(DisplayObject& obj);

private:
    struct Slot {
        DisplayObject* object = nullptr;
        uint32_t gen = 0;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<std::unique_ptr<DisplayObject>> graveyard_;
    std::unique_ptr<Group> stage_;
    template <class T>
    T& adopt(Group* parent, std::unique_ptr<T> obj) {
        T& ref = *obj;
        attach(parent, std::move(obj));
        return ref;
    }
    void attach(Group* parent, std::unique_ptr<DisplayObject> obj);
    void registerTree(DisplayObject& obj);
};

Scene& scene();

// A typed handle: resolves on every use, nothing once the object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(const T& obj) : h_(obj.handle()) {}                    // NOLINT: implicit by design
    Ref(const T* obj) : h_(obj ? obj->handle() : Handle{}) {}  // NOLINT
    explicit Ref(Handle h) : h_(h) {}
    T* get() const { return h_ ? scene().resolveAs<T>(h_) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    Handle handle() const { return h_; }
    void reset() { h_ = {}; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.h_ == b.h_; }

private:
    Handle h_;
};

}  // namespace eng
