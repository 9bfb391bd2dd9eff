/*
 * Measures groups and moves objects between them. A child is owned by the entry in its parent's
 * list, so insertAt transfers that entry and updates the parent link together; the transforms and
 * removal rely on the two agreeing.
 */
#include "engine/display/display_object.h"

#include <algorithm>

#include "engine/display/scene.h"
#include "engine/system/log.h"

namespace eng {

// Child boxes are turned into this group's space corner by corner, and nested groups recurse
// through their own localBounds.
Bounds Group::localBounds() const {
    bool any = false;
    Bounds out{};
    for (const auto& c : children_) {
        if (c->removed_ || !c->isVisible) continue;
        Bounds b = c->localBounds();
        Point corners[4] = {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMin, b.yMax}, {b.xMax, b.yMax}};
        for (Point corner : corners) {
            Point p = c->toParent(corner);
            // The first corner seeds the box, so the group's origin is not drawn into the union
            // when the children lie away from it.
            if (!any) {
                out = {p.x, p.y, p.x, p.y};
                any = true;
            }
            out.xMin = std::min(out.xMin, p.x);
            out.yMin = std::min(out.yMin, p.y);
            out.xMax = std::max(out.xMax, p.x);
            out.yMax = std::max(out.yMax, p.y);
        }
    }
    return out;
}

void Group::insert(DisplayObject& obj) { insertAt(obj, children_.size()); }

void Group::insertAt(DisplayObject& obj, size_t index) {
    if (obj.removed_ || !obj.parent_) return;  // gone, or the stage
    // A cycle would make every walk along the parent links endless. Starting at this group also
    // catches inserting it into itself.
    for (const DisplayObject* g = this; g; g = g->parent_) {
        if (g == &obj) {
            log("[display] cannot put a group inside itself");
            return;
        }
    }
    Group* from = obj.parent_;
    int i = from->indexOf(obj);
    if (i < 0) return;
    std::unique_ptr<DisplayObject> owned = std::move(from->children_[size_t(i)]);
    from->children_.erase(from->children_.begin() + i);
    // Clamped after the removal, which may have shortened this same list: moving a in a b c to
    // index 3 clamps to 2 and gives b c a.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + ptrdiff_t(index), std::move(owned));
    obj.parent_ = this;
    if (removed_) {
        // Moved into a group that is already gone: it goes with it.
        obj.markRemoved();
        scene().unregisterTree(obj);
    }
}

int Group::indexOf(const DisplayObject& obj) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == &obj) return int(i);
    return -1;
}

}  // namespace eng
