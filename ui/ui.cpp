#include "ui/ui.h"

#include <algorithm>

#include "engine/engine.h"

namespace ui {
namespace {

eng::Image& makeImage(eng::Group& parent, const std::string& file, const std::optional<float>& w,
                      const std::optional<float>& h) {
    if (w && h) return eng::scene().newImageRect(&parent, file, *w, *h);
    return eng::scene().newImage(&parent, file);
}

void showPressed(Button& b, bool pressed) {
    eng::Image* over = b.overImage.get();
    if (!over) return;
    over->isVisible = pressed;
    if (eng::Image* def = b.defaultImage.get()) def->isVisible = !pressed;
}

// The box spans both looks, shown or hidden: a touch near the rim of a normal
// image larger than its pressed one (the menu's more-apps button) stays inside
// while the smaller pressed look shows.
eng::Bounds boxOf(const Button& b) {
    eng::Bounds box = b.contentBounds();
    for (const eng::Image* img : {b.defaultImage.get(), b.overImage.get()}) {
        if (!img) continue;
        eng::Bounds i = img->contentBounds();
        box = {std::min(box.xMin, i.xMin), std::min(box.yMin, i.yMin), std::max(box.xMax, i.xMax),
               std::max(box.yMax, i.yMax)};
    }
    return box;
}

void report(Button& b, ButtonPhase phase, const eng::TouchEvent& ev) {
    if (!b._onEvent) return;
    eng::Bounds box = boxOf(b);
    ButtonEvent rec;
    rec.phase = phase;
    rec.id = b._id;
    rec.x = ev.x - box.xMin;
    rec.y = ev.y - box.yMin;
    rec.target = b.handle();
    rec.isActive = b.isActive;
    // The listener may leave the screen; keep a copy so it outlives its button.
    auto fn = b._onEvent;
    fn(rec);
}

bool handleTouch(eng::Ref<Button> self, eng::TouchEvent& ev) {
    Button* b = self.get();
    if (!b || !b->isActive) return true;  // consumed all the same: nothing beneath sees it

    if (ev.phase == eng::TouchPhase::Began) {
        showPressed(*b, true);
        report(*b, ButtonPhase::Press, ev);
        if ((b = self.get())) {
            eng::input().setFocus(ev.id, b->handle());
            b->isFocus = true;
        }
        return true;
    }
    if (!b->isFocus) return true;

    bool inside = boxOf(*b).contains(ev.x, ev.y);
    if (ev.phase == eng::TouchPhase::Moved) {
        showPressed(*b, inside);
        return true;
    }
    showPressed(*b, false);
    if (ev.phase == eng::TouchPhase::Ended && inside) report(*b, ButtonPhase::Release, ev);
    eng::input().releaseFocus(ev.id);
    if ((b = self.get())) b->isFocus = false;
    return true;
}

void listen(Button& b) {
    eng::Ref<Button> self(b);
    b.setTouchListener([self](eng::TouchEvent& ev) { return handleTouch(self, ev); });
}

}  // namespace

const char* phaseName(ButtonPhase phase) { return phase == ButtonPhase::Press ? "press" : "release"; }

Button& newButton(eng::Group* parent, ButtonOptions options) {
    Button& b = eng::scene().add(parent, std::make_unique<Button>());
    b.defaultImage = makeImage(b, options.defaultSrc, options.defaultX, options.defaultY);
    if (!options.overSrc.empty()) {
        eng::Image& over = makeImage(b, options.overSrc, options.overX, options.overY);
        over.isVisible = false;
        b.overImage = over;
    }
    b._onEvent = std::move(options.onEvent);
    b.isActive = true;
    b._click = true;
    listen(b);
    // Both images sit centred on the group's origin, so x, y place the button's centre.
    b.x = options.x;
    b.y = options.y;
    b._id = std::move(options.id);
    return b;
}

void removeButtonEventListener(eng::DisplayObject* button) {
    auto* b = dynamic_cast<Button*>(button);
    if (!b || !b->_click) return;
    showPressed(*b, false);
    b->clearTouchListener();
    // Any held touch, on any object, would otherwise keep its capture on a frozen screen.
    eng::input().releaseAll();
    b->isFocus = false;
}

void addButtonEventListener(eng::DisplayObject* button) {
    auto* b = dynamic_cast<Button*>(button);
    if (!b || !b->_click) return;
    listen(*b);  // replaces the listener, so attaching twice is harmless
}

}  // namespace ui
