#pragma once
#include <cstddef>
#include <vector>

#include "engine/display/scene.h"
#include "game/fieldObjects.h"

// The moving objects of a run, by list. Every object is held once, in one
// list; the scene owns them and the lists hold handles.
namespace game {

template <class T>
class FieldList {
public:
    using Ref = eng::Ref<T>;
    using const_iterator = typename std::vector<Ref>::const_iterator;

    const_iterator begin() const { return refs_.begin(); }
    const_iterator end() const { return refs_.end(); }
    size_t size() const { return refs_.size(); }
    bool empty() const { return refs_.empty(); }
    const Ref& front() const { return refs_.front(); }
    const Ref& back() const { return refs_.back(); }  // the newest
    const Ref& operator[](size_t i) const { return refs_[i]; }
    bool holds(eng::Handle h) const {
        for (const Ref& ref : refs_)
            if (ref.handle() == h) return true;
        return false;
    }

    // Takes out of the scene and the list every object `gone` picks and every
    // object already gone. From the newest back, as the field is culled bottom-up.
    template <class Gone>
    void cull(Gone gone) {
        for (size_t i = refs_.size(); i-- > 0;) {
            T* obj = refs_[i].get();
            if (obj && !gone(*obj)) continue;
            if (obj) obj->removeSelf();
            refs_.erase(refs_.begin() + std::ptrdiff_t(i));
        }
    }

    bool operator==(const FieldList&) const = default;

private:
    friend class Field;
    std::vector<Ref> refs_;  // oldest first
};

class Field {
public:
    // False, and nothing added, for an empty handle or one the field holds already.
    bool addNode(eng::Ref<Node> node);
    bool addSprite(eng::Ref<NodeSprite> sprite);
    bool addDecoration(eng::Ref<Decoration> decoration);
    bool addExtra(eng::Ref<eng::DisplayObject> extra);  // the run's lines and squids
    bool addBomb(eng::Ref<eng::DisplayObject> bomb);

    FieldList<Node>& nodes() { return nodes_; }
    FieldList<NodeSprite>& sprites() { return sprites_; }
    FieldList<Decoration>& decorations() { return decorations_; }
    FieldList<eng::DisplayObject>& extras() { return extras_; }
    FieldList<eng::DisplayObject>& bombs() { return bombs_; }
    const FieldList<Node>& nodes() const { return nodes_; }
    const FieldList<NodeSprite>& sprites() const { return sprites_; }
    const FieldList<Decoration>& decorations() const { return decorations_; }
    const FieldList<eng::DisplayObject>& extras() const { return extras_; }
    const FieldList<eng::DisplayObject>& bombs() const { return bombs_; }

    bool holds(eng::Handle h) const;
    // Takes every object out of the scene and empties every list.
    void removeAll();

    bool operator==(const Field&) const = default;

private:
    template <class T>
    bool add(FieldList<T>& list, eng::Ref<T> ref);

    FieldList<Decoration> decorations_;
    FieldList<NodeSprite> sprites_;
    FieldList<Node> nodes_;
    FieldList<eng::DisplayObject> extras_, bombs_;
};

}  // namespace game
