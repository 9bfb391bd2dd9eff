/*
 * Fills the field during a climb: it picks a kind from the height band and a random roll, then
 * builds the node, its sprite and the background pictures. A node is an invisible touch circle
 * with a separate sprite for its looks, linked by a ref, so the circle can go while the sprite
 * plays its burst. New objects are registered in the run's field lists, through which other code
 * finds them. The two image sheets are the only state held here, loaded on first use and dropped
 * by reset.
 */
#include "game/nodeField.h"

#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/system/random.h"
#include "game/climb.h"
#include "game/curve.h"
#include "game/nodeFactory.h"
#include "game/runState.h"

namespace nodeField {
namespace {

constexpr float kHitRadius = 30;

struct State {
    std::shared_ptr<const eng::ImageSheet> dots, bubbles;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

// Dot frame of each kind that has a sprite.
int dotFrameOf(game::Kind kind) {
    switch (kind) {
        case game::Kind::Normal: return 2;
        case game::Kind::Green: return 3;
        case game::Kind::Blue: return 4;
        case game::Kind::Yellow: return 5;
        case game::Kind::Purple: return 6;
        case game::Kind::Black: return 1;
        case game::Kind::Bomb: break;
    }
    return 0;
}

// The picture gets a random turn, goes into the run's back group and is listed in the field.
void decoration(const char* file, float x, float y) {
    gameView::RunState& run = gameView::run();
    auto image = std::make_unique<game::Decoration>();
    eng::setImageFile(*image, file);
    image->x = x;
    image->y = y;
    image->rotation = float(eng::randomInt(1, 180));
    run.field.addDecoration(eng::scene().add(run.backGroup.get(), std::move(image)));
}

}  // namespace

// The first match wins, so the order of kBands matters. A height equal to a band's bound is not
// yet in that band, and null means the height is above no bound.
const Band* bandFor(double height) {
    for (const Band& band : kBands)
        if (height > band.above) return &band;
    return nullptr;
}

game::Kind kindFor(double height, int r) {
    const Band* band = bandFor(height);
    if (!band) return game::Kind::Normal;
    // Bounds are running totals and not shares. If the first two columns held 100 and 250, a roll
    // of 180 would pass the first and take the second, which then covers 150 rolls in 1000. A roll
    // above every bound is a normal node.
    for (size_t c = 0; c < kColumns.size(); ++c)
        if (band->bounds[c] != kNever && r <= band->bounds[c]) return kColumns[c];
    return game::Kind::Normal;
}

game::Kind drawKind() {
    const gameView::RunState& run = gameView::run();
    const int r = eng::randomInt(1, 1000);
    const Band* band = bandFor(run.height);
    // Drawing a kind also moves the bombs to the band's speed. This is skipped during a freeze
    // because setSpeed would replace the zero step that holds them still.
    if (band && band->bombSpeed != kNotSet && !run.frozen) nodeFactory::setSpeed(band->bombSpeed);
    return kindFor(run.height, r);
}

eng::Ref<game::NodeSprite> createSprite(int dotFrame, float x, float y) {
    State& s = state();
    if (!s.dots) s.dots = eng::newImageSheet("assets/dot.png", 135, 116, 6);
    if (!s.bubbles) s.bubbles = eng::newImageSheet("assets/bubble.png", 135, 116, 6);
    auto sprite = std::make_unique<game::NodeSprite>();
    // Sequences count positions in this list from 1: the dot is 1, and bubble frames 2 to 6 follow
    // at positions 2 to 6.
    sprite->frames.push_back({s.dots, dotFrame});
    for (int f = 2; f <= 6; ++f) sprite->frames.push_back({s.bubbles, f});
    // The resting dot first, so a new sprite shows it; "run" bursts the bubble once.
    sprite->sequences.push_back({"dot", {1}, 100, 0});
    sprite->sequences.push_back({"run", {2, 3, 4, 5, 6}, 300, 1});
    sprite->x = sprite->mx = x;
    sprite->y = sprite->my = y;
    // Gives 0.7, 0.8, 0.9 or 1.0. baseScale keeps the value so that a pulse can return to it.
    const float scale = float(eng::randomInt(7, 10)) / 10.0f;
    sprite->xScale = sprite->yScale = sprite->baseScale = scale;
    gameView::RunState& run = gameView::run();
    eng::Ref<game::NodeSprite> ref = eng::scene().add(run.nodeGroup.get(), std::move(sprite));
    run.field.addSprite(ref);
    return ref;
}

eng::Ref<game::Node> createNode(game::Kind kind, float x, float y) {
    gameView::RunState& run = gameView::run();
    if (kind == game::Kind::Bomb) {
        const nodeFactory::Bomb bomb = nodeFactory::createBombNode(x, y);
        // Body and label go into the same list, so code that walks it must tell them apart. The
        // caller gets an empty ref, as a bomb is not a node.
        run.field.addBomb(eng::Ref<eng::DisplayObject>(bomb.body.handle()));
        run.field.addBomb(eng::Ref<eng::DisplayObject>(bomb.label.handle()));
        return {};
    }
    const int dotFrame = dotFrameOf(kind);
    auto hit = std::make_unique<game::Node>();
    hit->radius = kHitRadius;
    hit->fill = {1, 1, 1, 0};
    // Alpha 0 hides the circle, and the flag below keeps it open to touches all the same.
    hit->alpha = 0;
    hit->isHitTestable = true;
    hit->x = hit->mx = x;
    hit->y = hit->my = y;
    hit->type = kind;
    hit->name = game::kindName(kind);  // so a script finds a node by its kind
    hit->isAlive = true;
    game::Node& node = eng::scene().add(nullptr, std::move(hit));
    eng::Ref<game::Node> ref(node);

    // A black node gets a squid and no touch listener, so it can't be tapped like the others.
    if (kind == game::Kind::Black) {
        eng::Ref<game::Squid> squid = curve::getSquid();
        if (game::Squid* sq = squid.get()) {
            sq->name = "squid";
            sq->x = sq->mx = x;
            sq->y = sq->my = y;
            if (eng::Group* top = run.topGroup.get()) top->insert(*sq);
            run.field.addExtra(eng::Ref<eng::DisplayObject>(sq->handle()));
        }
        node.squid = squid;
        node.isVirus = true;
        // Sent before the node has its sprite and before it joins the field's node list, so a
        // handler must not count on either.
        eng::events().dispatch({"virusEvent", gameView::VirusEvent{ref}});
    } else {
        node.setTouchListener(gameView::moveHandler);
    }
    // The event may have acted on the node; look it up again.
    if (game::Node* n = ref.get()) n->spriteNode = createSprite(dotFrame, x, y);
    run.field.addNode(ref);
    return ref;
}

const char* decorationFile(int d) {
    static const char* const kFirst[] = {"assets/bg_01.png", "assets/bg_02.png", "assets/bg_03.png", "assets/bg_04.png",
                                         "assets/bg_05.png", "assets/bg_06.png", "assets/bg_07.png"};
    // Seven files share 1 to 175 in steps of 25: 25 gives index 0, 26 gives 1 and 175 gives 6. The
    // check on d < 1 keeps the index from going negative.
    if (d <= 175) return kFirst[d < 1 ? 0 : (d - 1) / 25];
    if (d <= 190) return "assets/bg_08.png";
    if (d <= 210) return "assets/bg_09.png";
    if (d <= 235) return "assets/bg_010.png";
    return "assets/bg_011.png";
}

void createDecorations() {
    for (int i = 0; i < 6; ++i) {
        const int d = eng::randomInt(1, 175);
        const int x = eng::randomInt(-100, 440);
        const int y = eng::randomInt(-200, 500);
        decoration(decorationFile(d), float(x), float(y));
    }
}

void createDecoration(float x0, float y0) {
    // Three calls in four add nothing.
    if (eng::randomInt(1, 100) <= 75) return;
    // Above a height of 500 the wider range lets in the last four files, which together take 85 of
    // the 260 values.
    const int d = eng::randomInt(1, gameView::run().height > 500 ? 260 : 175);
    const int x = eng::randomInt(int(std::lround(x0)) - 400, int(std::lround(x0)) + 400);
    decoration(decorationFile(d), float(x), y0 - 300);
}

void pulseNodes() {
    for (const eng::Ref<game::NodeSprite>& ref : gameView::run().field.sprites()) {
        game::NodeSprite* sprite = ref.get();
        if (!sprite || sprite->y <= 0) continue;
        // About one sprite in five pulses per call.
        if (eng::randomInt(1, 10) <= 8) continue;
        sprite->shake = true;
        eng::TweenSpec params;
        // Taken from baseScale and not from the present scale, so repeated pulses don't shrink a
        // sprite further: 0.7 goes to 0.56 and then back to 0.7.
        params.xScale = params.yScale = sprite->baseScale * 0.8f;
        params.timeMs = 300;
        params.onComplete = [ref] {
            game::NodeSprite* s = ref.get();
            // The sprite may have gone during the tween, or its shake flag may have been cleared;
            // in both cases its scale is left alone.
            if (!s || !s->shake) return;
            s->xScale = s->yScale = s->baseScale;
            s->shake = false;
        };
        eng::tweens().to(sprite->handle(), std::move(params));
    }
}

void reset() { state() = State{}; }

// False once a sheet is loaded, until reset drops it.
bool atRest() { return state() == State{}; }

}  // namespace nodeField
