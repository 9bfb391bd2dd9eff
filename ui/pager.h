#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/display/display_object.h"
#include "engine/display/scene.h"
#include "engine/input/touch_router.h"

// Sideways paging shared by the paged screens: the swipe, the wheel, the page
// dots and hints, and the slides that bring pages to rest.
namespace ui {

// One finger at a time drags the pages sideways; how far it went when it lets
// go decides whether the page turns.
struct Swipe {
    int finger = 0;  // the touch that swipes, 0 while none does
    float startX = 0, lastX = 0;

    // A touch began: true when it now drives the swipe. Another finger is
    // ignored until the one that swipes lets go. The owner gets the touch's
    // end even when it is let go over a button.
    bool begin(const eng::TouchEvent& ev, eng::Handle owner);
    bool drives(const eng::TouchEvent& ev) const { return ev.id == finger; }
    // How far the finger moved since the last move.
    float move(const eng::TouchEvent& ev);
    // The finger let go (or was cancelled, judged alike): +1 on to the next
    // page, -1 back to the previous one, 0 to settle where it was.
    int end(const eng::TouchEvent& ev);
    // True while the finger that swipes is down.
    bool dragging() const;

    bool operator==(const Swipe&) const = default;
};

// The wheel turns one page per notch; after a turn it waits a moment, so the
// run of small steps a touchpad sends for one flick turns one page.
struct WheelPager {
    float steps = 0;  // towards the next turn
    std::optional<uint64_t> turnedAt;

    // +1 (down or to the right, as a leftward swipe), -1, or 0 for no turn yet.
    int turn(const eng::WheelEvent& ev);

    bool operator==(const WheelPager&) const = default;
};

// The page dots and the edge hints that show which page is up.
struct PageMarks {
    eng::Ref<eng::Image> leftHint, rightHint, currentDot;
    std::vector<eng::Ref<eng::Image>> otherDots;  // one fewer than there are pages

    // Page `current` (from 1) of slotX.size(): its dot goes to its slot, the
    // others fill the remaining slots in order. Slots are laid out on a frame
    // `frameWidth` wide and stretched to `width`.
    void show(int current, std::span<const float> slotX, float frameWidth, float width);

    bool operator==(const PageMarks&) const = default;
};

// The slides that bring pages to rest; a new drag or slide stops the old ones,
// which would otherwise pull a page against it.
struct PageSlides {
    std::vector<eng::TweenId> running;

    void stop();
    // target eases out to x in ms, owned by owner.
    void add(eng::Handle target, float x, uint32_t ms, eng::Handle owner);

    bool operator==(const PageSlides&) const = default;
};

}  // namespace ui
