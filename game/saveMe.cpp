/*
 * Takes over when the countdown runs out and leads the run to one of two exits. The first continue
 * slot still stored as "true" brings up the offer; accepting it spends the slot and restarts at
 * the height reached. Declining, or having no such slot, leads to the game-over sequence, whose
 * timer opens the ranking. The panel, the picture and the timer live in a state of their own,
 * apart from the run's.
 */
#include "game/saveMe.h"

#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/system/log.h"
#include "game/climb.h"
#include "game/gameView.h"
#include "game/runState.h"
#include "kernel/audio_channels.h"
#include "progress/database.h"
#include "ui/ui.h"

namespace gameView {
namespace {

constexpr float kPanelY = 268.5f;  // a fixed number on every screen size
constexpr uint32_t kGameOverMs = 1800;

// The module is at rest when this equals a default-built value, so a new field must return to its
// default too.
struct EndState {
    eng::Ref<eng::Image> panel;
    eng::Ref<ui::Button> yes, no;
    std::string slot;  // the continue slot the offer would use
    eng::Ref<eng::Image> gameOverImage;
    eng::TimerId gameOverTimer = 0;
    bool operator==(const EndState&) const = default;
};
EndState& end() {
    static EndState s;
    return s;
}

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

// These buttons have no parent group and sit at fixed offsets from the panel, so removeOffer has
// to take each one off by itself.
ui::Button& panelButton(const char* src, const char* over, float x, float y, void (*onRelease)()) {
    ui::ButtonOptions o;
    o.defaultSrc = src;
    o.overSrc = over;
    o.defaultX = o.overX = 91;
    o.defaultY = o.overY = 40;
    o.x = x;
    o.y = y;
    o.onEvent = [onRelease](const ui::ButtonEvent& e) {
        if (e.phase == ui::ButtonPhase::Release) onRelease();
    };
    return ui::newButton(nullptr, std::move(o));
}

void showOffer(std::string slot) {
    EndState& e = end();
    e.slot = std::move(slot);
    eng::Image& panel = eng::scene().newImageRect(nullptr, "assets/save_me.png", 207.5f, 157);
    panel.x = W() / 2;
    panel.y = kPanelY;
    e.panel = panel;
    e.yes = panelButton("assets/save_me_yes.png", "assets/save_me_yes_1.png", panel.x - 46, panel.y + 46, saveMeYes);
    e.no = panelButton("assets/save_me_no.png", "assets/save_me_no_1.png", panel.x + 43, panel.y + 46, saveMeNo);
}

// Can run again without harm, as the refs are emptied. It leaves the slot alone, which saveMeYes
// still reads afterwards.
void removeOffer() {
    EndState& e = end();
    if (eng::Image* p = e.panel.get()) p->removeSelf();
    if (ui::Button* b = e.yes.get()) b->removeSelf();
    if (ui::Button* b = e.no.get()) b->removeSelf();
    e.panel.reset();
    e.yes.reset();
    e.no.reset();
}

void handOver(const eng::TimerEvent& ev) {
    // Only the hand-over of the run still waiting for it; a run left another way dropped it.
    if (end().gameOverTimer != ev.id) return;
    // Cleared before leaving, so the wait no longer counts as pending while the ranking opens.
    end().gameOverTimer = 0;
    gotoRanking();
}

}  // namespace

void countdownOver() {
    RunState& r = run();
    eng::log("[gameView] countdownOver");
    // The flag lets the end of a run begin only once, even if this is called again.
    if (r.over) return;
    r.over = true;
    const std::vector<database::AliveRow> slots = database::getAlive();
    ui::removeButtonEventListener(r.pauseButton.get());
    // Nothing may change the score or end the run a second time now.
    fieldStopsListening();
    // The first match in stored order wins, and the return keeps the game-over sequence for the
    // case without one.
    for (const database::AliveRow& row : slots) {
        if (row.param == "true") {
            r.offerShowing = true;
            showOffer(row.name);
            return;
        }
    }
    gameOverSequence();
}

void saveMeYes() {
    RunState& r = run();
    if (!r.offerShowing) return;
    channels::click();
    removeOffer();
    // A copy, so the name does not depend on the end state any more.
    const std::string slot = end().slot;
    database::updateAlive(slot, "false");
    r.continued = true;
    // Hands over the height reached, where the pause overlay's restart passes 0.
    restart(r.height);
    run().offerShowing = false;
    end().slot.clear();
}

void saveMeNo() {
    RunState& r = run();
    if (!r.offerShowing) return;
    channels::click();
    removeOffer();
    end().slot.clear();
    r.offerShowing = false;
    gameOverSequence();
}

void gameOverSequence() {
    RunState& r = run();
    EndState& e = end();
    if (e.gameOverTimer) return;  // one hand-over per run
    // Without a character, or with an empty picture path, the sequence goes on with sound and
    // timer alone.
    if (const game::Plane* plane = r.plane.get(); plane && !plane->path.empty()) {
        eng::Image& image = eng::scene().newImageRect(nullptr, plane->path, 384, 380.5f);
        image.x = W() / 2;
        image.y = H() / 2;
        e.gameOverImage = image;
    }
    // Only ever on the tick while the stored sound is on; taking it off is harmless otherwise.
    removeChangeMusic();
    if (eng::audio().isPlaying(channels::kGameTrack)) eng::audio().stop(channels::kGameTrack);
    channels::playIfIdle("music/end.mp3", channels::kEnd);
    // A plain timer: no pause and no run owner may hold back the results.
    e.gameOverTimer = eng::timers().start(kGameOverMs, 1, handOver);
}

void removeEndObjects() {
    EndState& e = end();
    removeOffer();
    if (eng::Image* i = e.gameOverImage.get()) i->removeSelf();
    // With the timer cancelled and the state emptied, a late hand-over would no longer match its
    // id either.
    eng::timers().cancel(e.gameOverTimer);
    e = EndState{};
}

nlohmann::json dumpEnd() {
    const EndState& e = end();
    nlohmann::json out = nlohmann::json::object();
    out["offer"] = run().offerShowing ? nlohmann::json{{"slot", e.slot}} : nlohmann::json(nullptr);
    out["gameOver"] = e.gameOverTimer != 0;
    return out;
}

// Drops the refs without removing the objects from the screen, unlike removeEndObjects; only the
// pending hand-over is really stopped.
void resetEnd() {
    eng::timers().cancel(end().gameOverTimer);
    end() = EndState{};
}

bool endAtRest() { return end() == EndState{}; }

}  // namespace gameView
