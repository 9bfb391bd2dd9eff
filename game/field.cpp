#include "game/field.h"

namespace game {
namespace {

template <class T>
void removeEach(std::vector<eng::Ref<T>>& list) {
    for (const eng::Ref<T>& ref : list)
        if (T* obj = ref.get()) obj->removeSelf();
    list.clear();
}

}  // namespace

template <class T>
bool Field::add(FieldList<T>& list, eng::Ref<T> ref) {
    // A handle whose object is already gone is listed all the same (the virus
    // event may take a node away while it is made); the next cull drops it.
    if (!ref.handle() || holds(ref.handle())) return false;
    list.refs_.push_back(ref);
    return true;
}

bool Field::addNode(eng::Ref<Node> node) { return add(nodes_, node); }
bool Field::addSprite(eng::Ref<NodeSprite> sprite) { return add(sprites_, sprite); }
bool Field::addDecoration(eng::Ref<Decoration> decoration) { return add(decorations_, decoration); }
bool Field::addExtra(eng::Ref<eng::DisplayObject> extra) { return add(extras_, extra); }
bool Field::addBomb(eng::Ref<eng::DisplayObject> bomb) { return add(bombs_, bomb); }

bool Field::holds(eng::Handle h) const {
    return nodes_.holds(h) || sprites_.holds(h) || decorations_.holds(h) || extras_.holds(h) || bombs_.holds(h);
}

void Field::removeAll() {
    removeEach(nodes_.refs_);
    removeEach(decorations_.refs_);
    removeEach(sprites_.refs_);
    removeEach(bombs_.refs_);
    removeEach(extras_.refs_);
}

}  // namespace game
