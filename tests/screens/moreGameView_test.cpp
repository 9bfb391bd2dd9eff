/*
 * Opens the more-games screen from the menu on a headless iPhone and checks its three sliding
 * pages of icons. Each test starts on page 1 with a small set of test links, turns pages by
 * dragging or by the wheel, and compares the scene with one shared description of a page at rest.
 * Opened links are recorded by the harness and read back as a list that keeps growing during a
 * test. After a turn the tests wait 600 ms, because positions are compared once the slide has
 * ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "engine/system/settings.h"

namespace {

namespace fs = std::filesystem;

// Title of each page; pages are numbered from 1, so page c uses index c - 1 here and in kDotX.
constexpr const char* kLabels[] = {"Vesko Apps", "Quonn Apps", "Games"};
constexpr float kDotX[] = {280, 320, 360};
// 67.5 units. The tests also use this width to tell icons from the other images, so no bar, dot or
// hint may have the same width.
constexpr float kIconSize = 45 * 1.5f;
constexpr float kColumnX[] = {175, 480, 785};  // of a 960-wide frame
constexpr float kRowY[] = {130, 280, 430};     // of a 640-high frame

class MoreGameView : public testing::Test {
protected:
    eng::headless::Harness h{app::automationHooks()};
    // Must be declared after h: members are initialised in order of declaration, and this one asks
    // h for its directory.
    fs::path settingsFile = h.dataDir() / "settings.json";

    float W() { return eng::display().contentWidth(); }
    float H() { return eng::display().contentHeight(); }
    std::string at(float x, float y) { return std::to_string(x) + " " + std::to_string(y); }

    void loadSettings(const std::string& json) {
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // written before it is read on the next line.
        std::ofstream(settingsFile) << json;
        eng::loadSettings(settingsFile);
    }
    void SetUp() override {
        // The link test depends on the gaps in this set: pellQuonn has no entry, and rennQuonn has
        // a link that isn't a web address.
        loadSettings(R"({"moreGames": {"veskoOrvo": "https://example.com/orvo", "fennQuonn": "https://example.com/fenn",
                         "rennQuonn": "itms-apps://itunes.apple.com/app/id1"}})");
        h.must("device iphone");
        h.start();
        openScreen();
    }
    // Empties the settings, which are shared by the process, so these links don't reach the tests
    // that run afterwards.
    void TearDown() override { loadSettings("{}"); }

    // From the menu's fan, as a player on an iPhone gets there.
    void openScreen() {
        h.must("tap-image assets/main_setting.png");
        h.wait(400);
        h.must("tap-image assets/btn_moregames.png");
        ASSERT_EQ(h.state()["screen"], "moreGameView");
        h.logLines();
    }

    bool shown(const std::string& file) { return h.findImage(file).has_value(); }
    nlohmann::json urls() { return h.must("dump urls")["urls"]; }
    // The icons on screen (what lies in the content area), in drawing order.
    std::vector<nlohmann::json> iconsOnScreen() {
        std::vector<nlohmann::json> out;
        for (const auto& o : h.scene()) {
            // An object without an x counts as 0 and is dropped. The neighbouring pages exist
            // beside the content area, so their icons are left out by the bounds on x.
            const float x = o.value("x", 0.f);
            if (o["kind"] == "image" && std::abs(o.value("w", 0.f) - kIconSize) < 1e-3 && x > 0 && x < W())
                out.push_back(o);
        }
        return out;
    }
    // Moves in two halves before ending the touch: a dx of -100 goes from x0 to x0 - 50 and then
    // x0 - 100. Pass "cancel" as the end to have the touch taken away instead of lifted.
    void drag(float x0, float y, float dx, const std::string& end = "up") {
        h.must("down " + at(x0, y));
        h.must("move " + at(x0 + dx / 2, y));
        h.must("move " + at(x0 + dx, y));
        h.must(end + " " + at(x0 + dx, y));
    }
    // A negative dx leads to the next page and a positive one back. Distances must exceed 40 units
    // to turn a page, and the wait covers the slide.
    void swipe(float dx) {
        drag(W() / 2, H() / 2, dx);
        h.wait(600);
    }

    // Describes page c, from 1 to 3, at rest. For c = 2 the lit dot is at 320, the plain ones at
    // 280 and 360, and both hints show. The image left.png marks that a later page exists,
    // right.png an earlier one.
    void expectOnPage(int c) {
        EXPECT_TRUE(h.findText(kLabels[c - 1])) << kLabels[c - 1];
        EXPECT_FLOAT_EQ((*h.findImage("assets/point_1.png"))["x"], kDotX[c - 1] / 640 * W());
        std::vector<float> others, expected;
        for (const auto& d : h.findAllImages("assets/point.png")) others.push_back(d["x"]);
        for (int slot = 1; slot <= 3; ++slot)
            if (slot != c) expected.push_back(kDotX[slot - 1] / 640 * W());
        EXPECT_EQ(others, expected);
        EXPECT_EQ(shown("assets/left.png"), c < 3);
        EXPECT_EQ(shown("assets/right.png"), c > 1);
        // At rest every icon on screen belongs to this page's grid.
        for (const auto& icon : iconsOnScreen()) {
            // Converts back to the 960 by 640 frame in which the grid is laid out, whatever the
            // size of the content area.
            const float col = icon["x"].get<float>() / W() * 960, row = icon["y"].get<float>() / H() * 640;
            EXPECT_TRUE(std::abs(col - 175) < 0.1 || std::abs(col - 480) < 0.1 || std::abs(col - 785) < 0.1)
                << icon["file"] << " at column " << col;
            EXPECT_TRUE(std::abs(row - 130) < 0.1 || std::abs(row - 280) < 0.1 || std::abs(row - 430) < 0.1)
                << icon["file"] << " at row " << row;
        }
    }
};

TEST_F(MoreGameView, OpensOnTheFirstCategoryWithTheBarsInPlace) {
    const float w = W(), hh = H();
    struct Place {
        const char* file;
        float x, y, w, h;
    };
    // The top bar is 53.5 high and centred at 26.75, so it touches the upper edge; title and close
    // button share its centre line. The lower bar, hints and dots are all centred 70 units above
    // the bottom.
    for (Place p :
         {Place{"assets/blackground_heng.png", w / 2, hh / 2, w, hh},
          Place{"assets/more_top.png", w / 2, 26.75f, w, 53.5f}, Place{"assets/more_down.png", w / 2, hh - 70, w, 57},
          Place{"assets/x.png", 580 / 640.f * w, 26.75f, 39.5f, 41},
          Place{"assets/left.png", 100 / 640.f * w, hh - 70, 23, 25},
          Place{"assets/point_1.png", 280 / 640.f * w, hh - 70, 10, 10}}) {
        auto o = h.findImage(p.file);
        ASSERT_TRUE(o) << p.file;
        EXPECT_NEAR((*o)["x"].get<float>(), p.x, 1e-3) << p.file;
        EXPECT_NEAR((*o)["y"].get<float>(), p.y, 1e-3) << p.file;
        EXPECT_NEAR((*o)["w"].get<float>(), p.w, 1e-3) << p.file;
        EXPECT_NEAR((*o)["h"].get<float>(), p.h, 1e-3) << p.file;
    }
    auto label = *h.findText("Vesko Apps");
    EXPECT_NEAR(label["x"].get<float>(), w / 2, 1e-3);
    EXPECT_NEAR(label["y"].get<float>(), 26.75f, 1e-3);
    expectOnPage(1);
}

TEST_F(MoreGameView, EachCategoryFillsItsGridFromTheTopLeft) {
    struct Page {
        int page;
        size_t icons;
        const char* first;  // the icon in slot (1, 1) and its title
        const char* firstTitle;
    };
    for (Page p :
         {Page{1, 8, "assets/veskoOrvo.png", "    Vesko Orvo"}, Page{2, 5, "assets/fennQuonn.png", "    FennQuonn"},
          Page{3, 3, "assets/brasselMarigoon.png", "Brassel Marigoon"}}) {
        // The screen always opens on page 1, so page n takes n - 1 swipes.
        for (int i = 1; i < p.page; ++i) swipe(-100);
        auto icons = iconsOnScreen();
        ASSERT_EQ(icons.size(), p.icons) << "page " << p.page;
        EXPECT_EQ(icons[0]["file"], p.first);
        // Slots fill in reading order: row by row, three to a row.
        for (size_t i = 0; i < icons.size(); ++i) {
            // Icon 4, for example, has 4 % 3 = 1 and 4 / 3 = 1, which is the middle column (480)
            // and the middle row (280).
            EXPECT_NEAR(icons[i]["x"].get<float>(), kColumnX[i % 3] / 960 * W(), 1e-3);
            EXPECT_NEAR(icons[i]["y"].get<float>(), kRowY[i / 3] / 640 * H(), 1e-3);
        }
        // Titles hang from 45 units left of and below their icon's centre.
        auto title = *h.findText(p.firstTitle);
        const float x = icons[0]["x"], y = icons[0]["y"];
        // Scene positions are centres, so half the size is taken off to get the title's left and
        // top edges. An icon reaches 33.75 from its centre, which starts the title 11.25 below it.
        EXPECT_NEAR(title["x"].get<float>() - title["w"].get<float>() / 2, x - 45, 1e-3);
        EXPECT_NEAR(title["y"].get<float>() - title["h"].get<float>() / 2, y + 45, 1e-3);
        // Closing and opening again is what brings the next case back to page 1.
        h.must("tap-image assets/x.png");
        openScreen();
    }
}

TEST_F(MoreGameView, IconsDrawAboveTheBarsHintsDotsAndCloseButton) {
    swipe(-100);  // both hints shown
    auto objects = h.scene();
    // The scene lists objects from back to front, so it is enough that the last fixed object comes
    // before the first icon. Icons of pages beside the screen count too.
    size_t lastStatic = 0, firstIcon = objects.size();
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string file = objects[i].value("file", "");
        if (file == "assets/more_top.png" || file == "assets/more_down.png" || file == "assets/x.png" ||
            file == "assets/left.png" || file == "assets/right.png" || file == "assets/point.png" ||
            file == "assets/point_1.png" || objects[i].value("text", "") == "Quonn Apps")
            lastStatic = std::max(lastStatic, i);
        if (std::abs(objects[i].value("w", 0.f) - kIconSize) < 1e-3) firstIcon = std::min(firstIcon, i);
    }
    EXPECT_LT(lastStatic, firstIcon);
}

TEST_F(MoreGameView, ADragTurnsOneCategoryOnlyPastFortyUnits) {
    struct Case {
        int from;
        float dx;
        const char* end;
        int to;
    };
    // The limit itself doesn't turn the page: -40 settles back, -41 goes on. A cancelled drag
    // turns like a lifted one, the outer pages have nothing beyond them, and even -300 moves a
    // single page.
    for (Case c : {Case{1, -40, "up", 1}, Case{1, -41, "up", 2}, Case{2, 40, "up", 2}, Case{2, 41, "up", 1},
                   Case{2, -41, "cancel", 3}, Case{3, -41, "up", 3}, Case{1, 41, "up", 1}, Case{1, -300, "up", 2}}) {
        for (int p = 1; p < c.from; ++p) swipe(-100);
        drag(W() / 2 + 100, H() / 2, c.dx, c.end);
        h.wait(600);
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.dx) + " " + c.end);
        expectOnPage(c.to);
        h.must("tap-image assets/x.png");
        openScreen();
        expectOnPage(1);
    }
    // None of these drags may count as a tap on an icon beneath the finger.
    EXPECT_TRUE(urls().empty());
}

TEST_F(MoreGameView, ATapOnAnIconOpensItsStoreLinkAndKeepsThePage) {
    h.must("tap-image assets/veskoOrvo.png");
    EXPECT_EQ(urls(), (nlohmann::json{"https://example.com/orvo"}));
    // A tap passes through the page's drag handling as well, so the page is checked after it has
    // had time to move.
    h.wait(600);
    expectOnPage(1);
    swipe(-100);
    h.must("tap-image assets/fennQuonn.png");
    // The list isn't emptied by reading, so the first link is still in front.
    EXPECT_EQ(urls(), (nlohmann::json{"https://example.com/orvo", "https://example.com/fenn"}));
    EXPECT_EQ(h.state()["screen"], "moreGameView");
}

TEST_F(MoreGameView, ATouchThatMovesOrIsCancelledOpensNothing) {
    auto icon = *h.findImage("assets/veskoOrvo.png");
    const float x = icon["x"], y = icon["y"];
    struct Gesture {
        const char* name;
        std::vector<std::string> steps;
    };
    // A single move event is enough to rule out a tap, even one to the same point. The first three
    // gestures leave page 1 in place, so the remembered position stays valid until the last, whose
    // 60 units turn to page 2.
    for (const Gesture& g :
         {Gesture{"off and back", {"down " + at(x, y), "move " + at(x + 20, y), "move " + at(x, y), "up " + at(x, y)}},
          Gesture{"a move on the spot", {"down " + at(x, y), "move " + at(x, y), "up " + at(x, y)}},
          Gesture{"cancelled", {"down " + at(x, y), "cancel " + at(x, y)}},
          Gesture{"a swipe", {"down " + at(x, y), "move " + at(x - 60, y), "up " + at(x - 60, y)}}}) {
        for (const auto& s : g.steps) h.must(s);
        h.wait(600);
        EXPECT_TRUE(urls().empty()) << g.name;
    }
    // The icons listen again once the touch has ended.
    swipe(100);
    h.must("tap-image assets/veskoOrvo.png");
    EXPECT_EQ(urls().size(), 1u);
}

TEST_F(MoreGameView, IconsOfACategorySlidingAwayNeverOpen) {
    // Uses drag() rather than swipe(), whose wait would let the slide finish. After 30 ms the old
    // page is still partly visible and can be tapped.
    drag(W() / 2, H() / 2, -100);
    h.wait(30);
    auto leaving = *h.findImage("assets/veskoLumasol.png");  // page 1, third column: still on screen
    ASSERT_GT(leaving["x"].get<float>(), 0);
    h.tap(leaving["x"], leaving["y"]);
    EXPECT_TRUE(urls().empty());
    h.wait(600);
    expectOnPage(2);
}

TEST_F(MoreGameView, ALinkThatIsMissingOrNotAWebLinkOpensNothing) {
    swipe(-100);
    // The two taps fail at different places: the screen itself finds no link for the first, while
    // the second gets as far as the native layer, which refuses the scheme.
    h.must("tap-image assets/pellQuonn.png");
    h.must("tap-image assets/rennQuonn.png");
    auto lines = h.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[moreGameView] no store link for PellQuonn"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[native] not opening itms-apps link"), lines.end());
    EXPECT_EQ(h.state()["screen"], "moreGameView");
}

TEST_F(MoreGameView, EveryIconOfTheShippedSettingsOpensAnHttpsStorePage) {
    // Replaces the links of SetUp while the screen is already open, so an icon's link has to be
    // looked up at the moment of the tap.
    eng::loadSettings(fs::path(ZZ_TEST_SOURCE_DIR) / ".." / "config" / "settings.json");
    size_t taps = 0;
    for (int page = 1; page <= 3; ++page) {
        if (page > 1) swipe(-100);
        for (const auto& icon : iconsOnScreen()) {
            h.tap(icon["x"], icon["y"]);
            ++taps;
        }
    }
    auto opened = urls();
    ASSERT_EQ(opened.size(), taps);
    // 8 + 5 + 3 icons on the three pages; a new icon changes this number and the table in the grid
    // test.
    EXPECT_EQ(taps, 16u);
    // A rfind limited to position 0 asks whether the address starts with this text.
    for (const auto& u : opened) EXPECT_EQ(u.get<std::string>().rfind("https://apps.apple.com/", 0), 0u) << u;
}

TEST_F(MoreGameView, TheCloseButtonReturnsToTheMenuWithAClick) {
    // Clears the sounds made so far, so the first event below is the button's click.
    h.must("dump audio");
    h.must("tap-image assets/x.png");
    EXPECT_EQ(h.state()["screen"], "mainView");
    EXPECT_FALSE(shown("assets/veskoOrvo.png"));
    auto events = h.must("dump audio")["events"];
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0]["channel"], 32);
    EXPECT_EQ(events[0]["file"], "music/buttton_others.mp3");
}

TEST_F(MoreGameView, ASwipeLetGoOverTheCloseButtonTurnsThePageAndStaysHere) {
    auto close = *h.findImage("assets/x.png");
    const float x = close["x"], y = close["y"];
    h.must("down " + at(x, y + 200));
    // Goes 100 units left on the way, yet the end lies at the starting x. The turn is judged from
    // start to end, so the page stays.
    h.must("move " + at(x - 100, y + 100));
    h.must("move " + at(x, y));
    h.must("up " + at(x, y));  // 0 units in all: the page settles back
    h.wait(600);
    EXPECT_EQ(h.state()["screen"], "moreGameView");
    expectOnPage(1);
    swipe(-100);
    // Ends 150 units right of its start and so turns page 2 back to page 1. Lifting over the close
    // button doesn't press it, because the touch began elsewhere.
    h.must("down " + at(x - 150, y + 200));
    h.must("move " + at(x, y));
    h.must("up " + at(x, y));
    h.wait(600);
    EXPECT_EQ(h.state()["screen"], "moreGameView");
    expectOnPage(1);
}

TEST_F(MoreGameView, TheWheelTurnsTheCategories) {
    // One notch turns one page: positive forward, negative back.
    h.must("wheel 0 1");
    h.wait(600);
    expectOnPage(2);
    h.must("wheel 0 -1");
    h.wait(600);
    expectOnPage(1);
    EXPECT_TRUE(urls().empty());
}

}  // namespace
