// The virus: a carrier node infects the next node up toward the middle of the
// screen, the squid hops over, and the victim turns black and dead.
#include <any>

#include "engine/engine.h"
#include "game/curve.h"
#include "game/hazards.h"
#include "game/nodeField.h"
#include "game/runState.h"

namespace gameView {
namespace {

constexpr int kShowLineSlot = 5, kBlackSpriteSlot = 6, kSpreadSlot = 7, kRetrySlot = 8, kWaitSlot = 9;
constexpr uint32_t kShowLineMs = 600, kBlackSpriteMs = 500, kStepMs = 800, kHopMs = 350;
// The scan compares squared distances with this value squared, and a node exactly at the reach is
// refused.
constexpr float kVirusReach = kBaseDistance + 30;

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

void sendVirus(const eng::Ref<game::Node>& target) { eng::events().dispatch({"virusEvent", VirusEvent{target}}); }

// The node may be gone when the 800 ms are up; virusHandler then gets null from the Ref and the
// chain stops.
void later(int slot, const eng::Ref<game::Node>& target) {
    slotTimer(slot, kStepMs, [target] { sendVirus(target); });
}

// Newest first: the first node within reach, above the carrier, on the
// screen and toward the middle. Any kind may be the victim.
game::Node* findVictim(const game::Node& t) {
    const game::FieldList<game::Node>& nodes = run().field.nodes();
    const float h = H();
    // A carrier in the left half or exactly at the centre looks right. With a width of 320 and
    // `mx` at 100, a node at x 90 is refused, while one at x 100 passes, since equality is allowed
    // on both sides.
    const bool towardRight = t.mx <= W() / 2;
    for (size_t i = nodes.size(); i-- > 0;) {
        game::Node* v = nodes[i].get();
        if (!v || v == &t) continue;
        const float dx = v->x - t.mx, dy = v->y - t.my;
        if (dx * dx + dy * dy >= kVirusReach * kVirusReach) continue;
        if (!(v->y < t.my && v->y > 0 && v->y < h)) continue;
        if (towardRight ? v->x < t.mx : v->x > t.mx) continue;
        return v;
    }
    return nullptr;
}

// The new squid is placed at the victim's `mx`, `my`, but takes its own `mx`, `my` from the black
// sprite while that exists. If no squid can be had, the victim stays infected without one.
void giveSquid(game::Node& v, const eng::Ref<game::NodeSprite>& black) {
    RunState& r = run();
    eng::Ref<game::Squid> squid = curve::getSquid();
    game::Squid* sq = squid.get();
    if (!sq) return;
    sq->name = "squid";
    sq->x = v.mx;
    sq->y = v.my;
    const game::NodeSprite* b = black.get();
    sq->mx = b ? b->mx : v.mx;
    sq->my = b ? b->my : v.my;
    if (eng::Group* top = r.topGroup.get()) top->insert(*sq);
    r.field.addExtra(eng::Ref<eng::DisplayObject>(sq->handle()));
    v.squid = squid;
}

void dropSquid(const eng::Ref<game::Squid>& squid) {
    game::Squid* sq = squid.get();
    if (!sq) return;
    sq->isVisible = false;
    run().field.extras().cull([sq](eng::DisplayObject& o) { return &o == sq; });
}

void dropSprite(const game::NodeSprite* sprite) {
    if (!sprite) return;
    run().field.sprites().cull([sprite](game::NodeSprite& s) { return &s == sprite; });
}

// The flags change at once and the pictures follow: the hop takes 350 ms, the black sprite shows
// at 500, the line at 600, and the victim's own turn comes at 800. Clearing `t.isVirus` makes
// virusHandler ignore any event still waiting for the old carrier.
void infect(game::Node& t, game::Node& v) {
    RunState& r = run();
    t.isAlive = false;
    t.isVirus = false;
    v.isAlive = false;
    v.isVirus = true;
    const eng::Ref<game::Node> tRef(t), vRef(v);

    eng::Ref<game::PathLine> line = curve::getLine(v.x, v.y, t.x, t.y);
    if (game::PathLine* l = line.get()) {
        l->isVisible = false;
        r.field.addExtra(eng::Ref<eng::DisplayObject>(l->handle()));
    }
    slotTimer(kShowLineSlot, kShowLineMs, [line] {
        if (game::PathLine* l = line.get()) l->isVisible = true;
    });

    // Made now but kept hidden, because the end of the hop reads its position before the timer
    // shows it.
    eng::Ref<game::NodeSprite> black = nodeField::createSprite(1, v.x, v.y);
    if (game::NodeSprite* b = black.get()) {
        b->isVisible = false;
        b->my = v.my;
    }

    const eng::Ref<game::Squid> squid = t.squid;
    if (game::Squid* sq = squid.get()) {
        eng::TweenSpec hop;
        hop.x = v.mx;
        hop.y = v.my;
        hop.timeMs = kHopMs;
        hop.owner = runOwner();
        hop.onComplete = [vRef, tRef, squid, black] {
            // A victim that already has a squid keeps it. The hopping squid is dropped either way,
            // and the carrier lets go only of that same squid, not of one it received since.
            if (game::Node* victim = vRef.get(); victim && !victim->squid) giveSquid(*victim, black);
            dropSquid(squid);
            if (game::Node* carrier = tRef.get(); carrier && carrier->squid == squid) carrier->squid.reset();
        };
        eng::tweens().to(sq->handle(), std::move(hop));
    } else if (!v.squid) {
        // Nothing to hop: the victim gets its squid at once.
        giveSquid(v, black);
    }

    slotTimer(kBlackSpriteSlot, kBlackSpriteMs, [vRef, black] {
        game::NodeSprite* b = black.get();
        game::Node* victim = vRef.get();
        if (!victim) {
            dropSprite(b);  // burst or gone off the bottom meanwhile
            return;
        }
        if (!b) return;
        // The test against `b` keeps the sprite about to be shown from being culled as the old
        // one.
        if (game::NodeSprite* old = victim->spriteNode.get(); old != b) dropSprite(old);
        b->isVisible = true;
        victim->spriteNode = black;
    });
    later(kSpreadSlot, vRef);
}

}  // namespace

void virusHandler(const eng::AppEvent& event) {
    const auto* payload = std::any_cast<VirusEvent>(&event.payload);
    if (!payload) return;
    game::Node* t = payload->target.get();
    if (!t || !t->isVirus) return;
    RunState& r = run();
    // A frozen carrier seeks no victim: its squid plays the animation, and the wait at the end
    // brings it back in 800 ms.
    if (r.frozen)
        if (game::Squid* sq = t->squid.get()) {
            sq->setSequence("squidbing");
            sq->play();
        }
    const float w = W(), h = H();
    // With a width of 320 the zone runs from -100 to 420 across, both ends excluded.
    const bool inZone = t->mx > -100 && t->mx < w + 100 && t->my > -30 && t->my < h;
    if (!r.frozen && !r.isPaused && inZone) {
        // Never in the middle of a jump's scroll.
        game::Node* v = r.jumpLock ? nullptr : findVictim(*t);
        if (v)
            infect(*t, *v);
        else
            later(kRetrySlot, payload->target);
        return;
    }
    // A carrier below the bottom edge ends its chain.
    if (t->y < h) later(kWaitSlot, payload->target);
}

}  // namespace gameView
