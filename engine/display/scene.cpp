/*
 * Builds display objects, hands each to the tree as its owner, and keeps a slot table that turns
 * handles into pointers. Factories fill in an object first and then pass through adopt() to
 * attach(), which registers the object with its children and puts it last in the parent. Removal
 * runs the other way: retire() empties the slots at once, so handles stop resolving, and parks the
 * object in graveyard_ until collectGarbage() destroys it. Raw references therefore stay usable
 * until that call, while handles go dead immediately.
 */
#include "engine/display/scene.h"

#include <algorithm>

#include "engine/system/log.h"

namespace eng {

Scene::Scene() : stage_(std::make_unique<Group>()) { registerObject(*stage_); }

Scene::~Scene() = default;

// A handle matches only while its generation equals the slot's. Say {3, 1} is removed: slot 3
// holds null, and its next user gets {3, 2}, so the old handle yields null both before and after
// the reuse.
DisplayObject* Scene::resolve(Handle h) const {
    if (!h.valid() || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.gen == h.gen ? s.object : nullptr;
}

void Scene::registerObject(DisplayObject& obj) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[index];
    if (++s.gen == 0) s.gen = 1;  // 0 stays "no object"
    s.object = &obj;
    obj.handle_ = {index, s.gen};
}

// A game-made group may arrive with children already in it.
void Scene::registerTree(DisplayObject& obj) {
    // Takes a fresh slot without looking at the old handle, so obj must not be registered already.
    // Parent links are set here because children put in before the group joined the scene may lack
    // them.
    registerObject(obj);
    if (obj.kind() == ObjectKind::Group)
        for (auto& c : static_cast<Group&>(obj).children_) {
            c->parent_ = static_cast<Group*>(&obj);
            registerTree(*c);
        }
}

void Scene::unregisterTree(DisplayObject& obj) {
    if (obj.handle_.valid() && obj.handle_.index < slots_.size()) {
        Slot& s = slots_[obj.handle_.index];
        // Both checks make a second call for the same object do nothing. Without them an index
        // could enter freeSlots_ twice and two objects would share one slot.
        if (s.gen == obj.handle_.gen && s.object == &obj) {
            s.object = nullptr;
            freeSlots_.push_back(obj.handle_.index);
        }
    }
    if (obj.kind() == ObjectKind::Group)
        for (auto& c : static_cast<Group&>(obj).children_) unregisterTree(*c);
}

void Scene::retire(std::unique_ptr<DisplayObject> obj) {
    if (!obj) return;
    unregisterTree(*obj);
    graveyard_.push_back(std::move(obj));
}

// obj must not be null. The reference taken before the move stays good, since moving the
// unique_ptr does not move the object.
void Scene::attach(Group* parent, std::unique_ptr<DisplayObject> obj) {
    Group& p = parent ? *parent : *stage_;
    DisplayObject& ref = *obj;
    ref.parent_ = &p;
    registerTree(ref);
    p.children_.push_back(std::move(obj));
    // A parent that is already removed still owns the new child and frees it with itself, but the
    // child's handle must not resolve, so its slot is given back at once.
    if (p.removed_) {
        ref.markRemoved();
        unregisterTree(ref);
    }
}

Group& Scene::newGroup(Group* parent) { return adopt(parent, std::make_unique<Group>()); }

Image& Scene::newImage(Group* parent, const std::string& file) {
    auto img = std::make_unique<Image>();
    setImageFile(*img, file);
    return adopt(parent, std::move(img));
}

Image& Scene::newImageRect(Group* parent, const std::string& file, float width, float height) {
    auto img = std::make_unique<Image>();
    setImageFile(*img, file, width, height);
    return adopt(parent, std::move(img));
}

Image& Scene::newImageFromSheet(Group* parent, std::shared_ptr<const ImageSheet> sheet, int frame, float width,
                                float height) {
    auto img = std::make_unique<Image>();
    img->width = width;
    img->height = height;
    if (sheet) {
        img->file = sheet->file;
        img->resolvedFile = sheet->resolvedFile;
        img->missing = sheet->missing;
        // Frames count from 1. Asking for frame 9 of a 4-frame sheet logs the request and falls
        // back to frame 1; the image counts as missing only if the sheet is missing or has no
        // frames.
        if (frame < 1 || size_t(frame) > sheet->frames.size()) {
            log("[display] sheet " + sheet->file + " has no frame " + std::to_string(frame));
            frame = 1;
            img->missing = img->missing || sheet->frames.empty();
        }
    } else {
        img->missing = true;
    }
    img->sheet = std::move(sheet);
    img->sheetFrame = frame;
    return adopt(parent, std::move(img));
}

Sprite& Scene::newSprite(Group* parent, std::vector<FrameRef> frames, std::vector<SpriteSequence> sequences) {
    auto s = std::make_unique<Sprite>();
    s->frames = std::move(frames);
    // front() below needs at least one sequence.
    if (sequences.empty()) sequences.push_back({"default", {}, 1000, 0});  // the whole frame list
    s->sequences = std::move(sequences);
    s->setSequence(s->sequences.front().name);
    return adopt(parent, std::move(s));
}

Circle& Scene::newCircle(Group* parent, float x, float y, float radius) {
    auto c = std::make_unique<Circle>();
    c->x = x;
    c->y = y;
    c->radius = radius;
    return adopt(parent, std::move(c));
}

Rect& Scene::newRect(Group* parent, float x, float y, float width, float height) {
    auto r = std::make_unique<Rect>();
    r->x = x;
    r->y = y;
    r->width = width;
    r->height = height;
    return adopt(parent, std::move(r));
}

Line& Scene::newLine(Group* parent, const std::vector<Point>& contentPoints) {
    auto l = std::make_unique<Line>();
    // Points (10, 20) and (15, 18) give position (10, 20) and stored points (0, 0) and (5, -2). An
    // empty list still stores one (0, 0), so points[0] exists.
    if (!contentPoints.empty()) {
        l->x = contentPoints.front().x;
        l->y = contentPoints.front().y;
    }
    l->points.reserve(std::max<size_t>(1, contentPoints.size()));
    if (contentPoints.empty()) l->points.push_back({0, 0});
    for (const Point& p : contentPoints) l->points.push_back({p.x - l->x, p.y - l->y});
    return adopt(parent, std::move(l));
}

Text& Scene::newText(Group* parent, const std::string& text, float x, float y, Font font, float size) {
    auto t = std::make_unique<Text>();
    t->setText(text);
    t->x = x;
    t->y = y;
    t->font = font;
    t->size = size;
    return adopt(parent, std::move(t));
}

void Scene::remove(Handle h) {
    if (DisplayObject* obj = resolve(h)) obj->removeSelf();
}

void Scene::collectGarbage() {
    // A destructor may remove more: free in rounds until nothing is left.
    while (!graveyard_.empty()) {
        std::vector<std::unique_ptr<DisplayObject>> batch;
        // Swapped out first, so that a destructor calling retire() appends to graveyard_ and not
        // to the vector being cleared.
        batch.swap(graveyard_);
        batch.clear();
    }
}

namespace {
void advanceTree(Group& g, uint64_t nowMs) {
    for (size_t i = 0, n = g.numChildren(); i < n; ++i) {
        DisplayObject* c = g.child(i);
        // A hidden sprite is not stepped, but its start time stands: once shown again it jumps to
        // the frame the clock calls for.
        if (!c->isVisible) continue;
        if (c->kind() == ObjectKind::Sprite)
            static_cast<Sprite*>(c)->advance(nowMs);
        else if (c->kind() == ObjectKind::Group)
            advanceTree(*static_cast<Group*>(c), nowMs);
    }
}
}  // namespace

void Scene::advanceSprites(uint64_t nowMs) {
    if (stage_->isVisible) advanceTree(*stage_, nowMs);
}

void Scene::clear() {
    std::unique_ptr<Group> old = std::move(stage_);
    // Slots are emptied before anything is destroyed, so destructors can't reach old objects by
    // handle. stage_ is null until the new group is made, so they must not use stage() either. The
    // slot table keeps its generations, which leaves handles from before the clear stale.
    unregisterTree(*old);
    old->markRemoved();
    graveyard_.push_back(std::move(old));
    collectGarbage();
    stage_ = std::make_unique<Group>();
    registerObject(*stage_);
}

size_t Scene::liveObjects() const {
    size_t n = 0;
    for (const Slot& s : slots_)
        if (s.object) ++n;
    return n > 0 ? n - 1 : 0;  // not the stage
}

}  // namespace eng
