/*
 * Drives a button with scripted touches in a headless engine and checks its looks, its hold on the
 * touch and the events it sends. The fixture puts a listening rectangle beneath the button, which
 * shows whether a touch went through, and logs each button event. One test runs a table of
 * gestures step by step; the others detach and reattach the listener, detach in the middle of a
 * press, and pass objects that are not buttons.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "ui/ui.h"

namespace {

// The buttons the cases press, all centred at (100, 100).
enum class Kind {
    TwoLooks,            // 80 x 40 normal and pressed looks: the box runs from (60, 80) to (140, 120)
    NormalLookOnly,      // the same without a pressed look
    Inactive,            // TwoLooks with isActive off
    SmallerPressedLook,  // an 80 x 80 normal look over a 60 x 60 pressed one
};

// After a touch: the look shown, and whether the button holds the touch.
enum class After {
    Pressed,     // pressed look, held
    HeldNormal,  // normal look, still held
    Idle,        // normal look, not held
};

// One touch command and the state the button must be in right after it, before the next command is
// sent.
struct Step {
    const char* touch;  // "down", "move", "up" or "cancel"
    float x, y;
    After after;
};

// A gesture starts with a new button, and its steps run in order. The phases are the whole
// expected event log, so an extra event fails as surely as a lost one.
struct Gesture {
    const char* name;
    Kind kind;
    // Left empty, it means the button was given no id, and the events must then carry none either.
    std::optional<ui::ButtonId> id;
    std::vector<Step> steps;
    std::vector<std::string> phases;
    // Set for gestures that end in a release; it is compared with the last event logged.
    std::optional<eng::Point> releasedAt;  // from the box's top-left
};

class ButtonTest : public testing::Test {
protected:
    eng::headless::Harness h;
    std::vector<ui::ButtonEvent> events;
    int beneath = 0;  // touches that reached the rectangle under the button

    // The rectangle is made before any button, so the buttons come to lie over it. Its listener
    // returns true to claim the touch, and it counts Began alone so that a tap, which goes down
    // and up, adds one.
    void SetUp() override {
        eng::Rect& under = eng::scene().newRect(nullptr, 100, 100, 300, 300);
        under.setTouchListener([this](eng::TouchEvent& ev) {
            if (ev.phase == eng::TouchPhase::Began) ++beneath;
            return true;
        });
    }

    ui::Button& make(Kind kind = Kind::TwoLooks, std::optional<ui::ButtonId> id = {}) {
        ui::ButtonOptions o;
        if (kind == Kind::SmallerPressedLook) {
            o.defaultSrc = "assets/333_06.png";
            o.defaultX = o.defaultY = 80;
            o.overSrc = "assets/333_08.png";
            o.overX = o.overY = 60;
        } else {
            o.defaultSrc = "assets/main_play.png";
            o.defaultX = 80;
            o.defaultY = 40;
            if (kind != Kind::NormalLookOnly) {
                o.overSrc = "assets/main_play_1.png";
                o.overX = 80;
                o.overY = 40;
            }
        }
        // The listener writes into this fixture's log, so a test that makes several buttons has to
        // clear the log between them.
        o.onEvent = [this](const ui::ButtonEvent& e) { events.push_back(e); };
        o.x = 100;
        o.y = 100;
        o.id = std::move(id);
        ui::Button& b = ui::newButton(nullptr, std::move(o));
        // Switched off on the finished button, so the inactive case differs from TwoLooks in this
        // flag alone.
        b.isActive = kind != Kind::Inactive;
        return b;
    }

    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(ui::phaseName(e.phase));
        return out;
    }
    // Needs a button that has a pressed look, because overImage is read without a check. The case
    // without one expects HeldNormal while held, so it doesn't come here.
    static bool pressedLook(const ui::Button& b) { return b.overImage->isVisible && !b.defaultImage->isVisible; }
    // A missing pressed look counts as hidden, which lets this serve every Kind.
    static bool restLook(const ui::Button& b) {
        return b.defaultImage->isVisible && (!b.overImage || !b.overImage->isVisible);
    }
    // Look and hold are checked together because they can part: sliding off brings the normal look
    // back while isFocus stays set.
    static bool shows(const ui::Button& b, After after) {
        switch (after) {
            case After::Pressed: return pressedLook(b) && b.isFocus;
            case After::HeldNormal: return restLook(b) && b.isFocus;
            case After::Idle: return restLook(b) && !b.isFocus;
        }
        return false;
    }
    // Builds a text command for the harness. to_string keeps the fraction, so 140.5 still lands
    // just past the edge at 140.
    void touch(const std::string& phase, float x, float y) {
        h.must(phase + " " + std::to_string(x) + " " + std::to_string(y));
    }
};

TEST_F(ButtonTest, GesturesPressAndReleaseAsTheTouchGoes) {
    using enum Kind;
    using enum After;
    const std::vector<std::string> pressOnly = {"press"}, pressRelease = {"press", "release"};
    // A release point is the touch minus the box's top-left corner: for the 80 by 40 box that
    // corner is (60, 80), so letting go at (110, 105) gives (50, 25). The edges themselves belong
    // to the box, so 140 releases and 140.5 doesn't. The 80 by 80 look starts at (60, 60), so
    // (135, 100) gives (75, 40), although the 60 wide pressed look ends at x = 130.
    const Gesture gestures[] = {
        {"release inside",
         TwoLooks,
         {},
         {{"down", 100, 100, Pressed}, {"up", 100, 100, Idle}},
         pressRelease,
         {{40, 20}}},
        {"release on the right edge",
         TwoLooks,
         {},
         {{"down", 100, 100, Pressed}, {"up", 140, 100, Idle}},
         pressRelease,
         {{80, 20}}},
        {"release on the bottom edge",
         TwoLooks,
         {},
         {{"down", 100, 100, Pressed}, {"up", 100, 120, Idle}},
         pressRelease,
         {{40, 40}}},
        {"release on the top-left corner",
         TwoLooks,
         {},
         {{"down", 100, 100, Pressed}, {"up", 60, 80, Idle}},
         pressRelease,
         {{0, 0}}},
        {"release just past the right edge",
         TwoLooks,
         {},
         {{"down", 100, 100, Pressed}, {"up", 140.5f, 100, Idle}},
         pressOnly,
         {}},
        {"release just past the bottom edge",
         TwoLooks,
         {},
         {{"down", 100, 100, Pressed}, {"up", 100, 120.5f, Idle}},
         pressOnly,
         {}},
        {"slide off and end outside",
         TwoLooks,
         {},
         {{"down", 100, 100, Pressed}, {"move", 200, 200, HeldNormal}, {"up", 200, 200, Idle}},
         pressOnly,
         {}},
        {"slide off and back on",
         TwoLooks,
         {},
         {{"down", 100, 100, Pressed},
          {"move", 200, 200, HeldNormal},
          {"move", 110, 105, Pressed},
          {"up", 110, 105, Idle}},
         pressRelease,
         {{50, 25}}},
        {"a cancelled touch", TwoLooks, {}, {{"down", 100, 100, Pressed}, {"cancel", 100, 100, Idle}}, pressOnly, {}},
        {"both phases carry the id",
         TwoLooks,
         7,
         {{"down", 100, 100, Pressed}, {"up", 100, 100, Idle}},
         pressRelease,
         {{40, 20}}},
        {"without a pressed look the look never changes",
         NormalLookOnly,
         {},
         {{"down", 100, 100, HeldNormal}, {"up", 100, 100, Idle}},
         pressRelease,
         {{40, 20}}},
        {"an inactive button swallows touches silently",
         Inactive,
         {},
         {{"down", 100, 100, Idle}, {"up", 100, 100, Idle}},
         {},
         {}},
        // On the normal look, off the smaller pressed one that shows meanwhile.
        {"the box of a larger normal look",
         SmallerPressedLook,
         {},
         {{"down", 135, 100, Pressed}, {"up", 135, 100, Idle}},
         pressRelease,
         {{75, 40}}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        // All gestures share one fixture, so the log and the counter start over for each.
        events.clear();
        beneath = 0;
        ui::Button& b = make(g.kind, g.id);
        EXPECT_EQ(bool(b.overImage), g.kind != Kind::NormalLookOnly);
        for (const Step& s : g.steps) {
            touch(s.touch, s.x, s.y);
            EXPECT_TRUE(shows(b, s.after)) << "after " << s.touch << " " << s.x << "," << s.y;
        }
        EXPECT_EQ(phases(), g.phases);
        // Applies to press and release alike; comparing the optionals also checks that an absent
        // id stays absent.
        for (const auto& e : events) {
            EXPECT_EQ(e.id, g.id);
            EXPECT_EQ(e.target, b.handle());
        }
        // An empty log has no last event to read, and the phase comparison above has already
        // failed in that case.
        if (g.releasedAt && !events.empty()) {
            EXPECT_FLOAT_EQ(events.back().x, g.releasedAt->x);
            EXPECT_FLOAT_EQ(events.back().y, g.releasedAt->y);
        }
        EXPECT_EQ(beneath, 0);  // a touch on a button, captured or not, never reaches what lies beneath
        // Each button sits at the same spot, so this one must go before the next is made, or two
        // would compete for the touch.
        b.removeSelf();
    }
}

// The first tap passes through the detached button and raises the counter to 1. After attaching,
// the second tap gives a press and a release and the counter stays at 1.
TEST_F(ButtonTest, DetachedTouchesReachWhatLiesBeneathUntilAttachedAgain) {
    ui::Button& b = make();
    ui::removeButtonEventListener(&b);
    h.tap(100, 100);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(beneath, 1);
    ui::addButtonEventListener(&b);
    h.tap(100, 100);
    EXPECT_EQ(phases(), (std::vector<std::string>{"press", "release"}));
    EXPECT_EQ(beneath, 1);
}

TEST_F(ButtonTest, DetachingAHeldButtonRestoresItAndReleasesEveryCapture) {
    ui::Button& b = make();
    eng::Rect& other = eng::scene().newRect(nullptr, 250, 400, 20, 20);
    other.setTouchListener([](eng::TouchEvent&) { return true; });
    touch("down", 100, 100);
    // A second touch is captured by hand for an unrelated object, which shows that detaching drops
    // that capture as well as the button's own on touch 1.
    eng::input().setFocus(2, other.handle());
    ui::removeButtonEventListener(&b);
    EXPECT_TRUE(restLook(b));
    EXPECT_FALSE(b.isFocus);
    EXPECT_FALSE(eng::input().focusOf(1));
    EXPECT_FALSE(eng::input().focusOf(2));
    // The finger lifts after the detach, and the log must still hold just the press.
    touch("up", 100, 100);
    EXPECT_EQ(phases(), std::vector<std::string>{"press"});
}

// An object that isn't a button keeps the touch listener it already had, and null is accepted
// without effect.
TEST_F(ButtonTest, TheListenerOperationsIgnoreOtherObjects) {
    eng::Rect& r = eng::scene().newRect(nullptr, 10, 10, 5, 5);
    r.setTouchListener([](eng::TouchEvent&) { return true; });
    ui::removeButtonEventListener(&r);
    ui::removeButtonEventListener(nullptr);
    EXPECT_TRUE(r.hasTouchListener());
}

}  // namespace
