/*
 * Registers the run's two hazard events, applies a bomb's blast to the field's nodes, and pauses,
 * freezes or frees all bombs at once. The run's bomb list holds labels as well as bodies, so the
 * bulk calls share one helper that picks out the bodies. A pause halts each bomb's timers, while a
 * freeze leaves them running and changes the shared state in nodeFactory that they read.
 */
#include "game/hazards.h"

#include <any>

#include "engine/engine.h"
#include "game/nodeFactory.h"
#include "game/runState.h"

namespace gameView {
namespace {

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

// Returns how many bodies it visited; the cast skips the labels in the list and refs whose object
// has gone.
template <class Each>
int eachBody(Each each) {
    int n = 0;
    for (const auto& ref : run().field.bombs())
        if (auto* body = dynamic_cast<game::BombBody*>(ref.get())) {
            each(*body);
            ++n;
        }
    return n;
}

}  // namespace

void addHazardListeners() {
    // Without this, a second call would leave the first pair of listeners registered with their
    // ids lost.
    removeHazardListeners();
    RunState& r = run();
    r.bombListener = eng::events().add("bombEvent", bombHandler);
    r.virusListener = eng::events().add("virusEvent", virusHandler);
}

void removeHazardListeners() {
    RunState& r = run();
    // The id is zeroed after removal, so a repeated call does nothing.
    for (eng::ListenerId* id : {&r.bombListener, &r.virusListener}) {
        if (*id) eng::events().remove(*id);
        *id = 0;
    }
}

void pasueBomb() {
    eachBody([](game::BombBody& b) { nodeFactory::pasueTime(b); });
}

void resumeBomb() {
    eachBody([](game::BombBody& b) { nodeFactory::resumeTime(b); });
}

void freezeBombs() {
    // With no bomb alive the null call still sets the shared freeze.
    if (eachBody([](game::BombBody& b) { nodeFactory::bombPause(&b); }) == 0) nodeFactory::bombPause(nullptr);
}

void thawBombs() {
    if (eachBody([](game::BombBody& b) { nodeFactory::bombResume(&b); }) == 0) nodeFactory::bombResume(nullptr);
    // While the flag is set, each countdown firing shows the frozen picture again and leaves the
    // value alone.
    nodeFactory::setIsBombBluing();
}

void bombHandler(const eng::AppEvent& event) {
    // The pointer form of any_cast gives null for a payload of another type, so such an event is
    // ignored.
    const auto* payload = std::any_cast<const nodeFactory::BombEvent*>(&event.payload);
    if (!payload || !*payload) return;
    const nodeFactory::BombEvent& e = **payload;
    const game::BombBody* body = e.node.get();
    if (!body) return;
    const float bx = body->x, by = body->y;
    // Blasts off the screen do nothing.
    if (!(bx > -50 && bx < W() + 50 && by > 0 && by < H())) return;
    RunState& r = run();
    // Squared distances save a root. With bcircle 80, a node 48 across and 64 down gives 6400
    // against 6400 and is spared: the edge is outside.
    const float r2 = float(e.bcircle) * float(e.bcircle);
    int burst = 0;
    r.field.nodes().cull([&](game::Node& n) {
        const float dx = n.x - bx, dy = n.y - by;
        if (!n.isAlive || dx * dx + dy * dy >= r2) return false;
        // The sprite bursts and stays in its list; the hit area goes.
        if (game::NodeSprite* s = n.spriteNode.get()) {
            s->setSequence("run");
            s->play();
        }
        ++burst;
        return true;
    });
    r.tally.blasts += 1;
    r.tally.burst += burst;
}

nlohmann::json dumpHazards() {
    const RunState& r = run();
    nlohmann::json bombs = nlohmann::json::array();
    for (const auto& ref : r.field.bombs()) {
        const auto* body = dynamic_cast<const game::BombBody*>(ref.get());
        if (!body) continue;
        const eng::Sprite* image = body->image.get();
        bombs.push_back({{"x", body->x},
                         {"y", body->y},
                         {"countdown", body->value / 1000.0},
                         {"down", body->down / 1000.0},
                         {"bcircle", body->bcircle},
                         {"sequence", image ? image->sequence() : std::string()}});
    }
    int carriers = 0, squids = 0;
    for (const auto& ref : r.field.nodes())
        if (const game::Node* n = ref.get(); n && n->isVirus) ++carriers;
    for (const auto& ref : r.field.extras())
        if (dynamic_cast<const game::Squid*>(ref.get())) ++squids;
    return {
        {"bombs", bombs}, {"bombSpeed", nodeFactory::speed()}, {"virus", {{"carriers", carriers}, {"squids", squids}}}};
}

}  // namespace gameView
