#include "game/gameView.h"

#include <cmath>
#include <memory>
#include <string>

#include "kernel/audio_channels.h"
#include "kernel/screens.h"
#include "engine/engine.h"
#include "engine/system/log.h"
#include "engine/system/random.h"
#include "game/curve.h"
#include "game/nodeFactory.h"
#include "game/nodeField.h"
#include "game/runState.h"
#include "progress/database.h"

namespace gameView {
namespace {

constexpr const char* kTrack1 = "music/bg_music_1.mp3";
constexpr const char* kTrack2 = "music/bg_music_2.mp3";
constexpr uint32_t kCountdownMs = 5000;
constexpr uint32_t kRingToFullMs = 200;
constexpr float kRingMin = 0.1f;
constexpr uint32_t kEatDelayMs = 200;
constexpr uint32_t kGuideWordsMs = 3000;

float W() {
    return eng::display().contentWidth();
}
float H() {
    return eng::display().contentHeight();
}

void playTrack(const char* file) {
    eng::Mixer& m = eng::audio();
    m.play(m.load(file), channels::kGameTrack);
}

// Run-wide timers and tweens end with the run's groups.
eng::Handle owner() {
    return run().backGroup.handle();
}

void showScore() {
    if (eng::Text* label = run().scoreLabel.get())
        label->setText(std::to_string((long long)std::floor(run().height)));
}

void pauseHandler() {
    eng::log("[gameView] pauseHandler");
}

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

template <class T>
void moveList(std::vector<eng::Ref<T>>& list, float dx, float dy, uint32_t ms, eng::Easing easing) {
    for (const eng::Ref<T>& ref : list) {
        T* obj = ref.get();
        auto* model = dynamic_cast<game::Model*>(obj);
        if (!obj || !model) continue;
        model->mx += dx;
        model->my += dy;
        // The later move wins only while both run: a fast one ending first would
        // hand the object back to a slow one still heading for the old place.
        eng::tweens().cancel(model->moveTween);
        model->moveTween = moveTo(*obj, model->mx, model->my, ms, easing);
    }
}

void scroll(float dx, float dy) {
    RunState& r = run();
    const bool automatic = r.autoJumps > 0;
    for (const auto& ref : r.decorations) {
        game::Decoration* d = ref.get();
        if (!d) continue;
        // A slower parallax. Its long moves would pile up, so a newer one replaces the last.
        eng::tweens().cancel(d->moveTween);
        d->moveTween = moveTo(*d, d->x + dx, d->y + dy - 50, 5000, eng::Easing::OutExpo);
    }
    const eng::Easing trail = automatic ? eng::Easing::Linear : eng::Easing::OutExpo;
    const uint32_t trailMs = automatic ? 500 : 1000;
    moveList(r.nodeSprites, dx, dy, trailMs, trail);
    moveList(r.extras, dx, dy, trailMs, trail);
    moveList(r.bombs, dx, dy, 150, eng::Easing::Linear);

    bool moving = false;
    for (const auto& ref : r.nodes) {
        game::Node* node = ref.get();
        if (!node) continue;
        node->mx += dx;
        node->my += dy;
        moveTo(*node, node->mx, node->my, automatic ? 10 : 50, eng::Easing::Linear,
               [] { run().jumpLock = false; });
        moving = true;
    }
    if (!moving) r.jumpLock = false;
}

template <class T, class Pred>
void removeIf(std::vector<eng::Ref<T>>& list, Pred gone) {
    // From the end, as the field is culled bottom-up.
    for (size_t i = list.size(); i-- > 0;) {
        T* obj = list[i].get();
        if (obj && !gone(*obj)) continue;
        if (obj) obj->removeSelf();
        list.erase(list.begin() + std::ptrdiff_t(i));
    }
}

void cull() {
    RunState& r = run();
    const float h = H();
    removeIf(r.nodeSprites, [h](game::NodeSprite& s) {
        if (!aboveCentre(s.my, h) && !s.faded) {
            s.faded = true;
            eng::TweenSpec params;
            params.alpha = 0.2f;
            params.timeMs = 200;
            eng::tweens().to(s.handle(), std::move(params));
        }
        return s.y > h + 10;
    });
    removeIf(r.nodes, [h](game::Node& n) {
        // Cleared even while it looks unset: the touched node's listener is
        // held aside while it runs and would be put back.
        if (!aboveCentre(n.my, h)) n.clearTouchListener();
        return n.my > h;
    });
    removeIf(r.bombs, [h](eng::DisplayObject& b) { return b.y > h + 30; });
    removeIf(r.extras, [h](eng::DisplayObject& e) { return e.y > h + 10; });
    removeIf(r.decorations, [h](game::Decoration& d) { return d.y > h + 300; });
}

bool isToolMode(const std::string& mode) {
    return mode == "green" || mode == "yellow" || mode == "blue" || mode == "purple";
}

// The tools' landing steps plug in here.
void toolLanding(const std::string&) {}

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
        eng::tweens().cancel(r.countdownTween);
        restartCountdown();
    }
}

void ringTween(float scale, uint32_t ms, std::function<void()> then) {
    RunState& r = run();
    movieclip::Anim* ring = r.ring.get();
    if (!ring) return;
    eng::TweenSpec params;
    params.xScale = params.yScale = scale;
    params.timeMs = ms;
    params.onComplete = std::move(then);
    r.countdownTween = eng::tweens().to(ring->handle(), std::move(params));
}

void guide(float handX, float handY) {
    RunState& r = run();
    eng::Image& words = eng::scene().newImageRect(nullptr, "assets/guide_words.png", 196, 37);
    words.x = W() / 2;
    words.y = H() / 3;
    r.guideWords = words;
    eng::Image& hand = eng::scene().newImageRect(nullptr, "assets/guide_hand.png", 91, 95);
    hand.x = handX + 28;
    hand.y = handY + 30;
    r.guideHand = hand;
}

}  // namespace

RunState& run() {
    static RunState s;
    return s;
}

void slotTimer(int n, uint32_t delayMs, std::function<void()> action) {
    if (n < 1 || n > kTimerSlots) {
        eng::log("[gameView] no timer slot " + std::to_string(n));
        return;
    }
    const size_t i = size_t(n - 1);
    run().timerSlots[i] = eng::timers().start(
        delayMs, 1,
        [i, action = std::move(action)](const eng::TimerEvent& e) {
            if (run().timerSlots[i] == e.id) run().timerSlots[i] = 0;
            action();
        },
        owner());
}

eng::Ref<game::Node> createNode(const std::string& kind, float x, float y) {
    return nodeField::createNode(kind, x, y);
}

void createChainNode() {
    RunState& r = run();
    const game::Node* newest = r.nodes.empty() ? nullptr : r.nodes.back().get();
    if (!newest) return;
    const float nx = newest->x, ny = newest->y;
    // The point 20 above always qualifies and about one draw in ten does;
    // the cap only guards against a broken generator.
    for (int tries = 0; tries < 100000; ++tries) {
        const float x = float(eng::randomInt(0, int(W())));
        const float y = float(eng::randomInt(0, std::max(0, int(ny)))) - 20;
        const float d2 = (x - nx) * (x - nx) + (y - ny) * (y - ny);
        if (d2 < kChainStep * kChainStep && d2 > 25 && y < ny) {
            createNode("normal", x, y);
            return;
        }
    }
    createNode("normal", nx, ny - 20);
}

namespace {
// A whole number within 10 units of v.
float near(float v) {
    return float(eng::randomInt(int(std::ceil(v - 10)), int(std::floor(v + 10))));
}
}  // namespace

void createRows(float, float y0) {
    RunState& r = run();
    const game::Node* newest = r.nodes.empty() ? nullptr : r.nodes.back().get();
    if (!newest) return;
    const float w = W(), h = H();
    int row = 0;
    for (float y = newest->y - h / 8; y >= y0 - h; y -= h / 8, ++row) {
        const float shift = row % 2 == 0 ? 0 : w / 10;
        for (int c = 0; c <= 10; ++c) {
            const float x = 1.5f * w - float(c) * w / 5;
            if (eng::randomInt(0, 99) <= 17) continue;
            const float nx = near(x) + shift;
            const float ny = near(y);
            createNode(nodeField::drawKind(), nx, ny);
        }
    }
}

bool moveHandler(eng::TouchEvent& ev) {
    RunState& r = run();
    game::Node* node = eng::scene().resolveAs<game::Node>(ev.target);
    if (!node) return false;

    eng::timers().after(kEatDelayMs, planeEat, owner());
    channels::playIfIdle(channels::kStartSound, channels::kNodeTouch);
    channels::playIfIdle("music/moving.mp3", channels::kMoving);

    const float dx = W() / 2 - node->x;
    const float dy = H() / 2 - node->y;
    const bool synthetic = ev.field("isRunning") == "true";

    bool allowed = true;
    if (movieclip::Anim* ring = r.ring.get()) {
        const float reach = ring->xScale * kReach;
        if (!r.boltedLayer && reach * reach < dx * dx + dy * dy) allowed = false;
    }
    if (r.mode == "green" && r.autoJumps > 0)
        allowed = synthetic;
    else if (r.mode == "green" && r.autoJumps == 0 && synthetic)
        allowed = true;
    if (r.mode == "black") allowed = false;

    if (ev.phase != eng::TouchPhase::Began || !aboveCentre(node->y, H()) || !allowed || r.jumpLock ||
        !node->isAlive)
        return false;

    node->isAlive = false;
    r.jumpLock = true;
    if (r.autoJumps == 0) {
        r.mode = node->type;
        if (game::NodeSprite* sprite = node->spriteNode.get()) {
            sprite->setSequence("run");
            sprite->play();
        }
    }
    r.height += dy;
    showScore();

    const float x0 = node->x, y0 = node->y;
    createRows(x0, y0);
    nodeField::createDecoration(x0, y0);

    curve::Jump jump = curve::getCurve(W() / 2, H() / 2, x0, y0);
    if (game::PathLine* line = jump.line.get()) {
        line->isVisible = false;
        r.extras.push_back(eng::Ref<eng::DisplayObject>(line->handle()));
    }

    scroll(dx, dy);
    cull();

    if (isToolMode(r.mode))
        toolLanding(r.mode);
    else
        plainLanding();
    return true;
}

void restartCountdown() {
    ringTween(1, kRingToFullMs, shrinkRing);
}

void shrinkRing() {
    ringTween(kRingMin, kCountdownMs, countdownOver);
}

void ringToFull() {
    ringTween(1, kRingToFullMs, {});
}

// The continue offer and the game end take over from here.
void countdownOver() {
    eng::log("[gameView] countdownOver");
}

void changeMusic(const eng::FrameEvent&) {
    if (eng::audio().isPlaying(channels::kGameTrack)) return;
    playTrack(eng::randomInt(1, 10) < 6 ? kTrack1 : kTrack2);
}

void frameHandler(const eng::FrameEvent&) {
    RunState& r = run();
    game::Plane* plane = r.plane.get();
    if (plane) {
        plane->toFront();
        // It turns along its path but never leaves the centre.
        if (plane->y < H() / 2) {
            plane->x = W() / 2;
            plane->y = H() / 2;
        }
    }
    if (!r.whaleOverlay) {
        if (eng::Group* top = r.topGroup.get()) {
            eng::Image& overlay = eng::scene().newImageRect(top, "assets/round05.png", W(), H());
            overlay.x = W() / 2;
            overlay.y = H() / 2;
            overlay.isVisible = false;
            r.whaleOverlay = overlay;
        }
    }
}

void new_() {
    curve::load();
    screens::setScreen("gameView");
    RunState& r = run();
    const float w = W(), h = H();

    playTrack(eng::randomInt(1, 8) > 4 ? kTrack1 : kTrack2);
    if (eng::audio().isPlaying(channels::kMenuMusic)) eng::audio().stop(channels::kMenuMusic);
    nodeFactory::setIsBombBluing();

    r.backGroup = eng::scene().newGroup();
    r.nodeGroup = eng::scene().newGroup();
    r.hudGroup = eng::scene().newGroup();
    r.topGroup = eng::scene().newGroup();

    r.decorations.clear();
    r.nodeSprites.clear();
    r.nodes.clear();
    r.extras.clear();
    r.mode = "normal";
    r.autoJumps = 0;
    r.jumpLock = false;
    r.frozen = false;
    r.toolTween = 0;
    r.toolInterrupted = false;
    r.countdownTween = 0;
    r.whaleOverlay.reset();
    r.boltedLayer.reset();
    r.guideWords.reset();
    r.guideHand.reset();

    r.skills.clear();
    for (const auto& row : database::getSkillLevel()) r.skills.push_back({row.skillname, row.level});

    eng::Image& bg = eng::scene().newImageRect(r.backGroup.get(), "assets/game_bg.png", w, h);
    bg.x = w / 2;
    bg.y = h / 2;

    ui::ButtonOptions pause;
    pause.defaultSrc = "assets/game_pause.png";
    pause.defaultX = pause.defaultY = 51.5f;
    pause.overSrc = "assets/game_pause_1.png";
    pause.overX = pause.overY = 51.5f;
    pause.x = w * 586 / 640;
    pause.y = h * 827 / 960;
    pause.onEvent = [](const ui::ButtonEvent& e) {
        if (e.phase == "release") pauseHandler();
    };
    r.pauseButton = ui::newButton(r.hudGroup.get(), std::move(pause));

    eng::Image& bar = eng::scene().newImageRect(r.hudGroup.get(), "assets/scores_buttom.png", 187, 28);
    bar.x = 93.5f;
    bar.y = h * 828 / 960;
    eng::Text& label = eng::scene().newText(r.hudGroup.get(), "", bar.x + 40, bar.y, eng::Font::Bold, 20);
    label.color = {0, 0, 0, 1};
    r.scoreLabel = label;
    showScore();

    movieclip::Anim& ring = movieclip::newAnim(
        r.hudGroup.get(),
        {"assets/round01.png", "assets/round02.png", "assets/round03.png", "assets/round04.png"});
    ring.x = w / 2;
    ring.y = h / 2;
    movieclip::PlayOptions hold;
    hold.startFrame = hold.endFrame = 1;
    ring.play(hold);
    r.ring = ring;

    eng::Ref<game::Node> centre = createNode("normal", w / 2, h / 2);
    if (game::Node* c = centre.get())
        if (game::NodeSprite* s = c->spriteNode.get()) s->isVisible = false;

    eng::Point first{w / 2, h / 2};
    bool firstMade = false;
    while (!r.nodes.empty() && r.nodes.back().get() && r.nodes.back()->y >= 0) {
        createChainNode();
        if (!firstMade && r.nodes.back().get()) {
            first = {r.nodes.back()->x, r.nodes.back()->y};
            firstMade = true;
        }
    }

    if (!r.continued) guide(first.x, first.y);
    r.continued = false;

    nodeField::createDecorations();

    r.plane = curve::getPlane();
    if (game::Plane* plane = r.plane.get()) {
        r.topGroup->insert(*plane);
        plane->x = w / 2;
        plane->y = h / 2;
        plane->play();
    }

    r.frameListener = eng::ticks().add(frameHandler);
    if (database::getSoundControl().state == "on") r.musicListener = eng::ticks().add(changeMusic);

    r.pulseTimer = eng::timers().start(
        1000, 0, [](const eng::TimerEvent&) { nodeField::pulseNodes(); }, owner());
}

void removeAll() {
    RunState& r = run();
    for (int ch = 1; ch <= eng::Mixer::kChannels; ++ch)
        if (eng::audio().isPlaying(ch)) eng::audio().stop(ch);
    eng::timers().cancel(r.pulseTimer);
    for (eng::ListenerId id : {r.frameListener, r.planeRunListener, r.musicListener})
        if (id) eng::ticks().remove(id);
    r.frameListener = r.planeRunListener = r.musicListener = 0;
    r.pulseTimer = 0;
    if (movieclip::Anim* ring = r.ring.get()) ring->stop();
    for (eng::TimerId& id : r.timerSlots) {
        if (id) eng::timers().cancel(id);
        id = 0;
    }
    auto removeEach = [](auto& list) {
        for (auto& ref : list)
            if (auto* obj = ref.get()) obj->removeSelf();
        list.clear();
    };
    removeEach(r.nodes);
    removeEach(r.decorations);
    removeEach(r.nodeSprites);
    removeEach(r.bombs);
    removeEach(r.extras);
    for (eng::Ref<eng::Image>* image : {&r.guideWords, &r.guideHand}) {
        if (eng::Image* i = image->get()) i->removeSelf();
        image->reset();
    }
    if (eng::Rect* layer = r.boltedLayer.get()) layer->removeSelf();
    r.boltedLayer.reset();
    for (eng::Ref<eng::Group>* group : {&r.backGroup, &r.nodeGroup, &r.hudGroup, &r.topGroup}) {
        if (eng::Group* g = group->get()) {
            eng::timers().cancelOwnedBy(g->handle());
            eng::tweens().cancelOwnedBy(g->handle());
            g->removeSelf();
        }
        group->reset();
    }
    eng::log("removeAll");
}

void restart(double height) {
    RunState& r = run();
    r.isPaused = r.pausedBySuspend = false;
    r.height = height;
    removeAll();
    new_();
}

void gotoMenu() {
    RunState& r = run();
    r.isPaused = r.pausedBySuspend = false;
    removeAll();
    r.height = 0;
    screens::open("mainView");
}

void setHeight() {
    run().height = 0;
}

void pauseGame() {
    eng::log("[gameView] pauseGame: pausing is not built yet");
}

void resumeGame() {
    eng::log("[gameView] resumeGame: pausing is not built yet");
}

nlohmann::json dumpState() {
    const RunState& r = run();
    nlohmann::json out = nlohmann::json::object();
    out["height"] = r.height;
    const movieclip::Anim* ring = r.ring.get();
    out["ring"] = ring ? nlohmann::json(ring->xScale) : nlohmann::json(nullptr);
    out["ringFrame"] = ring ? nlohmann::json(ring->currentFrame()) : nlohmann::json(nullptr);
    out["mode"] = r.mode;
    out["autoJumps"] = r.autoJumps;
    out["paused"] = r.isPaused;
    out["tool"] = r.activeTool ? nlohmann::json(*r.activeTool) : nlohmann::json(nullptr);
    out["jumpLock"] = r.jumpLock;
    out["frozen"] = r.frozen;
    out["countdown"] = r.countdownTween && eng::tweens().isRunning(r.countdownTween);
    out["guide"] = {{"hand", bool(r.guideHand)}, {"words", bool(r.guideWords)}};
    out["score"] = r.scoreLabel ? nlohmann::json(r.scoreLabel->text()) : nlohmann::json(nullptr);
    out["nodes"] = r.nodes.size();
    out["nodeSprites"] = r.nodeSprites.size();
    out["extras"] = r.extras.size();
    out["decorations"] = r.decorations.size();
    out["bombs"] = r.bombs.size();
    out["bombSpeed"] = nodeFactory::speed();
    if (const game::Plane* plane = r.plane.get())
        out["plane"] = {{"rotation", plane->rotation}, {"sequence", plane->sequence()}};
    return out;
}

void reset() {
    RunState& r = run();
    if (r.frameListener) eng::ticks().remove(r.frameListener);
    if (r.musicListener) eng::ticks().remove(r.musicListener);
    if (r.planeRunListener) eng::ticks().remove(r.planeRunListener);
    if (r.pulseTimer) eng::timers().cancel(r.pulseTimer);
    r = RunState{};
    nodeField::reset();
    nodeFactory::reset();
    curve::reset();
}

bool atRest() { return run() == RunState{} && nodeField::atRest() && nodeFactory::atRest() && curve::atRest(); }

}  // namespace gameView
