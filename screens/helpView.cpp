#include "screens/helpView.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "kernel/audio_channels.h"
#include "kernel/screens.h"
#include "ui/autoscreen.h"
#include "ui/ui.h"

namespace helpView {
namespace {

constexpr int kPages = 3;
constexpr float kSwipeUnits = 40;  // a drag must go further than this to turn the page
constexpr uint32_t kSlideMs = 500;
// The wheel turns one page per notch; after a turn it waits this long, so the
// run of small steps a touchpad sends for one flick turns one page.
constexpr uint64_t kWheelPauseMs = 350;
// The three dot slots on a 640-wide frame.
constexpr std::array<float, kPages> kDotX = {243, 313, 383};

struct State {
    eng::Ref<eng::Group> group;
    std::array<eng::Ref<eng::Image>, kPages> pages;
    std::array<eng::TweenId, kPages> slides{};
    int current = 1;
    eng::Ref<eng::Image> leftHint, rightHint, currentDot;
    std::array<eng::Ref<eng::Image>, kPages - 1> otherDots;
    int finger = 0;  // the touch that swipes, 0 while none does
    float startX = 0, lastX = 0;
    float wheelSteps = 0;  // towards the next turn
    std::optional<uint64_t> wheelTurnedAt;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

// Page i rests a whole screen width from its neighbours, the current page centred.
float restX(int page, int current) { return W() * (static_cast<float>(page - current) + 0.5f); }

eng::Image& image(const char* file, float w, float h, float x, float y) {
    eng::Image& img = eng::scene().newImageRect(state().group.get(), file, w, h);
    img.x = x;
    img.y = y;
    return img;
}

void showIndicators() {
    State& s = state();
    const float w = W();
    if (auto* d = s.currentDot.get()) d->x = kDotX[size_t(s.current - 1)] / 640 * w;
    size_t other = 0;
    for (int slot = 1; slot <= kPages; ++slot) {
        if (slot == s.current) continue;
        if (auto* d = s.otherDots[other].get()) d->x = kDotX[size_t(slot - 1)] / 640 * w;
        ++other;
    }
    // The left-edge hint points on to a next page, the right-edge one back.
    if (auto* h = s.leftHint.get()) h->isVisible = s.current < kPages;
    if (auto* h = s.rightHint.get()) h->isVisible = s.current > 1;
}

void stopSlides() {
    for (eng::TweenId& t : state().slides) {
        eng::tweens().cancel(t);
        t = 0;
    }
}

// Every page slides to its place for the current page.
void slide() {
    State& s = state();
    eng::Group* g = s.group.get();
    if (!g) return;
    stopSlides();  // a slide left running would pull a page against the next drag
    for (int i = 1; i <= kPages; ++i) {
        eng::TweenSpec t;
        t.x = restX(i, s.current);
        t.timeMs = kSlideMs;
        t.easing = eng::Easing::OutExpo;
        t.owner = g->handle();
        s.slides[size_t(i - 1)] = eng::tweens().to(s.pages[size_t(i - 1)].handle(), std::move(t));
    }
}

void turnTo(int page) {
    State& s = state();
    if (page >= 1 && page <= kPages && page != s.current) {
        s.current = page;
        showIndicators();
    }
    slide();
}

bool onTouch(eng::TouchEvent& ev) {
    State& s = state();
    eng::Group* g = s.group.get();
    if (!g) return false;
    if (ev.phase == eng::TouchPhase::Began) {
        // One finger swipes at a time; another one is ignored until it lets go.
        if (s.finger != 0 && s.finger != ev.id && eng::input().isDown(s.finger)) return true;
        s.finger = ev.id;
        s.startX = s.lastX = ev.x;
        // Its end comes here even when the finger is let go over the back button.
        eng::input().setFocus(ev.id, g->handle());
        return true;
    }
    if (ev.id != s.finger) return true;
    if (ev.phase == eng::TouchPhase::Moved) {
        stopSlides();
        const float dx = ev.x - s.lastX;
        for (int i = s.current - 1; i <= s.current + 1; ++i) {
            if (i < 1 || i > kPages) continue;
            if (auto* p = s.pages[size_t(i - 1)].get()) p->x += dx;
        }
        s.lastX = ev.x;
        return true;
    }
    // Ended or cancelled: a cancelled touch is judged like an ended one.
    s.finger = 0;
    const float distance = ev.x - s.startX;
    if (distance < -kSwipeUnits)
        turnTo(s.current + 1);
    else if (distance > kSwipeUnits)
        turnTo(s.current - 1);
    else
        slide();
    return true;
}

bool onWheel(const eng::WheelEvent& ev) {
    State& s = state();
    if (!s.group) return false;
    if (s.finger != 0 && eng::input().isDown(s.finger)) return true;  // the finger drags
    const uint64_t now = eng::nowMs();
    if (s.wheelTurnedAt && now - *s.wheelTurnedAt < kWheelPauseMs) return true;
    // Down or to the right is on to the next page, as a leftward swipe.
    s.wheelSteps += std::abs(ev.dx) > std::abs(ev.dy) ? ev.dx : ev.dy;
    if (std::abs(s.wheelSteps) < 1) return true;
    const int step = s.wheelSteps > 0 ? 1 : -1;
    s.wheelSteps = 0;
    s.wheelTurnedAt = now;
    turnTo(s.current + step);
    return true;
}

void leave() {
    State& s = state();
    if (eng::Group* g = s.group.get()) {
        eng::timers().cancelOwnedBy(g->handle());
        eng::tweens().cancelOwnedBy(g->handle());
        g->removeSelf();
    }
    s = State{};
}

void back() {
    channels::click();
    if (screens::open("mainView")) leave();
}

}  // namespace

void new_() {
    reset();
    State& s = state();
    eng::Group& g = eng::scene().newGroup();
    s.group = g;
    const float w = W(), h = H();

    eng::Image& bg = as::newImage(&g, "assets/shop_bg.png", 384.0f, 568.0f);
    bg.x = w / 2;
    bg.y = h / 2;
    for (int i = 1; i <= kPages; ++i) {
        const std::string file = "assets/help_" + std::to_string(i) + ".png";
        s.pages[size_t(i - 1)] = image(file.c_str(), 320, 480, restX(i, 1), h / 2);
    }
    s.leftHint = image("assets/help_left.png", 51.0f / 640 * w, 66.0f / 960 * h, 25.0f / 640 * w, 433.0f / 960 * h);
    s.rightHint = image("assets/help_right.png", 51.0f / 640 * w, 66.0f / 960 * h, 615.0f / 640 * w, 433.0f / 960 * h);
    image("assets/shop_bottom.png", w, 223.0f / 960 * h, w / 2, 856.0f / 960 * h);

    ui::ButtonOptions o;
    o.defaultSrc = "assets/shop_back.png";
    o.overSrc = "assets/shop_back_1.png";
    o.defaultX = o.overX = 77.0f;
    o.defaultY = o.overY = 78.0f;
    o.x = 97.0f / 640 * w;
    o.y = 780.0f / 960 * h;
    o.onEvent = [](const ui::ButtonEvent& e) {
        if (e.phase == ui::ButtonPhase::Release) back();
    };
    ui::newButton(&g, std::move(o));

    const float dotW = 48.0f / 640 * w, dotH = 31.0f / 960 * h, dotY = 841.5f / 960 * h;
    s.currentDot = image("assets/help_point_1.png", dotW, dotH, 0, dotY);
    for (auto& d : s.otherDots) d = image("assets/help_point.png", dotW, dotH, 0, dotY);
    image("assets/help_help.png", 114, 69, 127.5f, 59);

    s.current = 1;
    showIndicators();
    // Anywhere on the screen but the back button starts a swipe.
    g.setTouchListener(onTouch);
    eng::input().addWheelListener(onWheel, g.handle());
    screens::setScreen("helpView");
}

void reset() { state() = State{}; }

bool atRest() { return state() == State{}; }

}  // namespace helpView
