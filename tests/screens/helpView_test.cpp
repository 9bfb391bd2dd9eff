/*
 * Plays the help screen through a headless harness: text commands press, move and release fingers,
 * turn the wheel or press keys, and the scene is then queried for image positions. Before each
 * test the fixture starts the app and walks from the menu to the help screen. Most tests make a
 * gesture, wait for the pages to finish sliding and compare pages, dots and hints with what
 * belongs to the expected page. Tests that look at a slide under way use short waits instead, so
 * their order of waits and moves matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"

namespace {

// Dot centres for pages 1 to 3 on a layout 640 units wide. They are divided by 640 and multiplied
// by W() before being compared with the screen.
constexpr float kDotX[] = {243, 313, 383};

class HelpView : public testing::Test {
protected:
    eng::headless::Harness h{app::automationHooks()};

    float W() { return eng::display().contentWidth(); }
    float H() { return eng::display().contentHeight(); }
    std::string at(float x, float y) { return std::to_string(x) + " " + std::to_string(y); }

    // From the menu's fan, as a player gets there.
    void openHelp() {
        h.must("tap-image assets/main_setting.png");
        // The help button can be tapped only once the fan has opened.
        h.wait(400);
        h.must("tap-image assets/main_help.png");
        // A failure here during SetUp keeps the test body from running. When a test calls openHelp
        // itself, it only leaves this helper and the test goes on.
        ASSERT_EQ(h.state()["screen"], "helpView");
    }
    void SetUp() override {
        h.start();
        openHelp();
    }

    // The lookup result is used without a check, so the page image must be in the scene. All three
    // are there while the help screen is open, even those off to the side.
    float pageX(int page) { return (*h.findImage("assets/help_" + std::to_string(page) + ".png"))["x"]; }
    bool shown(const std::string& file) { return h.findImage(file).has_value(); }
    // A drag from (x0, y) by dx in two moves, ended by `end` ("up" or "cancel").
    void drag(float x0, float y, float dx, const std::string& end = "up") {
        // With x0 = 200 and dx = -100 the finger goes down at 200, moves to 150 and 100, and is
        // released at 100.
        h.must("down " + at(x0, y));
        h.must("move " + at(x0 + dx / 2, y));
        h.must("move " + at(x0 + dx, y));
        h.must(end + " " + at(x0 + dx, y));
    }
    // Negative dx leads to the next page, positive to the one before. The wait lets the slide end,
    // so positions can be checked at once.
    void swipe(float dx) {
        drag(W() / 2, H() / 2, dx);
        h.wait(600);
    }

    // Pages at rest for page c, and the dots and hints that go with it.
    void expectOnPage(int c) {
        // Pages rest one screen width apart with page c in the middle. For c = 2 they sit at -0.5,
        // 0.5 and 1.5 widths.
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(pageX(i), W() * (i - c + 0.5f), 0.5f) << "page " << i;
        EXPECT_FLOAT_EQ((*h.findImage("assets/help_point_1.png"))["x"], kDotX[c - 1] / 640 * W());
        std::vector<float> others;
        for (const auto& d : h.findAllImages("assets/help_point.png")) others.push_back(d["x"]);
        std::vector<float> expected;
        // The unlit dots fill the two other slots from left to right, so for page 2 they are at
        // slots 1 and 3.
        for (int slot = 1; slot <= 3; ++slot)
            if (slot != c) expected.push_back(kDotX[slot - 1] / 640 * W());
        EXPECT_EQ(others, expected);
        // Each hint shows only when there is a page to go to: the left one on pages 1 and 2, the
        // right one on pages 2 and 3.
        EXPECT_EQ(shown("assets/help_left.png"), c < 3);
        EXPECT_EQ(shown("assets/help_right.png"), c > 1);
    }
};

TEST_F(HelpView, OpensOnPageOneWithEverythingInPlace) {
    const float w = W(), hh = H();
    struct Place {
        const char* file;
        float x, y, w, h;
    };
    // Values given as fractions of 640 and 960 stretch with the content size. The pages, the back
    // button's size and the title use fixed units, so they must not be scaled.
    for (Place p :
         {Place{"assets/shop_bg.png", w / 2, hh / 2, w, hh}, Place{"assets/help_1.png", w / 2, hh / 2, 320, 480},
          Place{"assets/help_2.png", w * 1.5f, hh / 2, 320, 480},
          Place{"assets/help_3.png", w * 2.5f, hh / 2, 320, 480},
          Place{"assets/help_left.png", 25 / 640.f * w, 433 / 960.f * hh, 51 / 640.f * w, 66 / 960.f * hh},
          Place{"assets/shop_bottom.png", w / 2, 856 / 960.f * hh, w, 223 / 960.f * hh},
          Place{"assets/shop_back.png", 97 / 640.f * w, 780 / 960.f * hh, 77, 78},
          Place{"assets/help_point_1.png", 243 / 640.f * w, 841.5f / 960 * hh, 48 / 640.f * w, 31 / 960.f * hh},
          Place{"assets/help_help.png", 127.5f, 59, 114, 69}}) {
        auto o = h.findImage(p.file);
        ASSERT_TRUE(o) << p.file;
        EXPECT_NEAR((*o)["x"].get<float>(), p.x, 1e-3) << p.file;
        EXPECT_NEAR((*o)["y"].get<float>(), p.y, 1e-3) << p.file;
        EXPECT_NEAR((*o)["w"].get<float>(), p.w, 1e-3) << p.file;
        EXPECT_NEAR((*o)["h"].get<float>(), p.h, 1e-3) << p.file;
    }
    expectOnPage(1);
    std::vector<std::string> order;
    // Positions alone would not show an image inserted out of turn, so the order in the scene is
    // compared too.
    for (const auto& o : h.scene())
        if (o["kind"] == "image") order.push_back(o["file"]);
    EXPECT_EQ(order,
              (std::vector<std::string>{"assets/shop_bg.png", "assets/help_1.png", "assets/help_2.png",
                                        "assets/help_3.png", "assets/help_left.png", "assets/shop_bottom.png",
                                        "assets/shop_back.png", "assets/help_point_1.png", "assets/help_point.png",
                                        "assets/help_point.png", "assets/help_help.png"}));
}

TEST_F(HelpView, ADragTurnsOnePageOnlyWhenItGoesPastFortyUnits) {
    struct Case {
        int from;
        float dx;
        const char* end;
        int to;
    };
    // The limit is exclusive: 40 units spring back and 41 turn the page. Length beyond that adds
    // nothing, as 300 still turns one page, the first and last pages have no further neighbour,
    // and a cancelled touch is judged like a release.
    const Case cases[] = {
        {1, -40, "up", 1},  {1, -41, "up", 2}, {2, 40, "up", 2}, {2, 41, "up", 1},
        {2, -41, "up", 3},  {3, -41, "up", 3}, {1, 41, "up", 1}, {1, -41, "cancel", 2},
        {1, -300, "up", 2}, {3, 300, "up", 2}, {2, 0, "up", 2},  {1, -1, "up", 1},
    };
    for (const Case& c : cases) {
        // The screen opens on page 1, so reaching page 3 takes two swipes.
        for (int p = 1; p < c.from; ++p) swipe(-100);
        drag(W() / 2 + 100, H() / 2, c.dx, c.end);
        h.wait(600);
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.dx) + " " + c.end);
        expectOnPage(c.to);
        h.must("tap-image assets/shop_back.png");  // and in again: it opens on page 1
        ASSERT_EQ(h.state()["screen"], "mainView");
        openHelp();
        expectOnPage(1);
    }
}

TEST_F(HelpView, ADragMovesTheCurrentPageAndItsNeighboursOnly) {
    h.must("down " + at(200, 200));
    // Moves the finger 30 units left, and pages 1 and 2 follow by the same 30. As this is below
    // the limit, letting go brings page 1 back.
    h.must("move " + at(170, 200));
    EXPECT_FLOAT_EQ(pageX(1), W() / 2 - 30);
    EXPECT_FLOAT_EQ(pageX(2), W() * 1.5f - 30);
    EXPECT_FLOAT_EQ(pageX(3), W() * 2.5f);  // joins its place when the pages slide
    h.must("up " + at(170, 200));
    h.wait(600);
    expectOnPage(1);
}

TEST_F(HelpView, ADragWhileThePagesSlideStopsThemUnderTheFinger) {
    drag(200, 200, -100);
    h.wait(50);
    h.tap(200, 200);  // slides again from where the pages are
    h.wait(50);
    h.must("down " + at(200, 200));
    h.must("move " + at(200, 200));  // the first move stops the slide
    // Page 2 comes in from the right, so while it is still on its way its x is greater than half
    // the width.
    const float mid = pageX(2);
    ASSERT_GT(mid, W() / 2 + 1);  // stopped short of its place
    h.must("move " + at(210, 200));
    EXPECT_FLOAT_EQ(pageX(2), mid + 10);
    h.wait(600);
    EXPECT_FLOAT_EQ(pageX(2), mid + 10);  // held: nothing pulls it
    // The finger ends 10 units from where it went down, too little for a turn, so page 2 slides on
    // to its place.
    h.must("up " + at(210, 200));
    h.wait(600);
    expectOnPage(2);
}

TEST_F(HelpView, TapsWhileThePagesSlideSettleOnTheSamePage) {
    drag(200, 200, -100);
    // The taps come faster than a slide ends, so each one interrupts it. None may count as another
    // turn or leave the pages halfway.
    for (int i = 0; i < 5; ++i) {
        h.wait(40);
        h.tap(160, 200);
    }
    h.wait(600);
    expectOnPage(2);
}

TEST_F(HelpView, TheBackButtonReturnsToTheMenuWithAClick) {
    swipe(-100);
    // Reading the audio events also clears them, so that the first event in the later dump is the
    // one from the tap.
    h.must("dump audio");
    h.must("tap-image assets/shop_back.png");
    EXPECT_EQ(h.state()["screen"], "mainView");
    EXPECT_FALSE(shown("assets/help_1.png"));
    EXPECT_FALSE(shown("assets/shop_bg.png"));
    auto events = h.must("dump audio")["events"];
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0]["channel"], 32);
    EXPECT_EQ(events[0]["file"], "music/buttton_others.mp3");
}

// The press belongs to the button, and a release 150 units away from it is no tap, so the help
// screen stays open.
TEST_F(HelpView, ASwipeStartedOnTheBackButtonMovesNoPage) {
    auto back = *h.findImage("assets/shop_back.png");
    drag(back["x"], back["y"], 150);
    h.wait(600);
    EXPECT_EQ(h.state()["screen"], "helpView");
    expectOnPage(1);
}

TEST_F(HelpView, ASwipeLetGoOverTheBackButtonTurnsThePageAndStaysHere) {
    auto back = *h.findImage("assets/shop_back.png");
    const float x = back["x"], y = back["y"];
    // The press lands beside the button, so the release over it is no tap, and the move of -150
    // counts as a swipe.
    h.must("down " + at(x + 150, y - 100));
    h.must("move " + at(x, y));
    h.must("up " + at(x, y));
    h.wait(600);
    EXPECT_EQ(h.state()["screen"], "helpView");
    expectOnPage(2);
}

TEST_F(HelpView, ASecondFingerNeitherSwipesNorDisturbsTheFirst) {
    h.must("down " + at(200, 200));
    h.must("down " + at(250, 300) + " 2");
    // This finger covers 200 units, enough for a turn if it counted. The first finger's 60 units
    // alone then turn the page.
    h.must("move " + at(50, 300) + " 2");
    h.must("up " + at(50, 300) + " 2");
    EXPECT_FLOAT_EQ(pageX(1), W() / 2);
    h.must("move " + at(140, 200));
    h.must("up " + at(140, 200));
    h.wait(600);
    expectOnPage(2);
}

TEST_F(HelpView, TheBackKeyMidSwipeAsksToExitAndThePageStillSettles) {
    // The move of -50 is past the limit, so the cancelled touch turns to page 2. The later release
    // must not turn a second page.
    h.must("down " + at(200, 200));
    h.must("move " + at(150, 200));
    h.must("key back");
    auto alerts = h.must("dump alerts")["alerts"];
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Attention!");
    h.must("up " + at(150, 200));  // the open alert cancels the finger, judged like a release
    h.must("alert 1");
    h.wait(600);
    EXPECT_EQ(h.state()["screen"], "helpView");
    expectOnPage(2);
}

TEST_F(HelpView, TheWheelTurnsOnePagePerNotchLikeASwipe) {
    h.must("wheel 0 1");
    h.wait(100);
    h.must("wheel 0 1");  // within the pause after a turn
    h.wait(600);
    expectOnPage(2);
    // The rows run in sequence, each starting from the page the one before left. The last three
    // add up as 0.4, 0.8 and 1.2, and only the third turns the page, so the sum has to outlast the
    // waits between them.
    struct Turn {
        const char* wheel;  // "DX DY"
        int page;
    };
    for (Turn t : {Turn{"0 1", 3}, Turn{"0 3", 3},                           // the last page stays
                   Turn{"0 -1", 2}, Turn{"-1 0.2", 1},                       // sideways counts too
                   Turn{"0 0.4", 1}, Turn{"0 0.4", 1}, Turn{"0 0.4", 2}}) {  // a touchpad's steps add up
        h.must(std::string("wheel ") + t.wheel);
        h.wait(600);
        SCOPED_TRACE(t.wheel);
        expectOnPage(t.page);
    }
    // A finger holding the pages keeps them.
    h.must("down " + at(200, 200));
    h.must("wheel 0 1");
    h.must("up " + at(200, 200));
    h.wait(600);
    expectOnPage(2);
}

}  // namespace
