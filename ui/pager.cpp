/*
 * Turns drags and wheel movement into page steps of 1, -1 or 0, and keeps page dots, edge hints
 * and slide tweens in line with them. A swipe runs through begin, move and end; the caller applies
 * the distances and steps returned.
 */
#include "ui/pager.h"

#include <cmath>

#include "engine/engine.h"

namespace ui {
namespace {

constexpr float kSwipeUnits = 40;  // a drag must go further than this to turn the page
constexpr uint64_t kWheelPauseMs = 350;

}  // namespace

bool Swipe::begin(const eng::TouchEvent& ev, eng::Handle owner) {
    // A second finger is refused while the first is still down; if that one has lifted without end
    // being called, the new finger takes over.
    if (finger != 0 && finger != ev.id && eng::input().isDown(finger)) return false;
    finger = ev.id;
    startX = lastX = ev.x;
    eng::input().setFocus(ev.id, owner);
    return true;
}

float Swipe::move(const eng::TouchEvent& ev) {
    const float dx = ev.x - lastX;
    lastX = ev.x;
    return dx;
}

int Swipe::end(const eng::TouchEvent& ev) {
    finger = 0;
    const float distance = ev.x - startX;
    // Dragging left means the next page; exactly 40 units either way turns nothing.
    if (distance < -kSwipeUnits) return 1;
    if (distance > kSwipeUnits) return -1;
    return 0;
}

bool Swipe::dragging() const { return finger != 0 && eng::input().isDown(finger); }

int WheelPager::turn(const eng::WheelEvent& ev) {
    const uint64_t now = eng::nowMs();
    if (turnedAt && now - *turnedAt < kWheelPauseMs) return 0;
    // Small movements add up: three of 0.4 make 1.2 and turn one page, and the leftover 0.2 is
    // dropped. Events during the pause are not counted.
    steps += std::abs(ev.dx) > std::abs(ev.dy) ? ev.dx : ev.dy;
    if (std::abs(steps) < 1) return 0;
    const int step = steps > 0 ? 1 : -1;
    steps = 0;
    turnedAt = now;
    return step;
}

void PageMarks::show(int current, std::span<const float> slotX, float frameWidth, float width) {
    const int pages = static_cast<int>(slotX.size());
    // Pages count from 1, slots from 0; positions are rescaled from frameWidth to width.
    if (auto* d = currentDot.get()) d->x = slotX[size_t(current - 1)] / frameWidth * width;
    size_t other = 0;
    for (int slot = 1; slot <= pages; ++slot) {
        if (slot == current) continue;
        if (other < otherDots.size())
            if (auto* d = otherDots[other].get()) d->x = slotX[size_t(slot - 1)] / frameWidth * width;
        ++other;
    }
    // The left-edge hint points on to a next page, the right-edge one back.
    if (auto* h = leftHint.get()) h->isVisible = current < pages;
    if (auto* h = rightHint.get()) h->isVisible = current > 1;
}

void PageSlides::stop() {
    for (eng::TweenId t : running) eng::tweens().cancel(t);
    running.clear();
}

void PageSlides::add(eng::Handle target, float x, uint32_t ms, eng::Handle owner) {
    eng::TweenSpec t;
    t.x = x;
    t.timeMs = ms;
    t.easing = eng::Easing::OutExpo;
    t.owner = owner;
    // The id is kept so that stop can cancel the slide.
    running.push_back(eng::tweens().to(target, std::move(t)));
}

}  // namespace ui
