/*
 * Turns a touch on a node into one jump of the run. moveHandler decides whether the touch counts,
 * adds the climbed distance to the height, has new rows made above, and then scrolls the field so
 * that the touched node's place comes to the centre. Objects with a model position get it moved at
 * once while their drawn position follows by tween, so the culling after the scroll can already
 * judge nodes by where they will end. The landing then goes to the tool code or restarts the
 * ring's countdown. All of it works on the one RunState from run().
 */
#include "game/climb.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "game/curve.h"
#include "game/nodeFactory.h"
#include "game/nodeField.h"
#include "game/runState.h"
#include "game/tools.h"
#include "kernel/audio_channels.h"

namespace gameView {
namespace {

constexpr uint32_t kEatDelayMs = 200;
constexpr uint32_t kGuideWordsMs = 3000;

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

// Runs on each tick and brings the plane back to "planeRun" when "planeEat", which has a loop
// count of one, has ended.
void planeRunHandler(const eng::FrameEvent&) {
    game::Plane* plane = run().plane.get();
    if (plane && !plane->isPlaying()) {
        plane->setSequence("planeRun");
        plane->play();
    }
}

void planeEat() {
    RunState& r = run();
    game::Plane* plane = r.plane.get();
    if (!plane) return;
    plane->setSequence("planeEat");
    plane->play();
    // Registered at the first bite and then kept; without the check each jump would add another
    // copy of the handler.
    if (!r.planeRunListener || !eng::ticks().has(r.planeRunListener))
        r.planeRunListener = eng::ticks().add(planeRunHandler);
}

// The scroll: every object moves from where it is to its model position.
eng::TweenId moveTo(eng::DisplayObject& obj, float x, float y, uint32_t ms, eng::Easing easing,
                    std::function<void()> done = {}) {
    eng::TweenSpec params;
    params.x = x;
    params.y = y;
    params.timeMs = ms;
    params.easing = easing;
    params.onComplete = std::move(done);
    return eng::tweens().to(obj.handle(), std::move(params));
}

// With `settle`, an object whose model moves on during the move (a drifting
// bomb) is put at its model when the move ends.
template <class T>
void moveList(const game::FieldList<T>& list, float dx, float dy, uint32_t ms, eng::Easing easing,
              bool settle = false) {
    for (const eng::Ref<T>& ref : list) {
        T* obj = ref.get();
        auto* model = dynamic_cast<game::Model*>(obj);
        if (!obj || !model) continue;
        // The shift is added to the model and not to the drawn position, so a jump that starts
        // during a scroll loses nothing: a model at 100 moved by 300 and then by 200 ends at 600,
        // wherever the first tween had got to.
        model->mx += dx;
        model->my += dy;
        // The later move wins only while both run: a fast one ending first would
        // hand the object back to a slow one still heading for the old place.
        eng::tweens().cancel(model->moveTween);
        std::function<void()> done;
        if (settle)
            done = [ref] {
                // The object may have been culled during the move, so it is looked up again, and
                // the model is read now because its value at the start may be out of date.
                T* o = ref.get();
                auto* m = dynamic_cast<game::Model*>(o);
                if (!o || !m) return;
                o->x = m->mx;
                o->y = m->my;
            };
        model->moveTween = moveTo(*obj, model->mx, model->my, ms, easing, std::move(done));
    }
}

void scroll(float dx, float dy) {
    RunState& r = run();
    const bool automatic = r.autoJumps > 0;
    for (const auto& ref : r.field.decorations()) {
        game::Decoration* d = ref.get();
        if (!d) continue;
        // A slower parallax. Its long moves would pile up, so a newer one replaces the last.
        eng::tweens().cancel(d->moveTween);
        // The target is counted from the drawn position, so what was left of a replaced move is
        // dropped. With dy 300 the decoration heads for 250 below where it is now.
        d->moveTween = moveTo(*d, d->x + dx, d->y + dy - 50, 5000, eng::Easing::OutExpo);
    }
    const eng::Easing trail = automatic ? eng::Easing::Linear : eng::Easing::OutExpo;
    const uint32_t trailMs = automatic ? 500 : 1000;
    moveList(r.field.sprites(), dx, dy, trailMs, trail);
    moveList(r.field.extras(), dx, dy, trailMs, trail);
    moveList(r.field.bombs(), dx, dy, 150, eng::Easing::Linear, true);

    bool moving = false;
    for (const auto& ref : r.field.nodes()) {
        game::Node* node = ref.get();
        if (!node) continue;
        node->mx += dx;
        node->my += dy;
        // jumpLock opens when the first of these short moves ends, long before the sprites have
        // finished trailing, so the next jump need not wait for them.
        moveTo(*node, node->mx, node->my, automatic ? 10 : 50, eng::Easing::Linear, [] { run().jumpLock = false; });
        moving = true;
    }
    // With no live node no tween will end to open the lock, and the run would take no more
    // touches.
    if (!moving) r.jumpLock = false;
}

// Must follow scroll, whose new model positions it reads. Nodes go by their model, at once; the
// other lists go by the drawn position, so those objects can slide out of view and leave at a
// later jump.
void cull() {
    game::Field& field = run().field;
    const float h = H();
    field.sprites().cull([h](game::NodeSprite& s) {
        if (!aboveCentre(s.my, h) && !s.faded) {
            // Marks the fade as started, so later jumps do not start it again on a sprite still
            // sliding down.
            s.faded = true;
            eng::TweenSpec params;
            params.alpha = 0.2f;
            params.timeMs = 200;
            eng::tweens().to(s.handle(), std::move(params));
        }
        return s.y > h + 10;
    });
    field.nodes().cull([h](game::Node& n) {
        // Cleared even while it looks unset: the touched node's listener is
        // held aside while it runs and would be put back.
        if (!aboveCentre(n.my, h)) n.clearTouchListener();
        return n.my > h;
    });
    field.bombs().cull([h](eng::DisplayObject& b) {
        if (b.y <= h + 30) return false;
        // The bomb's own clean-up runs here, while the body still exists; the list takes the body
        // out of the scene after this returns true.
        if (auto* body = dynamic_cast<game::BombBody*>(&b)) nodeFactory::removeBombNode(*body);
        return true;
    });
    field.extras().cull([h](eng::DisplayObject& e) { return e.y > h + 10; });
    field.decorations().cull([h](game::Decoration& d) { return d.y > h + 300; });
}

// The guide hand doubles as the sign of a first landing: it goes at once, and the words follow
// three seconds later.
void plainLanding() {
    RunState& r = run();
    if (eng::Image* hand = r.guideHand.get()) {
        hand->removeSelf();
        r.guideHand.reset();
        slotTimer(kGuideSlot, kGuideWordsMs, [] {
            RunState& s = run();
            if (eng::Image* words = s.guideWords.get()) words->removeSelf();
            s.guideWords.reset();
        });
    }
    if (!r.toolTween) {
        // The old shrink must stop before its id is overwritten, or it would run on towards
        // countdownOver beside the new countdown.
        eng::tweens().cancel(r.countdownTween);
        restartCountdown();
    }
}

}  // namespace

void showScore() {
    if (eng::Text* label = run().scoreLabel.get()) label->setText(std::to_string((long long)std::floor(run().height)));
}

// Returns true only when the touch became a jump; a refused one leaves height, mode and field as
// they were.
bool moveHandler(eng::TouchEvent& ev) {
    RunState& r = run();
    game::Node* node = eng::scene().resolveAs<game::Node>(ev.target);
    if (!node) return false;

    eng::timers().after(kEatDelayMs, planeEat, runOwner());
    channels::playIfIdle(channels::kStartSound, channels::kNodeTouch);
    channels::playIfIdle("music/moving.mp3", channels::kMoving);

    // The shift that brings the node to the centre. With a height of 960 and a node at y 300, dy
    // is 180, and the run's height grows by the same 180.
    const float dx = W() / 2 - node->x;
    const float dy = H() / 2 - node->y;
    const bool synthetic = ev.field("isRunning") == "true";

    bool allowed = true;
    if (movieclip::Anim* ring = r.ring.get()) {
        // The reach shrinks with the ring, so at scale 0.1 only a tenth of the full distance is
        // left. A bolted layer lifts the limit.
        const float reach = ring->xScale * kReach;
        if (!r.boltedLayer && reach * reach < dx * dx + dy * dy) allowed = false;
    }
    // While automatic jumps remain, only touches marked isRunning count, and they count beyond the
    // ring too. The Black check comes last so that it overrules all of this.
    if (r.mode == game::Mode::Green && r.autoJumps > 0)
        allowed = synthetic;
    else if (r.mode == game::Mode::Green && r.autoJumps == 0 && synthetic)
        allowed = true;
    if (r.mode == game::Mode::Black) allowed = false;

    if (ev.phase != eng::TouchPhase::Began || !aboveCentre(node->y, H()) || !allowed || r.jumpLock || !node->isAlive ||
        r.isPaused)
        return false;

    node->isAlive = false;
    r.jumpLock = true;
    // During automatic jumps the mode stays as it is, whatever kind of node is landed on.
    if (r.autoJumps == 0) {
        r.mode = game::modeOf(node->type);
        if (game::NodeSprite* sprite = node->spriteNode.get()) {
            sprite->setSequence("run");
            sprite->play();
        }
    }
    r.height += dy;
    showScore();

    const float x0 = node->x, y0 = node->y;
    // Made before the scroll, so the new objects are in the lists it moves and shift with the
    // rest.
    createRows(x0, y0);
    nodeField::createDecoration(x0, y0);

    curve::Jump jump = curve::getCurve(W() / 2, H() / 2, x0, y0);
    if (game::PathLine* line = jump.line.get()) {
        line->isVisible = false;
        // The hidden line joins the extras so that it scrolls, is culled and is removed with the
        // field.
        r.field.addExtra(eng::Ref<eng::DisplayObject>(line->handle()));
    }

    scroll(dx, dy);
    cull();

    if (game::isToolMode(r.mode))
        toolLanding(r.mode);
    else
        plainLanding();
    return true;
}

}  // namespace gameView
