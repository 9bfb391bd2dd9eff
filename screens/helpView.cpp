/*
 * Shows three pictures side by side and lets a swipe or the wheel page through them. new_ builds
 * the scene into one shared state, which the touch and wheel handlers then read and change. A drag
 * moves the pictures directly; when it ends, or the wheel turns, turnTo picks the page and slide
 * brings every picture to its resting place. The back button opens the main menu, then tears this
 * screen down.
 */
#include "screens/helpView.h"

#include <array>
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "kernel/audio_channels.h"
#include "kernel/screens.h"
#include "ui/autoscreen.h"
#include "ui/pager.h"
#include "ui/teardown.h"
#include "ui/ui.h"

namespace helpView {
namespace {

constexpr int kPages = 3;
constexpr uint32_t kSlideMs = 500;
// The three dot slots on a 640-wide frame.
constexpr std::array<float, kPages> kDotX = {243, 313, 383};

struct State {
    eng::Ref<eng::Group> group;
    std::array<eng::Ref<eng::Image>, kPages> pages;
    ui::PageSlides slides;
    // Counts from 1, like the picture file names, so page i sits at pages[i - 1].
    int current = 1;
    ui::PageMarks marks;
    ui::Swipe swipe;
    ui::WheelPager wheel;
    // atRest compares the whole state with a fresh one, so a new field takes part in that test
    // too.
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

// Needs state().group set first, since the new image goes into that group.
eng::Image& image(const char* file, float w, float h, float x, float y) {
    eng::Image& img = eng::scene().newImageRect(state().group.get(), file, w, h);
    img.x = x;
    img.y = y;
    return img;
}

void showIndicators() {
    State& s = state();
    s.marks.show(s.current, kDotX, 640, W());
}

void stopSlides() { state().slides.stop(); }

// Every page slides to its place for the current page.
void slide() {
    State& s = state();
    eng::Group* g = s.group.get();
    if (!g) return;
    stopSlides();  // a slide left running would pull a page against the next drag
    for (int i = 1; i <= kPages; ++i)
        s.slides.add(s.pages[size_t(i - 1)].handle(), restX(i, s.current), kSlideMs, g->handle());
}

// A page outside 1 to 3 changes nothing but still slides: swiping back from page 1 asks for page
// 0, and the dragged pictures return to their places.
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
        s.swipe.begin(ev, g->handle());
        return true;
    }
    if (!s.swipe.drives(ev)) return true;
    if (ev.phase == eng::TouchPhase::Moved) {
        // A drag may begin while the last slide still runs; the pictures then follow the finger
        // from wherever they had got to.
        stopSlides();
        const float dx = s.swipe.move(ev);
        // Only the current page and its neighbours follow the finger. On page 1 that is pages 1
        // and 2, as 0 is skipped; page 3 waits for the next slide.
        for (int i = s.current - 1; i <= s.current + 1; ++i) {
            if (i < 1 || i > kPages) continue;
            if (auto* p = s.pages[size_t(i - 1)].get()) p->x += dx;
        }
        return true;
    }
    // Ended or cancelled: a cancelled touch is judged like an ended one.
    const int turn = s.swipe.end(ev);
    if (turn != 0)
        turnTo(s.current + turn);
    else
        slide();
    return true;
}

bool onWheel(const eng::WheelEvent& ev) {
    State& s = state();
    if (!s.group) return false;
    // The wheel is swallowed during a drag, so the page cannot change under the finger.
    if (s.swipe.dragging()) return true;
    if (const int turn = s.wheel.turn(ev)) turnTo(s.current + turn);
    return true;
}

void leave() {
    // The group must come down before the state is cleared, because the state holds the reference
    // to it.
    ui::tearDown(state().group.get());
    state() = State{};
}

void back() {
    channels::click();
    // If the menu does not open, this screen stays up and usable.
    if (screens::open("mainView")) leave();
}

}  // namespace

void new_() {
    // Clears the references only; otherDots is appended to below and must start empty.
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
        // With page 1 current, the pictures start at 0.5, 1.5 and 2.5 screen widths.
        s.pages[size_t(i - 1)] = image(file.c_str(), 320, 480, restX(i, 1), h / 2);
    }
    s.marks.leftHint =
        image("assets/help_left.png", 51.0f / 640 * w, 66.0f / 960 * h, 25.0f / 640 * w, 433.0f / 960 * h);
    s.marks.rightHint =
        image("assets/help_right.png", 51.0f / 640 * w, 66.0f / 960 * h, 615.0f / 640 * w, 433.0f / 960 * h);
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
    // The dots are made at x 0; showIndicators below passes on their slots.
    s.marks.currentDot = image("assets/help_point_1.png", dotW, dotH, 0, dotY);
    for (int i = 1; i < kPages; ++i) s.marks.otherDots.push_back(image("assets/help_point.png", dotW, dotH, 0, dotY));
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
