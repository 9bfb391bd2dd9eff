/*
 * Runs the four tools that a landing can start. toolLanding picks a handler by mode; the handler
 * stops the countdown, dresses the ring and starts a clock, which is a tween whose completion
 * calls sprintNext, boltedEnd or toolEnd. The sprint feeds itself: its clock sends a touch to a
 * node, and the landing that follows sets the next clock. The bolted tool instead waits for taps
 * on a layer over the screen. The shared state is in run(): toolTween is the current clock, and
 * activeTool tells restartTool which one to set up again after a pause.
 */
#include "game/tools.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>

#include "engine/engine.h"
#include "engine/system/log.h"
#include "game/climb.h"
#include "game/hazards.h"
#include "game/runState.h"
#include "kernel/audio_channels.h"

namespace gameView {
namespace {

using game::Mode;

// 150 + 70 = 220, against a reach of 180 for a ring at scale 1: a tap that finds nothing inside
// the ring may still take a node this far out.
constexpr float kBoltedFar = kBaseDistance + 70;
constexpr float kWhaleScale = 10;
constexpr uint32_t kSprintStepMs = 200;    // between a sprint's landing and its next jump
constexpr uint32_t kSprintResumeMs = 500;  // the first jump after a resume
constexpr uint32_t kBurstMs = 200;
constexpr uint32_t kBlinkMs = 200;
// Numbers for slotTimer, one for each way of picking a node; they must stay clear of kGuideSlot,
// which is 10.
constexpr int kSprintNearSlot = 1, kSprintFarSlot = 2, kBoltedNearSlot = 3, kBoltedFarSlot = 4;
constexpr int kMaxLevel = 5;

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

struct ToolRow {
    Mode tool;
    const char* skill;
    uint32_t baseMs, perLevelMs;  // the sprint counts jumps instead: 15 + 2 per level
    // The frame held while the tool runs. The purple tool's frame 1 is also the one that the end
    // of a tool goes back to.
    int ringFrame;
    const char* sound;
    int channel;
};
// clang-format off
constexpr ToolRow kRows[] = {
    {Mode::Green,  "green",  0,    0,    3, "music/sprint tool.mp3",          channels::kSprint},
    {Mode::Yellow, "yellow", 6000, 1000, 4, "music/bolted tool.mp3",          channels::kBolted},
    {Mode::Blue,   "blue",   6000, 2000, 2, "music/freeze tool.mp3",          channels::kFreeze},
    {Mode::Purple, "purple", 5000, 2000, 1, "music/whale of force  tool.mp3", channels::kWhale},
};
// clang-format on

const ToolRow& row(Mode tool) {
    for (const ToolRow& r : kRows)
        if (r.tool == tool) return r;
    // A mode without a row of its own gets the green one.
    return kRows[0];
}

// A damaged store may hold any number: the tools know levels 0 to 5 only.
int level(Mode tool) {
    const char* name = row(tool).skill;
    for (const Skill& s : run().skills)
        if (s.skillname == name) return std::clamp(s.level, 0, kMaxLevel);
    // A skill missing from the list counts as level 0.
    return 0;
}

// The tally index is the tool's place in kTools, so that order has to agree with the order noted
// at Tally.
void countStart(Mode tool) {
    for (size_t i = 0; i < kTools.size(); ++i)
        if (kTools[i] == tool) run().tally.tools[i] += 1;
}

void playSound(Mode tool) { channels::playIfIdle(row(tool).sound, row(tool).channel); }

void showRingFrame(int frame) {
    if (movieclip::Anim* ring = run().ring.get()) {
        movieclip::PlayOptions hold;
        // Starting and ending on the same frame makes the clip stand still there.
        hold.startFrame = hold.endFrame = frame;
        ring->play(hold);
    }
}

void showOverlay(bool on) {
    if (eng::Image* overlay = run().whaleOverlay.get()) overlay->isVisible = on;
}

// Cancels and zeroes together, so that no stale id stays behind in the run.
void forgetCountdown() {
    RunState& r = run();
    eng::tweens().cancel(r.countdownTween);
    r.countdownTween = 0;
}

void forgetToolTween() {
    RunState& r = run();
    eng::tweens().cancel(r.toolTween);
    r.toolTween = 0;
}

// The tool's clock: a tween that ends the tool when it completes.
eng::TweenId toolTweenOn(eng::DisplayObject* target, std::optional<float> scale, uint32_t ms,
                         std::function<void()> done) {
    // Without a target no clock starts and done is not called; 0 stands for no clock.
    if (!target) return 0;
    eng::TweenSpec params;
    // With no scale given, the tween changes nothing on its target and only measures time.
    if (scale) params.xScale = params.yScale = *scale;
    params.timeMs = ms;
    params.owner = runOwner();
    params.onComplete = std::move(done);
    return eng::tweens().to(target->handle(), std::move(params));
}

// The start time is what restartTool later subtracts from the time of the pause.
void startClock(Mode tool, eng::TweenId tween) {
    RunState& r = run();
    r.toolTween = tween;
    r.activeTool = tool;
    r.toolStartedAt = eng::nowMs();
}

void makeEffect(Mode tool) {
    RunState& r = run();
    // An effect already showing is kept, so the later landings of a sprint do not start its
    // animation afresh.
    if (r.toolEffect) return;
    eng::Group* hud = r.hudGroup.get();
    if (!hud) return;
    const bool sprint = tool == Mode::Green;
    auto sheet = sprint ? eng::newImageSheet("assets/specialEffects_green.png", 108.5f, 147, 14)
                        : eng::newImageSheet("assets/specialEffects_yellow.png", 167.5f, 314, 15);
    const int frames = sprint ? 14 : 15;
    std::vector<eng::FrameRef> list;
    eng::SpriteSequence seq;
    seq.name = "effectRun";
    seq.timeMs = 1000;
    seq.loopCount = 0;
    for (int f = 1; f <= frames; ++f) {
        list.push_back({sheet, f});
        seq.frames.push_back(f);
    }
    eng::Sprite& effect = eng::scene().newSprite(hud, std::move(list), {seq});
    const game::Plane* plane = r.plane.get();
    effect.x = plane ? plane->x : W() / 2;
    // The sprite sits below the character: at a height of 480, by 95 for the sprint and 150 for
    // the bolted tool.
    effect.y = (plane ? plane->y : H() / 2) + H() * (sprint ? 190 : 300) / 960;
    effect.name = sprint ? "sprintEffect" : "boltedEffect";
    effect.setSequence("effectRun");
    effect.play();
    r.toolEffect = effect;
}

void removeEffect() {
    RunState& r = run();
    if (eng::Sprite* effect = r.toolEffect.get()) effect->removeSelf();
    r.toolEffect.reset();
}

template <class T>
void removeObject(eng::Ref<T>& ref) {
    if (T* obj = ref.get()) obj->removeSelf();
    ref.reset();
}

float distanceFromCentre(const game::Node& n) { return std::hypot(n.x - W() / 2, n.y - H() / 2); }

// Newest first: the top row first, left to right.
game::Node* firstNormal(const std::function<bool(float)>& byDistance) {
    const game::FieldList<game::Node>& nodes = run().field.nodes();
    const float h = H();
    // Walks from the back of the list, testing i before lowering it, so an empty list ends at once
    // and the unsigned index does not wrap inside the loop. Only plain nodes above the centre line
    // qualify, and the first that fits the distance test wins, even if another is closer.
    for (size_t i = nodes.size(); i-- > 0;) {
        game::Node* n = nodes[i].get();
        if (n && n->type == game::Kind::Normal && aboveCentre(n->y, h) && byDistance(distanceFromCentre(*n))) return n;
    }
    return nullptr;
}

// Plays a tap at the node's own position, marked as synthetic. The sprint takes the result as
// whether a jump came of it.
bool sendTouch(game::Node& node) {
    eng::TouchEvent ev;
    ev.phase = eng::TouchPhase::Began;
    ev.x = ev.xStart = node.x;
    ev.y = ev.yStart = node.y;
    ev.synthetic = true;
    ev.fields["isRunning"] = "true";
    return node.dispatchTouch(ev);
}

void burstLater(int slot, const game::Node& node) {
    // Keeps a ref to the sprite and not the node itself: the action runs 200 ms later, when either
    // may be gone, and a missing sprite is then skipped.
    const eng::Ref<game::NodeSprite> sprite = node.spriteNode;
    slotTimer(slot, kBurstMs, [sprite] {
        if (game::NodeSprite* s = sprite.get()) {
            s->setSequence("run");
            s->play();
        }
    });
}

// A sprint left without a jump ends as after its last one, so the player is
// never locked out.
void sprintOver() {
    RunState& r = run();
    r.autoJumps = 0;
    forgetCountdown();
    forgetToolTween();
    removeEffect();
    showRingFrame(1);
    r.activeTool.reset();
    restartCountdown();
}

// The first landing finds autoJumps at 0 and sets the count, and each later one takes 1 off. At
// level 2 the count starts at 19, so the 19th landing after the first brings it to 0 and ends the
// sprint.
void sprintLanding() {
    RunState& r = run();
    r.frozen = false;
    if (r.autoJumps == 0) {
        playSound(Mode::Green);
        thawBombs();
        r.toolElapsed.clear();
        r.autoJumps = sprintJumps();
        countStart(Mode::Green);
    } else {
        r.autoJumps -= 1;
    }
    forgetCountdown();
    forgetToolTween();
    showOverlay(false);
    // While jumps remain, the return keeps the countdown off; it starts again only after the last
    // one.
    if (r.autoJumps != 0) {
        showRingFrame(row(Mode::Green).ringFrame);
        makeEffect(Mode::Green);
        ringToFull();
        // The character's scale is 1 already: the tween is the pause before the next jump.
        startClock(Mode::Green, toolTweenOn(r.plane.get(), 1.0f, kSprintStepMs, sprintNext));
        return;
    }
    removeEffect();
    showRingFrame(1);
    // Cleared along with the clock, so that a later resume finds no sprint to carry on.
    r.activeTool.reset();
    restartCountdown();
}

void showTapGuide() {
    RunState& r = run();
    eng::Image& boom = eng::scene().newImageRect(nullptr, "assets/game_guide_boom.png", 72.5f, 59.5f);
    boom.x = W() * 3 / 4;
    boom.y = H() * 3 / 4;
    boom.isVisible = false;
    r.tapBoom = boom;
    eng::Image& hand = eng::scene().newImageRect(nullptr, "assets/game_guide_hand.png", 87.5f, 98);
    hand.x = boom.x + 30;
    hand.y = boom.y;
    r.tapHand = hand;
    r.blinkTimer = eng::timers().start(
        kBlinkMs, 0,
        [](const eng::TimerEvent&) {
            RunState& s = run();
            eng::Image* b = s.tapBoom.get();
            if (!b) return;
            b->isVisible = !b->isVisible;
            // The hand moves by 10 units in step with the picture, 30 below it while it shows and
            // 20 while it is hidden, which looks like tapping.
            if (eng::Image* h = s.tapHand.get()) h->y = b->y + (b->isVisible ? 30 : 20);
        },
        runOwner());
}

// The first landing sets the tool up, and the later ones only count.
void boltedLanding() {
    RunState& r = run();
    r.frozen = false;
    forgetCountdown();
    showOverlay(false);
    ringToFull();
    // The layer exists exactly while the tool is set up. Leaving here means its clock is not
    // renewed, so landings do not lengthen the tool. The first landing is not counted: the label
    // stays empty until the second one writes 1.
    if (r.boltedLayer) {
        r.comboCount += 1;
        if (eng::Text* label = r.comboLabel.get()) label->setText(std::to_string(r.comboCount));
        return;
    }
    showRingFrame(row(Mode::Yellow).ringFrame);
    playSound(Mode::Yellow);
    forgetToolTween();
    thawBombs();
    r.toolElapsed.clear();
    makeEffect(Mode::Yellow);
    r.autoJumps = 1;  // keeps the mode yellow for every landing of the tool
    countStart(Mode::Yellow);

    eng::Rect& layer = eng::scene().newRect(nullptr, W() / 2, H() / 2, 320, 480);
    // Drawn with alpha 0, yet it has to receive the taps, hence the explicit hit test flag.
    layer.fill = {1, 1, 1, 0};
    layer.isHitTestable = true;
    layer.name = "boltedLayer";
    layer.setTouchListener(boltedTouch);
    r.boltedLayer = layer;

    startClock(Mode::Yellow, toolTweenOn(r.ring.get(), std::nullopt, toolLengthMs(Mode::Yellow), boltedEnd));

    eng::Image& badge = eng::scene().newImageRect(nullptr, "assets/combo.png", 124.5f, 107.5f);
    badge.x = 110;
    badge.y = 150;
    r.comboBadge = badge;
    eng::Text& label = eng::scene().newText(nullptr, "", 110, 150, eng::Font::Bold, 30);
    label.rotation = -10;
    r.comboLabel = label;
    showTapGuide();
}

// Every timed part is cleared before the new clock starts, so a tool still running cannot end this
// one early.
void freezeLanding() {
    RunState& r = run();
    showRingFrame(row(Mode::Blue).ringFrame);
    // While this is set, a band drawn for a new node leaves the bomb speed alone.
    r.frozen = true;
    playSound(Mode::Blue);
    freezeBombs();
    r.toolElapsed.clear();
    r.autoJumps = 0;
    forgetCountdown();
    forgetToolTween();
    showOverlay(false);
    ringToFull();
    // The ring is put at scale 1, and the clock below aims at 1 as well, so that tween serves only
    // to measure the time.
    if (movieclip::Anim* ring = r.ring.get()) ring->xScale = ring->yScale = 1;
    countStart(Mode::Blue);
    startClock(Mode::Blue, toolTweenOn(r.ring.get(), 1.0f, toolLengthMs(Mode::Blue), toolEnd));
}

// The ring grows to scale 10 over the tool's length, which is 5000 ms at level 0 and 15000 ms at
// level 5.
void whaleStart() {
    RunState& r = run();
    forgetCountdown();
    forgetToolTween();
    showOverlay(true);
    ringToFull();
    // Started after ringToFull, so this growth wins on the ring's scale.
    startClock(Mode::Purple, toolTweenOn(r.ring.get(), kWhaleScale, toolLengthMs(Mode::Purple), toolEnd));
}

void whaleLanding() {
    RunState& r = run();
    showRingFrame(row(Mode::Purple).ringFrame);
    r.frozen = false;
    playSound(Mode::Purple);
    thawBombs();
    r.toolElapsed.clear();
    // A sprint or bolted count left over would otherwise pass for jumps still to come.
    r.autoJumps = 0;
    forgetCountdown();
    forgetToolTween();
    ringToFull();
    countStart(Mode::Purple);
    whaleStart();
}

}  // namespace

// The yellow tool at level 3 lasts 6000 + 3 * 1000 = 9000 ms. The green row holds zeros, as the
// sprint ends by its count of jumps.
uint32_t toolLengthMs(Mode tool) {
    const ToolRow& r = row(tool);
    return r.baseMs + r.perLevelMs * uint32_t(level(tool));
}

int sprintJumps() { return 15 + 2 * level(Mode::Green); }

void toolLanding(Mode mode) {
    switch (mode) {
        case Mode::Green: sprintLanding(); break;
        case Mode::Yellow: boltedLanding(); break;
        case Mode::Blue: freezeLanding(); break;
        case Mode::Purple: whaleLanding(); break;
        // Modes that are not tools start nothing here.
        default: break;
    }
}

void sprintNext() {
    RunState& r = run();
    // Nothing is lost by leaving: restartTool sets a new sprint clock on the resume, and autoJumps
    // still holds what is left.
    if (r.isPaused) return;
    if (r.autoJumps <= 0) {
        sprintOver();
        return;
    }
    if (game::Node* near = firstNormal([](float d) { return d < kReach; })) {
        // Only a node inside the reach is marked alive before its touch; the far one below is
        // touched as it is.
        near->isAlive = true;
        // The touch may remove the node, so afterwards it is reached only through this ref and not
        // through the raw pointer.
        const eng::Ref<game::Node> ref(near);
        const bool jumped = sendTouch(*near);
        if (game::Node* n = ref.get()) burstLater(kSprintNearSlot, *n);
        // Without a jump no landing would follow to set the next clock, so the sprint has to end
        // here.
        if (!jumped) sprintOver();
        return;
    }
    // Takes over exactly where the first test stops, at 180, so between them the two searches
    // cover every plain node above the centre.
    if (game::Node* far = firstNormal([](float d) { return d >= kReach; })) {
        const eng::Ref<game::Node> ref(far);
        const bool jumped = sendTouch(*far);
        if (game::Node* n = ref.get()) burstLater(kSprintFarSlot, *n);
        eng::log("currentNumber==" + std::to_string(run().autoJumps));
        if (!jumped) sprintOver();
        return;
    }
    sprintOver();
}

void boltedNext() {
    RunState& r = run();
    if (r.isPaused) return;
    const movieclip::Anim* ring = r.ring.get();
    // The reach follows the ring's current size: at scale 0.5 it is 90, and a missing ring counts
    // as scale 1.
    const float reach = (ring ? ring->xScale : 1) * kReach;
    if (game::Node* near = firstNormal([reach](float d) { return d < reach; })) {
        near->isAlive = true;
        const eng::Ref<game::Node> ref(near);
        sendTouch(*near);
        if (game::Node* n = ref.get()) burstLater(kBoltedNearSlot, *n);
        return;
    }
    // The search above has already ruled out nodes inside the ring, so this finds those between
    // its edge and 220. If there is none, the tap does nothing and the tool runs on, since its
    // clock does not depend on jumps.
    if (game::Node* far = firstNormal([](float d) { return d <= kBoltedFar; })) {
        const eng::Ref<game::Node> ref(far);
        sendTouch(*far);
        if (game::Node* n = ref.get()) burstLater(kBoltedFarSlot, *n);
    }
}

bool boltedTouch(eng::TouchEvent& ev) {
    RunState& r = run();
    if (r.isPaused) return false;
    // The layer lies over the pause button, which must still work.
    if (const ui::Button* pause = r.pauseButton.get(); pause && pause->isShown()) {
        // Returning false passes the touch on to what lies beneath the layer.
        if (pause->contentBounds().contains(ev.x, ev.y)) return false;
    }
    // Only the start of a touch jumps, while its later phases are still swallowed by the layer.
    if (ev.phase == eng::TouchPhase::Began) boltedNext();
    return true;
}

void boltedEnd() {
    RunState& r = run();
    showRingFrame(1);
    removeEffect();
    removeObject(r.comboLabel);
    r.comboCount = 0;
    removeObject(r.comboBadge);
    eng::timers().cancel(r.blinkTimer);
    r.blinkTimer = 0;
    removeObject(r.tapBoom);
    removeObject(r.tapHand);
    r.toolElapsed.clear();
    restartCountdown();
    // This runs when the clock completes, so its id is dropped without a cancel.
    r.toolTween = 0;
    r.activeTool.reset();
    // The count of 1 held the mode at yellow during the tool; both go back together.
    r.mode = Mode::Normal;
    r.autoJumps = 0;
    if (eng::Rect* layer = r.boltedLayer.get()) layer->clearTouchListener();
    removeObject(r.boltedLayer);
}

// Shared by the freeze and the whale, so it undoes the marks of both: the frozen flag and the
// bombs for one, the overlay for the other.
void toolEnd() {
    RunState& r = run();
    showRingFrame(1);
    r.frozen = false;
    forgetCountdown();
    forgetToolTween();
    r.toolElapsed.clear();
    showOverlay(false);
    r.activeTool.reset();
    thawBombs();
    restartCountdown();
}

// Sets the clock again after a pause with the time that is left. Each pause adds one stretch to
// toolElapsed: a bolted tool of 6000 ms that ran 2000 and then 1500 goes on for 2500. The landing
// that starts a tool must therefore empty the list.
void restartTool() {
    RunState& r = run();
    // The times are unsigned, so a pause noted before the start counts as 0 instead of wrapping to
    // a huge number.
    r.toolElapsed.push_back(r.pausedAt >= r.toolStartedAt ? r.pausedAt - r.toolStartedAt : 0);
    // The next pause then measures only the stretch that begins now.
    r.toolStartedAt = eng::nowMs();
    const uint64_t elapsed = std::accumulate(r.toolElapsed.begin(), r.toolElapsed.end(), uint64_t(0));
    // What is left of the full length, never below 0.
    auto left = [elapsed](Mode tool) {
        const uint64_t full = toolLengthMs(tool);
        return uint32_t(full > elapsed ? full - elapsed : 0);
    };
    forgetToolTween();
    if (r.activeTool) {
        switch (*r.activeTool) {
            case Mode::Yellow:
                r.toolTween = toolTweenOn(r.ring.get(), std::nullopt, left(Mode::Yellow), boltedEnd);
                break;
            case Mode::Blue: r.toolTween = toolTweenOn(r.ring.get(), 1.0f, left(Mode::Blue), toolEnd); break;
            // The sprint has no remaining time to work out, only a fixed wait before its next
            // jump.
            case Mode::Green: r.toolTween = toolTweenOn(r.plane.get(), 1.0f, kSprintResumeMs, sprintNext); break;
            // The growth goes on from the scale the ring has now and reaches 10 in the time left.
            case Mode::Purple: r.toolTween = toolTweenOn(r.ring.get(), kWhaleScale, left(Mode::Purple), toolEnd); break;
            default: break;
        }
    }
    r.toolInterrupted = false;
    r.pausedAt = 0;
}

// Clears what the tools put on the screen without ending them in the usual way: the countdown is
// not restarted, and the mode and the clock's id stay as they are.
void removeToolObjects() {
    RunState& r = run();
    removeObject(r.comboLabel);
    removeObject(r.comboBadge);
    r.comboCount = 0;
    eng::timers().cancel(r.blinkTimer);
    r.blinkTimer = 0;
    removeObject(r.tapBoom);
    removeObject(r.tapHand);
    // The listener goes first, so the layer takes no more taps while it is being removed.
    if (eng::Rect* layer = r.boltedLayer.get()) layer->clearTouchListener();
    removeObject(r.boltedLayer);
    removeEffect();
    r.activeTool.reset();
    r.toolElapsed.clear();
}

// Adds the tools' entries to those of the hazards; a tool, label or effect that is not there is
// given as null.
nlohmann::json dumpTools() {
    const RunState& r = run();
    nlohmann::json out = dumpHazards();
    out["tool"] = r.activeTool ? nlohmann::json(game::modeName(*r.activeTool)) : nlohmann::json(nullptr);
    out["autoJumps"] = r.autoJumps;
    out["frozen"] = r.frozen;
    const eng::Text* label = r.comboLabel.get();
    out["combo"] = {{"count", r.comboCount},
                    {"label", label ? nlohmann::json(label->text()) : nlohmann::json(nullptr)}};
    const eng::Sprite* effect = r.toolEffect.get();
    out["effect"] = effect ? nlohmann::json(effect->name) : nlohmann::json(nullptr);
    const eng::Image* overlay = r.whaleOverlay.get();
    out["whale"] = overlay && overlay->isVisible;
    out["boltedLayer"] = bool(r.boltedLayer);
    return out;
}

}  // namespace gameView
