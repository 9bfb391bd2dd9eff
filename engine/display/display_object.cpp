/*
 * Carries out the coordinate transforms, touch dispatch, stacking and removal of objects in the
 * display tree. toParent and fromParent each cross one level, and the content conversions chain
 * them along the parent links. Stacking is the order of the parent's child list. Removal detaches
 * an object, marks its whole subtree and passes ownership to the scene, because the object may
 * still be running one of its own methods.
 */
#include "engine/display/display_object.h"

#include <algorithm>
#include <cmath>

#include "engine/display/scene.h"

namespace eng {

const char* objectKindName(ObjectKind k) {
    switch (k) {
        case ObjectKind::Group: return "group";
        case ObjectKind::Image: return "image";
        case ObjectKind::Sprite: return "sprite";
        case ObjectKind::Circle: return "circle";
        case ObjectKind::Rect: return "rect";
        case ObjectKind::Line: return "line";
        case ObjectKind::Text: return "text";
        case ObjectKind::TextField: return "textfield";
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new kind is not handled.
    return "unknown";
}

const char* touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "unknown";
}

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Groups and lines sit at their origin; everything else at its anchor.
bool usesAnchor(ObjectKind k) { return k != ObjectKind::Group && k != ObjectKind::Line; }

// The anchor is a fraction of the box: with x from -50 to 50, anchorX 0 gives -50 and 0.5 gives 0.
// Groups return early, which also spares a walk over their children.
Point anchorPoint(const DisplayObject& o) {
    if (!usesAnchor(o.kind())) return {0, 0};
    Bounds b = o.localBounds();
    return {b.xMin + o.anchorX * b.width(), b.yMin + o.anchorY * b.height()};
}

}  // namespace

// The order is anchor, scale, rotate, move. With the anchor at (0, 0), xScale 2, rotation 90 and
// position (100, 50), the point (10, 0) becomes (20, 0), then (0, 20), then (100, 70).
Point DisplayObject::toParent(Point p) const {
    Point a = anchorPoint(*this);
    float px = (p.x - a.x) * xScale, py = (p.y - a.y) * yScale;
    if (rotation != 0) {
        float r = rotation * kDegToRad, c = std::cos(r), s = std::sin(r);
        float rx = px * c - py * s;
        py = px * s + py * c;
        px = rx;
    }
    return {px + x, py + y};
}

// Undoes toParent in exactly the reverse order; changing a step in one means changing the other.
Point DisplayObject::fromParent(Point p) const {
    float px = p.x - x, py = p.y - y;
    if (rotation != 0) {
        float r = -rotation * kDegToRad, c = std::cos(r), s = std::sin(r);
        float rx = px * c - py * s;
        py = px * s + py * c;
        px = rx;
    }
    // A zero scale has no inverse, so that coordinate collapses to the anchor instead of becoming
    // infinite.
    px = xScale != 0 ? px / xScale : 0;
    py = yScale != 0 ? py / yScale : 0;
    Point a = anchorPoint(*this);
    return {px + a.x, py + a.y};
}

Point DisplayObject::localToContent(Point local) const {
    for (const DisplayObject* o = this; o; o = o->parent_) local = o->toParent(local);
    return local;
}

Point DisplayObject::contentToLocal(Point content) const {
    // Undo the outermost group first.
    const DisplayObject* chain[64];
    int n = 0;
    // Parent links lead only outwards, so the chain is collected first and then walked backwards.
    // It holds up to 64 levels, this object included.
    for (const DisplayObject* o = this; o && n < 64; o = o->parent_) chain[n++] = o;
    for (int i = n - 1; i >= 0; --i) content = chain[i]->fromParent(content);
    return content;
}

// All four corners are needed because rotation can make any of them the extreme one: a 20 x 10 box
// turned by 90 degrees is 10 wide and 20 high.
Bounds DisplayObject::contentBounds() const {
    Bounds b = localBounds();
    Point corners[4] = {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMin, b.yMax}, {b.xMax, b.yMax}};
    Bounds out{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (Point c : corners) {
        Point p = localToContent(c);
        out.xMin = std::min(out.xMin, p.x);
        out.yMin = std::min(out.yMin, p.y);
        out.xMax = std::max(out.xMax, p.x);
        out.yMax = std::max(out.yMax, p.y);
    }
    return out;
}

// Alpha plays no part here, so a fully transparent object still counts as shown.
bool DisplayObject::isShown() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (o->removed_ || !o->isVisible) return false;
    return true;
}

bool DisplayObject::dispatchTouch(TouchEvent& ev) {
    if (!touchListener_ || removed_) return false;
    ev.target = handle_;
    // The listener may replace or clear itself while it runs: hold it aside.
    uint32_t version = listenerVersion_;
    // Moving the function out keeps it alive if the listener replaces itself. A nested dispatch to
    // this object finds no listener and returns false.
    TouchListener fn = std::move(touchListener_);
    touchListener_ = nullptr;
    bool handled = fn(ev);
    // An unchanged version means nobody set or cleared the listener meanwhile, so it goes back.
    // Otherwise the newer choice stands, even an empty one.
    if (listenerVersion_ == version) touchListener_ = std::move(fn);
    return handled;
}

void DisplayObject::toFront() {
    if (!parent_) return;
    auto& kids = parent_->children_;
    int i = parent_->indexOf(*this);
    // The last child is the front one. Rotating keeps the others in order: with i = 1, a b c d
    // becomes a c d b.
    if (i >= 0) std::rotate(kids.begin() + i, kids.begin() + i + 1, kids.end());
}

void DisplayObject::toBack() {
    if (!parent_) return;
    auto& kids = parent_->children_;
    int i = parent_->indexOf(*this);
    if (i >= 0) std::rotate(kids.begin(), kids.begin() + i, kids.begin() + i + 1);
}

// Descendants stay in their groups' child lists, so the subtree remains whole and is owned through
// its root.
void DisplayObject::markRemoved() {
    removed_ = true;
    if (kind_ == ObjectKind::Group)
        for (auto& c : static_cast<Group*>(this)->children_) c->markRemoved();
}

void DisplayObject::removeSelf() {
    if (removed_ || !parent_) return;  // already gone, or the stage itself
    Group* p = parent_;
    int i = p->indexOf(*this);
    if (i < 0) return;
    // Ownership is taken before the erase, which would otherwise destroy the object this method is
    // running on.
    std::unique_ptr<DisplayObject> owned = std::move(p->children_[size_t(i)]);
    p->children_.erase(p->children_.begin() + i);
    parent_ = nullptr;
    markRemoved();
    scene().retire(std::move(owned));
}

}  // namespace eng
