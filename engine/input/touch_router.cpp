/*
 * Routes touches to display objects, and keys and wheel turns to listener lists. A touch whose id
 * has a capture goes straight to the holder; otherwise it is hit-tested afresh in every phase and
 * offered down the candidate list until a listener returns true. Handling a touch does not capture
 * it: that takes setFocus(). Objects are kept as handles and resolved just before use, since
 * listeners may remove them at any moment. starts_ remembers where each touch went down until it
 * ends.
 */
#include "engine/input/touch_router.h"

#include <algorithm>
#include <string>

#include "engine/display/scene.h"
#include "engine/system/input_journal.h"

namespace eng {
namespace {

// isHitTestable lets an invisible or fully transparent object take touches.
bool hittable(const DisplayObject& o) { return (o.isVisible && o.alpha > 0) || o.isHitTestable; }

// Leaves under the point, topmost first. Groups are not hit themselves;
// they hear a touch through their children. A hidden group hides its children.
void collect(const Group& g, float x, float y, std::vector<Handle>& out) {
    // Later children lie on top, so the walk runs backwards; the test comes before the decrement,
    // which keeps the unsigned index from wrapping.
    for (size_t i = g.numChildren(); i-- > 0;) {
        const DisplayObject& c = *g.child(i);
        if (c.isRemoved()) continue;
        if (c.kind() == ObjectKind::Group) {
            if (c.isVisible) collect(static_cast<const Group&>(c), x, y, out);
        } else if (hittable(c) && c.contentBounds().contains(x, y)) {
            out.push_back(c.handle());
        }
    }
}

// The listening objects a touch at (x, y) is offered to, in order: a hit
// object, then its enclosing groups, then what lies beneath; each once. Taken
// before any listener runs: a listener set during the pass hears from the
// next touch on, one cleared or replaced is skipped.
struct Candidate {
    Handle object;
    uint32_t listenerVersion;
};

std::vector<Candidate> candidates(float x, float y) {
    std::vector<Handle> hits;
    const Scene& s = scene();
    if (s.stage().isVisible) collect(s.stage(), x, y, hits);
    std::vector<const DisplayObject*> offered;
    std::vector<Candidate> out;
    for (Handle h : hits) {
        // With A above B, both in group G, the order is A, G, B: G is met again on the way up from
        // B and skipped.
        for (const DisplayObject* o = s.resolve(h); o; o = o->parent()) {
            if (o->isRemoved()) break;
            if (std::find(offered.begin(), offered.end(), o) != offered.end()) continue;
            offered.push_back(o);
            if (o->hasTouchListener()) out.push_back({o->handle(), o->listenerVersion()});
        }
    }
    return out;
}

}  // namespace

void TouchRouter::touch(TouchPhase phase, float x, float y, int touchId) {
    if (inputJournalOn()) {
        // The words must stand in the order of the TouchPhase values, which index them.
        static const char* const kWords[] = {"down", "move", "up", "cancel"};
        journalInput(std::string(kWords[static_cast<int>(phase)]) + " " + journalNumber(x) + " " + journalNumber(y) +
                     " " + std::to_string(touchId));
    }
    auto startIt = std::find_if(starts_.begin(), starts_.end(), [&](const Start& s) { return s.touchId == touchId; });
    auto capIt =
        std::find_if(captures_.begin(), captures_.end(), [&](const Capture& c) { return c.touchId == touchId; });
    if (phase == TouchPhase::Began) {
        // A new touch with this id: whatever held the old one lets go.
        if (capIt != captures_.end()) captures_.erase(capIt);
        // The erase made the iterator invalid. Setting it to the end also sends this event through
        // hit testing.
        capIt = captures_.end();
        if (startIt != starts_.end())
            *startIt = {touchId, x, y};
        else
            starts_.push_back({touchId, x, y});
    }
    TouchEvent ev;
    ev.phase = phase;
    ev.x = x;
    ev.y = y;
    ev.id = touchId;
    // Looked up again, as push_back may have moved the entries. A move or end with no recorded
    // start uses its own position.
    startIt = std::find_if(starts_.begin(), starts_.end(), [&](const Start& s) { return s.touchId == touchId; });
    ev.xStart = startIt != starts_.end() ? startIt->x : x;
    ev.yStart = startIt != starts_.end() ? startIt->y : y;
    const bool last = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;

    if (capIt != captures_.end()) {
        Handle holder = capIt->object;
        DisplayObject* obj = capIt->orphaned ? nullptr : scene().resolve(holder);
        if (!obj) capIt->orphaned = true;  // removed while holding it: later phases go nowhere
        // The listener may set or release focus and so change captures_, which is why capIt is not
        // used after this call.
        if (obj) obj->dispatchTouch(ev);
    } else {
        for (const Candidate& c : candidates(x, y)) {
            DisplayObject* o = scene().resolve(c.object);
            // An earlier listener in this pass may have removed the object or changed its
            // listener.
            if (!o || o->isRemoved() || o->listenerVersion() != c.listenerVersion) continue;
            if (o->dispatchTouch(ev)) break;
        }
    }

    // Cleaned up after dispatch, so listeners of the final phase still find isDown() and focusOf()
    // answering for this touch. Entries are searched by id again because those listeners may have
    // changed the lists.
    if (last) {
        std::erase_if(captures_, [&](const Capture& c) { return c.touchId == touchId; });
        std::erase_if(starts_, [&](const Start& s) { return s.touchId == touchId; });
    }
}

void TouchRouter::setFocus(int touchId, Handle object) {
    // An empty handle means release. Otherwise the touch gets one holder: a second call replaces
    // the first and lifts the orphaned mark, so later phases are delivered again.
    if (!object.valid()) {
        releaseFocus(touchId);
        return;
    }
    for (auto& c : captures_) {
        if (c.touchId == touchId) {
            c.object = object;
            c.orphaned = false;
            return;
        }
    }
    captures_.push_back({touchId, object, false});
}

void TouchRouter::releaseFocus(int touchId) {
    std::erase_if(captures_, [&](const Capture& c) { return c.touchId == touchId; });
}

// The starts stay, so touches still count as down and go back to hit testing.
void TouchRouter::releaseAll() { captures_.clear(); }

// Resolves the holder too, so one removed since the last event is not reported even though touch()
// has not yet marked it.
Handle TouchRouter::focusOf(int touchId) const {
    for (const auto& c : captures_)
        if (c.touchId == touchId && !c.orphaned && scene().resolve(c.object)) return c.object;
    return {};
}

bool TouchRouter::isDown(int touchId) const {
    return std::any_of(starts_.begin(), starts_.end(), [&](const Start& s) { return s.touchId == touchId; });
}

bool TouchRouter::wouldReach(const DisplayObject& obj, float x, float y) const {
    // The first listener on the way is taken to handle the touch.
    std::vector<Candidate> on = candidates(x, y);
    // Captures are not considered: this answers for a touch that nobody holds.
    return !on.empty() && on.front().object == obj.handle();
}

ListenerId TouchRouter::addKeyListener(std::function<bool(const KeyEvent&)> fn) {
    return keyListeners_.add(std::move(fn));
}

void TouchRouter::removeKeyListener(ListenerId id) { keyListeners_.remove(id); }

bool TouchRouter::key(const KeyEvent& ev) {
    if (inputJournalOn()) journalInput("key " + ev.keyName + (ev.down ? " down" : " up"));
    return keyListeners_.run(ev);
}

// False for a removed owner even when its slot has a new user, as the generation differs.
bool TouchRouter::ownerAlive(Handle owner) { return scene().resolve(owner) != nullptr; }

ListenerId TouchRouter::addWheelListener(std::function<bool(const WheelEvent&)> fn, Handle owner) {
    return wheelListeners_.add(std::move(fn), owner);
}

void TouchRouter::removeWheelListener(ListenerId id) { wheelListeners_.remove(id); }

bool TouchRouter::wheel(const WheelEvent& ev) {
    if (inputJournalOn())
        journalInput("wheel " + journalNumber(ev.x) + " " + journalNumber(ev.y) + " " + journalNumber(ev.dx) + " " +
                     journalNumber(ev.dy));
    return wheelListeners_.run(ev);
}

// Goes further than releaseAll(): starts and listeners are dropped as well, so a finger still down
// is no longer known.
void TouchRouter::clear() {
    captures_.clear();
    starts_.clear();
    keyListeners_.clear();
    wheelListeners_.clear();
}

}  // namespace eng
