/*
 * Starts, pauses, resumes and ends a run. new_ builds the groups, ring, first nodes, plane and
 * listeners into the shared RunState, and removeAll takes them down again and keeps only the
 * height, the continued flag and the tally. restart does both in that order, while gotoMenu and
 * gotoRanking take the run down and open another screen. pauseGame and resumeGame are a pair: what
 * one stops, the other starts again, with the ring's countdown and a running tool as the special
 * cases. dumpState reports the state, and reset and atRest cover the modules the run uses.
 */
#include "game/gameView.h"

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/system/log.h"
#include "engine/system/random.h"
#include "game/climb.h"
#include "game/curve.h"
#include "game/hazards.h"
#include "game/nodeFactory.h"
#include "game/nodeField.h"
#include "game/pauseView.h"
#include "game/runState.h"
#include "game/saveMe.h"
#include "game/tools.h"
#include "kernel/audio_channels.h"
#include "kernel/screens.h"
#include "progress/database.h"
#include "services/iAds.h"

namespace gameView {
namespace {

constexpr const char* kTrack1 = "music/bg_music_1.mp3";
constexpr const char* kTrack2 = "music/bg_music_2.mp3";

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

void playTrack(const char* file) {
    eng::Mixer& m = eng::audio();
    m.play(m.load(file), channels::kGameTrack);
}

void pauseHandler() {
    const RunState& r = run();
    // No second overlay may open over a paused run, nor one over a run that has ended.
    if (r.isPaused || r.over) return;
    iAds::InterstitialAds::show("pause_screen");
    channels::click();
    pauseGame();
    pauseView::new_();
}

void systemHandler(eng::SystemEvent event) {
    RunState& r = run();
    if (event != eng::SystemEvent::Suspend) return;
    // Once the countdown has run out the run is ending: no overlay may outlive it.
    if (r.pausedBySuspend || r.isPaused || r.offerShowing || r.over) return;
    pauseGame();
    pauseView::new_();
    // Told apart from a pause by the button; resumeGame, restart and gotoMenu clear both flags
    // together.
    r.pausedBySuspend = true;
}

// Only the kinds that hear touches get their listener back; a black node never had one.
void fieldListensAgain() {
    RunState& r = run();
    for (const auto& ref : r.field.nodes()) {
        game::Node* node = ref.get();
        // A node that has passed the centre line had its listener cleared by the cull and must not
        // get it back here.
        if (node && node->type != game::Kind::Black && aboveCentre(node->my, H())) node->setTouchListener(moveHandler);
    }
    if (eng::Rect* layer = r.boltedLayer.get()) layer->isHitTestable = true;
}

// Shows the words and a hand set off from the given point. plainLanding looks for guideHand to
// tell that the guide is still up.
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

void changeMusic(const eng::FrameEvent&) {
    // Called on each tick, so a new track is picked as soon as the last one ends.
    if (eng::audio().isPlaying(channels::kGameTrack)) return;
    playTrack(eng::randomInt(1, 10) < 6 ? kTrack1 : kTrack2);
}

void frameHandler(const eng::FrameEvent&) {
    RunState& r = run();
    game::Plane* plane = r.plane.get();
    if (plane) {
        // Repeated on each frame, so objects added to its group later do not stay in front of it.
        plane->toFront();
        // It turns along its path but never leaves the centre.
        if (plane->y < H() / 2) {
            // The path stepper puts the plane on samples between the centre and the touched node
            // above it. Only the position is undone here, so the rotation it set remains visible.
            plane->x = W() / 2;
            plane->y = H() / 2;
        }
    }
    // new_ clears this reference, so each run makes its own overlay on a frame after its top group
    // exists. It starts hidden.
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

// Expects the previous run to have been taken down. The height is not touched, because a continued
// run brings its own.
void new_() {
    curve::load();
    screens::setScreen("gameView");
    RunState& r = run();
    const float w = W(), h = H();

    playTrack(eng::randomInt(1, 8) > 4 ? kTrack1 : kTrack2);
    if (eng::audio().isPlaying(channels::kMenuMusic)) eng::audio().stop(channels::kMenuMusic);
    nodeFactory::setIsBombBluing();

    // The groups come first, since the background, buttons, ring and plane below are put into
    // them.
    r.backGroup = eng::scene().newGroup();
    r.nodeGroup = eng::scene().newGroup();
    r.hudGroup = eng::scene().newGroup();
    r.topGroup = eng::scene().newGroup();

    // This only forgets handles. Taking the old objects out of the scene is the work of removeAll,
    // which has to run before.
    r.field = game::Field{};
    r.mode = game::Mode::Normal;
    r.autoJumps = 0;
    r.jumpLock = false;
    r.frozen = false;
    r.toolTween = 0;
    r.toolInterrupted = false;
    r.countdownTween = 0;
    r.over = false;
    r.countdownStarted = false;
    r.whaleOverlay.reset();
    r.boltedLayer.reset();
    r.guideWords.reset();
    r.guideHand.reset();

    // Read from the database for each run, so levels changed between runs take effect.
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
    // Positions are shares of a 640 by 960 layout: on a content width of 320 the button's x is
    // 293.
    pause.x = w * 586 / 640;
    pause.y = h * 827 / 960;
    pause.onEvent = [](const ui::ButtonEvent& e) {
        if (e.phase == ui::ButtonPhase::Release) pauseHandler();
    };
    r.pauseButton = ui::newButton(r.hudGroup.get(), std::move(pause));

    eng::Image& bar = eng::scene().newImageRect(r.hudGroup.get(), "assets/scores_buttom.png", 187, 28);
    bar.x = 93.5f;
    bar.y = h * 828 / 960;
    eng::Text& label = eng::scene().newText(r.hudGroup.get(), "", bar.x + 40, bar.y, eng::Font::Bold, 20);
    label.color = {0, 0, 0, 1};
    r.scoreLabel = label;
    // Fills the empty label at once, as a continued run starts with a height above zero.
    showScore();

    movieclip::Anim& ring = movieclip::newAnim(
        r.hudGroup.get(), {"assets/round01.png", "assets/round02.png", "assets/round03.png", "assets/round04.png"});
    ring.x = w / 2;
    ring.y = h / 2;
    movieclip::PlayOptions hold;
    // The same start and end frame holds the ring on its first picture instead of running through
    // the four.
    hold.startFrame = hold.endFrame = 1;
    ring.play(hold);
    r.ring = ring;

    // The node under the plane, from which the chain grows. Its sprite is hidden because the plane
    // stands there.
    eng::Ref<game::Node> centre = createNode(game::Kind::Normal, w / 2, h / 2);
    if (game::Node* c = centre.get())
        if (game::NodeSprite* s = c->spriteNode.get()) s->isVisible = false;

    const game::FieldList<game::Node>& nodes = r.field.nodes();
    eng::Point first{w / 2, h / 2};
    bool firstMade = false;
    // Adds nodes upwards until the newest lies above the top edge, at a negative y. It also stops
    // if the newest node is already gone, since there is then no position to go by.
    while (!nodes.empty() && nodes.back().get() && nodes.back()->y >= 0) {
        createChainNode();
        if (!firstMade && nodes.back().get()) {
            // The first node above the centre is the one the guide points at; if none is made, the
            // hand goes to the centre.
            first = {nodes.back()->x, nodes.back()->y};
            firstMade = true;
        }
    }

    if (!r.continued) guide(first.x, first.y);
    // The flag counts for one start only; the next run shows the guide again unless it is set
    // anew.
    r.continued = false;

    nodeField::createDecorations();

    r.plane = curve::getPlane();
    // getPlane gives a sprite that is in no group and not playing, so both are done here.
    if (game::Plane* plane = r.plane.get()) {
        r.topGroup->insert(*plane);
        plane->x = w / 2;
        plane->y = h / 2;
        plane->play();
    }

    addHazardListeners();
    r.frameListener = eng::ticks().add(frameHandler, runOwner());
    r.systemListener = eng::lifecycle().add(systemHandler);
    if (database::getSoundControl().state == "on") addChangeMusic();

    r.pulseTimer = eng::timers().start(
        1000, 0, [](const eng::TimerEvent&) { nodeField::pulseNodes(); }, runOwner());
}

// Timers and listeners stop first, so none of them runs on a field that is half gone; then the
// objects go, then the groups, and the state is replaced last.
void removeAll() {
    RunState& r = run();
    for (int ch = 1; ch <= eng::Mixer::kChannels; ++ch)
        if (eng::audio().isPlaying(ch)) eng::audio().stop(ch);
    eng::timers().cancel(r.pulseTimer);
    removeHazardListeners();
    // planeRunListener was added without an owner, so it has to be removed by its id.
    for (eng::ListenerId id : {r.frameListener, r.planeRunListener, r.musicListener})
        if (id) eng::ticks().remove(id);
    if (r.systemListener) eng::lifecycle().remove(r.systemListener);
    if (movieclip::Anim* ring = r.ring.get()) ring->stop();
    cancelSlotTimers();
    r.field.removeAll();
    for (eng::Ref<eng::Image>* image : {&r.guideWords, &r.guideHand}) {
        if (eng::Image* i = image->get()) i->removeSelf();
        image->reset();
    }
    removeToolObjects();
    removeEndObjects();
    for (eng::Ref<eng::Group>* group : {&r.backGroup, &r.nodeGroup, &r.hudGroup, &r.topGroup}) {
        if (eng::Group* g = group->get()) {
            // Done while the group still exists and its handle can name what it owns.
            eng::timers().cancelOwnedBy(g->handle());
            eng::tweens().cancelOwnedBy(g->handle());
            g->removeSelf();
        }
        group->reset();
    }
    // An overlay never outlives its run.
    pauseView::close();
    // Nothing of the run is left but what outlives runs: the score, whether the
    // next run continues this one, and the tally since the process started.
    RunState left;
    left.height = r.height;
    left.continued = r.continued;
    left.tally = r.tally;
    // Assigned in place, so a caller's reference from run() stays good; gotoMenu writes through
    // one after this returns.
    r = std::move(left);
    eng::log("removeAll");
}

void restart(double height) {
    RunState& r = run();
    r.isPaused = r.pausedBySuspend = false;
    // Set before removeAll, which carries it over, so that new_ shows it on the score label.
    r.height = height;
    removeAll();
    new_();
}

void gotoMenu() {
    RunState& r = run();
    r.isPaused = r.pausedBySuspend = false;
    removeAll();
    // removeAll keeps the height, so it has to be cleared separately for the next run to start
    // from zero.
    r.height = 0;
    screens::open("mainView");
}

void setHeight() { run().height = 0; }

void gotoRanking() {
    removeEndObjects();
    removeAll();
    iAds::InterstitialAds::show("game_result");
    // Can be read after removeAll because the height outlives the run's other state.
    const double score = std::ceil(run().height);
    if (!screens::open("rankingView", {"gameOver", score})) {
        eng::log("[gameView] no results screen: the score goes and the menu opens");
        // Only this fallback clears the height; when the results screen opens it is left as it is.
        run().height = 0;
        screens::open("mainView");
    }
}

void pauseGame() {
    RunState& r = run();
    if (r.isPaused) return;
    ui::removeButtonEventListener(r.pauseButton.get());
    pauseSlotTimers();
    eng::tweens().cancel(r.countdownTween);  // the ring keeps its present scale
    // The id is cleared but countdownStarted stays true, which tells resumeGame to shrink the ring
    // again.
    r.countdownTween = 0;
    // Only a tool tween that is really running counts as interrupted; after a finished one,
    // resumeGame goes on with the ring instead.
    if (r.toolTween && eng::tweens().isRunning(r.toolTween)) {
        eng::tweens().cancel(r.toolTween);
        r.toolTween = 0;
        r.toolInterrupted = true;
        // Notes when the tool stopped; resumeGame clears it once the tool has been restarted.
        r.pausedAt = eng::nowMs();
    }
    fieldStopsListening();
    r.isPaused = true;
    pasueBomb();
}

void resumeGame() {
    RunState& r = run();
    // Without a pause to undo, going on would start a second shrink beside the running countdown.
    if (!r.isPaused) return;
    ui::addButtonEventListener(r.pauseButton.get());
    resumeSlotTimers();
    r.isPaused = r.pausedBySuspend = false;
    resumeBomb();
    fieldListensAgain();
    if (r.toolInterrupted) {
        // toolInterrupted and pausedAt are still set during this call and are cleared only after
        // it.
        restartTool();
        r.toolInterrupted = false;
        r.pausedAt = 0;
    } else if (r.height > 0 && r.countdownStarted) {
        // A run that never started its countdown (a fresh or continued one) keeps the full ring.
        shrinkRing();
    }
}

// Also takes the listeners from nodes that will not get them back; fieldListensAgain chooses which
// do. The bolted layer keeps its listener and only stops being hit.
void fieldStopsListening() {
    RunState& r = run();
    for (const auto& ref : r.field.nodes())
        if (game::Node* node = ref.get()) node->clearTouchListener();
    if (eng::Rect* layer = r.boltedLayer.get()) layer->isHitTestable = false;
}

void addChangeMusic() {
    RunState& r = run();
    // A second listener would never be removed, as only one id is kept.
    if (r.musicListener && eng::ticks().has(r.musicListener)) return;
    r.musicListener = eng::ticks().add(changeMusic, runOwner());
}

void removeChangeMusic() {
    RunState& r = run();
    if (r.musicListener) eng::ticks().remove(r.musicListener);
    // The track now playing goes on to its end; only the choice of a next one stops.
    r.musicListener = 0;
}

// Changes nothing. A ring, label or tool that is not there is reported as null, while a missing
// plane leaves its key out.
nlohmann::json dumpState() {
    const RunState& r = run();
    nlohmann::json out = nlohmann::json::object();
    out["height"] = r.height;
    const movieclip::Anim* ring = r.ring.get();
    out["ring"] = ring ? nlohmann::json(ring->xScale) : nlohmann::json(nullptr);
    out["ringFrame"] = ring ? nlohmann::json(ring->currentFrame()) : nlohmann::json(nullptr);
    out["mode"] = game::modeName(r.mode);
    out["autoJumps"] = r.autoJumps;
    out["paused"] = r.isPaused;
    out["pausedBySuspend"] = r.pausedBySuspend;
    out["over"] = r.over;
    out["pauseButton"] = bool(r.pauseButton) && r.pauseButton->hasTouchListener();
    // Merged into the same object, so a key used here replaces one set above, and a key set below
    // replaces one from here.
    for (const nlohmann::json& more : {dumpEnd(), dumpTools()})
        for (const auto& [key, value] : more.items()) out[key] = value;
    out["tool"] = r.activeTool ? nlohmann::json(game::modeName(*r.activeTool)) : nlohmann::json(nullptr);
    out["jumpLock"] = r.jumpLock;
    out["frozen"] = r.frozen;
    // The id stays set after a tween has ended, so the tween itself is asked too.
    out["countdown"] = r.countdownTween && eng::tweens().isRunning(r.countdownTween);
    out["guide"] = {{"hand", bool(r.guideHand)}, {"words", bool(r.guideWords)}};
    out["score"] = r.scoreLabel ? nlohmann::json(r.scoreLabel->text()) : nlohmann::json(nullptr);
    out["nodes"] = r.field.nodes().size();
    out["nodeSprites"] = r.field.sprites().size();
    out["extras"] = r.field.extras().size();
    out["decorations"] = r.field.decorations().size();
    out["bombSpeed"] = nodeFactory::speed();  // "bombs" (each with its countdown) comes from dumpTools
    if (const game::Plane* plane = r.plane.get())
        out["plane"] = {{"rotation", plane->rotation}, {"sequence", plane->sequence()}};
    return out;
}

// Unlike removeAll it takes no objects of the run out of the scene itself; it unregisters the
// listeners and the pulse timer and drops the references. The ids have to be used before the state
// is replaced, since they are lost with it.
void reset() {
    RunState& r = run();
    if (r.frameListener) eng::ticks().remove(r.frameListener);
    if (r.musicListener) eng::ticks().remove(r.musicListener);
    if (r.planeRunListener) eng::ticks().remove(r.planeRunListener);
    if (r.systemListener) eng::lifecycle().remove(r.systemListener);
    if (r.pulseTimer) eng::timers().cancel(r.pulseTimer);
    r = RunState{};
    pauseView::reset();
    resetEnd();
    nodeField::reset();
    nodeFactory::reset();
    curve::reset();
}

bool atRest() {
    // Checks the same modules that reset clears, so one added there needs its test here as well.
    return run() == RunState{} && pauseView::atRest() && endAtRest() && nodeField::atRest() && nodeFactory::atRest() &&
           curve::atRest();
}

}  // namespace gameView
