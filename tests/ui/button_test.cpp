#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "ui/ui.h"

namespace {

// An 80 x 40 button centred at (100, 100): its box runs from (60, 80) to (140, 120).
class ButtonTest : public testing::Test {
protected:
    eng::headless::Harness h;
    std::vector<ui::ButtonEvent> events;
    int beneath = 0;  // touches that reached the rectangle under the button

    void SetUp() override {
        eng::Rect& under = eng::scene().newRect(nullptr, 100, 100, 300, 300);
        under.setTouchListener([this](eng::TouchEvent& ev) {
            if (ev.phase == eng::TouchPhase::Began) ++beneath;
            return true;
        });
    }

    ui::Button& make(bool withOver = true, std::optional<ui::ButtonId> id = {}) {
        ui::ButtonOptions o;
        o.defaultSrc = "assets/main_play.png";
        o.defaultX = 80;
        o.defaultY = 40;
        if (withOver) {
            o.overSrc = "assets/main_play_1.png";
            o.overX = 80;
            o.overY = 40;
        }
        o.onEvent = [this](const ui::ButtonEvent& e) { events.push_back(e); };
        o.x = 100;
        o.y = 100;
        o.id = std::move(id);
        return ui::newButton(nullptr, std::move(o));
    }

    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.phase);
        return out;
    }
    static bool pressedLook(const ui::Button& b) {
        return b.overImage->isVisible && !b.defaultImage->isVisible;
    }
    static bool restLook(const ui::Button& b) {
        return b.defaultImage->isVisible && (!b.overImage || !b.overImage->isVisible);
    }
    void touch(const std::string& phase, float x, float y) {
        h.must(phase + " " + std::to_string(x) + " " + std::to_string(y));
    }
};

TEST_F(ButtonTest, ReleaseInsideReportsFromTheBoxTopLeft) {
    ui::Button& b = make();
    touch("down", 100, 100);
    EXPECT_TRUE(pressedLook(b));
    EXPECT_TRUE(b.isFocus);
    touch("up", 100, 100);
    ASSERT_EQ(phases(), (std::vector<std::string>{"press", "release"}));
    EXPECT_FLOAT_EQ(events[1].x, 40);
    EXPECT_FLOAT_EQ(events[1].y, 20);
    EXPECT_FALSE(events[1].id.has_value());
    EXPECT_EQ(events[1].target, b.handle());
    EXPECT_TRUE(restLook(b));
    EXPECT_FALSE(b.isFocus);
    EXPECT_EQ(beneath, 0);
}

TEST_F(ButtonTest, SlidingOffAndEndingOutsideGivesNoRelease) {
    ui::Button& b = make();
    touch("down", 100, 100);
    touch("move", 200, 200);
    EXPECT_TRUE(restLook(b));
    touch("up", 200, 200);
    EXPECT_EQ(phases(), std::vector<std::string>{"press"});
    EXPECT_TRUE(restLook(b));
    EXPECT_EQ(beneath, 0);  // the captured touch never reached what lies beneath
}

TEST_F(ButtonTest, SlidingBackOnShowsThePressedLookAndReleases) {
    ui::Button& b = make();
    touch("down", 100, 100);
    touch("move", 200, 200);
    touch("move", 110, 105);
    EXPECT_TRUE(pressedLook(b));
    touch("up", 110, 105);
    EXPECT_EQ(phases(), (std::vector<std::string>{"press", "release"}));
}

TEST_F(ButtonTest, ACancelledTouchNeverReleases) {
    ui::Button& b = make();
    touch("down", 100, 100);
    touch("cancel", 100, 100);
    EXPECT_EQ(phases(), std::vector<std::string>{"press"});
    EXPECT_TRUE(restLook(b));
    EXPECT_FALSE(b.isFocus);
}

TEST_F(ButtonTest, EdgesOfTheBoxCountAsInside) {
    struct End {
        float x, y;
        bool releases;
    };
    for (End e : {End{140, 100, true}, End{100, 120, true}, End{60, 80, true}, End{140.5f, 100, false},
                  End{100, 120.5f, false}}) {
        events.clear();
        make();
        touch("down", 100, 100);
        touch("up", e.x, e.y);
        EXPECT_EQ(events.size(), e.releases ? 2u : 1u) << e.x << "," << e.y;
    }
}

TEST_F(ButtonTest, ASmallerPressedLookKeepsTheBoxOfTheNormalOne) {
    ui::ButtonOptions o;
    o.defaultSrc = "assets/333_06.png";
    o.defaultX = o.defaultY = 80;
    o.overSrc = "assets/333_08.png";
    o.overX = o.overY = 60;
    o.onEvent = [this](const ui::ButtonEvent& e) { events.push_back(e); };
    o.x = o.y = 100;
    ui::newButton(nullptr, std::move(o));
    touch("down", 135, 100);  // on the 80-unit normal image, off the 60-unit pressed one
    touch("up", 135, 100);
    ASSERT_EQ(phases(), (std::vector<std::string>{"press", "release"}));
    EXPECT_FLOAT_EQ(events[1].x, 75);
    EXPECT_FLOAT_EQ(events[1].y, 40);
}

TEST_F(ButtonTest, WithoutOverImageTheLookNeverChanges) {
    ui::Button& b = make(false);
    EXPECT_FALSE(b.overImage);
    touch("down", 100, 100);
    EXPECT_TRUE(b.defaultImage->isVisible);
    touch("up", 100, 100);
    EXPECT_EQ(phases(), (std::vector<std::string>{"press", "release"}));
    EXPECT_TRUE(b.defaultImage->isVisible);
}

TEST_F(ButtonTest, ReportsTheIdItWasGiven) {
    make(true, ui::ButtonId{7});
    h.tap(100, 100);
    ASSERT_EQ(events.size(), 2u);
    for (const auto& e : events) EXPECT_EQ(e.id, std::optional<ui::ButtonId>(7));
}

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
    eng::input().setFocus(2, other.handle());
    ui::removeButtonEventListener(&b);
    EXPECT_TRUE(restLook(b));
    EXPECT_FALSE(b.isFocus);
    EXPECT_FALSE(eng::input().focusOf(1));
    EXPECT_FALSE(eng::input().focusOf(2));
    touch("up", 100, 100);
    EXPECT_EQ(phases(), std::vector<std::string>{"press"});
}

TEST_F(ButtonTest, AnInactiveButtonSwallowsTouchesSilently) {
    ui::Button& b = make();
    b.isActive = false;
    h.tap(100, 100);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(restLook(b));
    EXPECT_EQ(beneath, 0);
}

TEST_F(ButtonTest, TheListenerOperationsIgnoreOtherObjects) {
    eng::Rect& r = eng::scene().newRect(nullptr, 10, 10, 5, 5);
    r.setTouchListener([](eng::TouchEvent&) { return true; });
    ui::removeButtonEventListener(&r);
    ui::removeButtonEventListener(nullptr);
    EXPECT_TRUE(r.hasTouchListener());
}

}  // namespace
