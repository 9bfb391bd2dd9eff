/*
 * Builds two top-level groups, the moving strip and the buttons, and tears both down again. The
 * refs in one static state decide whether the overlay counts as open, and opening, closing and the
 * button releases all test them. Resume, restart and menu hand their request to gameView first and
 * close afterwards, while the sound switch stays open and swaps two buttons that share one place.
 */
#include "game/pauseView.h"

#include <functional>
#include <utility>

#include "engine/engine.h"
#include "game/gameView.h"
#include "kernel/audio_channels.h"
#include "kernel/screens.h"
#include "progress/database.h"
#include "services/iAds.h"
#include "ui/ui.h"

namespace pauseView {
namespace {

constexpr uint32_t kStripMs = 2000;
constexpr float kButtonW = 179.5f, kButtonH = 68;

// Both closing and reset put back a default-built value, and atRest compares against one.
struct State {
    eng::Ref<eng::Group> strip, buttons;
    eng::Ref<ui::Button> soundOff, soundOn;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

void image(eng::Group& g, const char* file, float h, float x, float y) {
    eng::Image& i = eng::scene().newImageRect(&g, file, W(), h);
    i.x = x;
    i.y = y;
}

// Positions come from a 640 by 960 layout: on a content height of 480, a y960 of 706 lands at 353.
// The buttons group must already be in the state, as it becomes the parent here.
ui::Button& button(const char* src, const char* over, float y960, std::function<void()> onRelease) {
    ui::ButtonOptions o;
    o.defaultSrc = src;
    o.defaultX = kButtonW;
    o.defaultY = kButtonH;
    if (over) {
        o.overSrc = over;
        o.overX = kButtonW;
        o.overY = kButtonH;
    }
    o.x = W() * 290 / 640;
    o.y = H() * y960 / 960;
    o.onEvent = [onRelease = std::move(onRelease)](const ui::ButtonEvent& e) {
        // A release that arrives once the overlay has closed is dropped.
        if (e.phase == ui::ButtonPhase::Release && isOpen()) onRelease();
    };
    return ui::newButton(state().buttons.get(), std::move(o));
}

// Two copies side by side: sliding one width left and jumping back looks endless.
void scrollStrip() {
    // Each finished slide calls this again, and a missing group ends the loop. At a width of 320
    // the copies sit at 160 and 480, so after a slide of 320 the second stands where the first
    // began.
    eng::Group* g = state().strip.get();
    if (!g) return;
    g->x = 0;
    eng::TweenSpec t;
    t.x = -W();
    t.timeMs = kStripMs;
    t.owner = g->handle();
    t.onComplete = scrollStrip;
    eng::tweens().to(g->handle(), std::move(t));
}

// The button on show is the one for the opposite action: with the sound on, only soundOff is
// visible.
void showSoundSwitch(bool on) {
    State& s = state();
    if (ui::Button* b = s.soundOff.get()) b->isVisible = on;
    if (ui::Button* b = s.soundOn.get()) b->isVisible = !on;
}

void switchSoundOff() {
    channels::click();
    channels::soundOff();  // also cuts the click just started
    gameView::removeChangeMusic();
    showSoundSwitch(false);
}

void switchSoundOn() {
    channels::click();
    channels::soundOn();
    // A game track starts at the next tick, while the run is still paused.
    gameView::addChangeMusic();
    showSoundSwitch(true);
}

void resume() {
    channels::click();
    gameView::resumeGame();
    close();
}

void restart() {
    iAds::InterstitialAds::show("click_play_again");
    channels::click();
    gameView::restart(0);
    close();
}

void menu() {
    iAds::InterstitialAds::show("click_main_menu");
    channels::click();
    gameView::gotoMenu();
    close();
}

}  // namespace

void new_() {
    if (isOpen()) return;
    State& s = state();
    const float w = W(), h = H();
    eng::Group& strip = eng::scene().newGroup();
    eng::Group& buttons = eng::scene().newGroup();
    // Stored before any button is built, because button() takes its parent from the state.
    s.strip = strip;
    s.buttons = buttons;
    for (float x : {w / 2, w * 3 / 2}) image(strip, "assets/pause_bg.png", 387, x, h * 528 / 960);
    for (float x : {w / 2, w * 3 / 2}) image(strip, "assets/pause_layer.png", 264, x, h * 488 / 960);

    s.soundOff = button("assets/pause_music.png", nullptr, 706, switchSoundOff);
    s.soundOn = button("assets/pause_music_1.png", nullptr, 706, switchSoundOn);
    showSoundSwitch(database::getSoundControl().state == "on");
    button("assets/pause_resume.png", "assets/pause_resume_1.png", 211, resume);
    button("assets/pause_restart.png", "assets/pause_restart_1.png", 376, restart);
    button("assets/pause_menu.png", "assets/pause_menu_1.png", 541, menu);

    scrollStrip();
    screens::setOverlay("pauseView");
}

void close() {
    State& s = state();
    // Read before the state is cleared below, since isOpen() is false from then on.
    const bool wasOpen = isOpen();
    for (eng::Ref<eng::Group>* group : {&s.strip, &s.buttons}) {
        if (eng::Group* g = group->get()) {
            // The strip's slide is owned by its group, so it is cancelled before the group goes.
            eng::tweens().cancelOwnedBy(g->handle());
            g->removeSelf();
        }
    }
    s = State{};
    // Another overlay's name is left alone.
    if (wasOpen && screens::currentOverlay() == "pauseView") screens::setOverlay(std::nullopt);
}

bool isOpen() { return bool(state().strip) || bool(state().buttons); }

// Only forgets the refs; unlike close(), it takes nothing off the screen.
void reset() { state() = State{}; }

bool atRest() { return state() == State{}; }

}  // namespace pauseView
