/*
 * Drives the engine's scene through the headless harness and checks the JSON it answers with. A
 * test creates a Harness, fills the shared eng::scene() and then asks for the object list or sends
 * a tap. Counters hooked in as touch listeners show which object a tap really reached, so the
 * answer to a command and its effect are checked separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/harness.h"
#include "engine/engine.h"

using eng::headless::Harness;
using nlohmann::json;

namespace {

// The default of false lets an answer without "ok" count as failed. The is_object test must come
// first, because value() throws on JSON that is not an object.
bool isOk(const json& answer) { return answer.is_object() && answer.value("ok", false) == true; }

// An object that counts the taps that reach it, and where they landed.
struct Counter {
    int taps = 0;
    float x = 0, y = 0;
    void listen(eng::DisplayObject& obj) {
        // The lambda holds a pointer to this Counter, so the Counter must not be moved or
        // destroyed while the object can still receive touches.
        obj.setTouchListener([this](eng::TouchEvent& ev) {
            // Counting the end of a touch alone keeps one press and release at one tap, however
            // many phases are delivered.
            if (ev.phase == eng::TouchPhase::Ended) {
                ++taps;
                x = ev.x;
                y = ev.y;
            }
            return true;
        });
    }
};

}  // namespace

TEST(HeadlessScene, DumpListsShownObjectsInDrawingOrder) {
    Harness h;
    auto& s = eng::scene();
    eng::Group& screen = s.newGroup(nullptr);
    // This offset must show up in the children's dumped positions: bg at 150 becomes 160, and the
    // label at 100 becomes 110.
    screen.x = 10;
    auto& bg = s.newImageRect(&screen, "assets/bg.png", 320, 480);
    bg.x = 150;
    bg.y = 240;
    auto& label = s.newText(&screen, "Play", 100, 50, eng::Font::Bold, 20);
    label.alpha = 0.5f;
    label.rotation = 90;
    auto& hidden = s.newRect(&screen, 0, 0, 10, 10);
    hidden.isVisible = false;
    eng::Group& off = s.newGroup(&screen);
    off.isVisible = false;
    s.newCircle(&off, 5, 5, 3);  // inside a hidden group: not shown
    // With no parent group the dot keeps its x of 50, and being created after screen it is drawn,
    // and listed, last.
    auto& dot = s.newCircle(nullptr, 50, 60, 8);
    dot.xScale = 2;
    Counter c;
    c.listen(dot);

    json answer = h.run("dump scene");
    ASSERT_TRUE(isOk(answer));
    const json& objs = answer["objects"];
    // Seven objects exist and four are shown: hidden and off drop out by their own flag, and the
    // small circle because its parent is hidden.
    ASSERT_EQ(objs.size(), 4u);
    std::vector<std::string> kinds;
    for (auto& o : objs) kinds.push_back(o["kind"]);
    EXPECT_EQ(kinds, (std::vector<std::string>{"group", "image", "text", "circle"}));

    EXPECT_EQ(objs[1]["file"], "assets/bg.png");
    EXPECT_EQ(objs[1]["x"], 160);
    EXPECT_EQ(objs[1]["y"], 240);
    EXPECT_EQ(objs[1]["w"], 320);
    EXPECT_EQ(objs[1]["h"], 480);
    // Nothing listens on bg, so no touch can reach it; the dot has a Counter and reports true.
    EXPECT_EQ(objs[1]["hit"], false);

    EXPECT_EQ(objs[2]["text"], "Play");
    EXPECT_EQ(objs[2]["alpha"], 0.5);
    EXPECT_EQ(objs[2]["rotation"], 90);
    EXPECT_EQ(objs[2]["x"], 110);

    EXPECT_EQ(objs[3]["x"], 50);
    EXPECT_EQ(objs[3]["w"], 32);  // radius 8, xScale 2
    EXPECT_EQ(objs[3]["h"], 16);
    EXPECT_EQ(objs[3]["xScale"], 2);
    EXPECT_EQ(objs[3]["yScale"], 1);
    EXPECT_EQ(objs[3]["hit"], true);
    for (const char* key : {"kind", "x", "y", "w", "h", "alpha", "rotation", "xScale", "yScale", "hit"})
        EXPECT_TRUE(objs[0].contains(key)) << key;
}

TEST(HeadlessScene, SpritesShowTheirSheetAndFrame) {
    Harness h;
    auto sheetA = eng::newImageSheet("assets/a.png", {{0, 0, 10, 10}, {10, 0, 10, 10}}, 20, 10);
    auto sheetB = eng::newImageSheet("assets/b.png", {{0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 10, 10}}, 30, 10);
    // Each pair names a sheet and a frame in it, counted from 1, and the sequence refers to these
    // pairs by position. Frame 2 of "both" is therefore the second pair, sheetB's frame 3, and the
    // dump must show that 3 and not the 2 given to setFrame.
    auto& sprite = eng::scene().newSprite(nullptr, {{sheetA, 1}, {sheetB, 3}}, {{"both", {1, 2}, 200, 0}});
    sprite.setSequence("both");
    sprite.setFrame(2);
    json o = h.run("dump scene")["objects"][0];
    EXPECT_EQ(o["kind"], "sprite");
    EXPECT_EQ(o["file"], "assets/b.png");
    EXPECT_EQ(o["frame"], 3);
}

TEST(HeadlessScene, TapImageChoosesTheTopmostOrTheNthInDrawingOrder) {
    Harness h;
    auto& s = eng::scene();
    Counter first, second, third, other;
    auto& a = s.newImageRect(nullptr, "assets/node.png", 20, 20);
    a.x = 40, a.y = 40;
    first.listen(a);
    auto& b = s.newImageRect(nullptr, "assets/node.png", 20, 20);
    b.x = 100, b.y = 40;
    second.listen(b);
    auto& c = s.newImageRect(nullptr, "assets/node.png", 20, 20);
    c.x = 160, c.y = 40;
    third.listen(c);
    auto& hiddenOne = s.newImageRect(nullptr, "assets/node.png", 20, 20);
    hiddenOne.x = 220, hiddenOne.y = 40;
    // Same file, but hidden, so it must be passed over. If it counted, the plain command would
    // pick x 220 instead of 160, and number 4 would exist.
    hiddenOne.isVisible = false;
    other.listen(hiddenOne);

    json answer = h.run("tap-image assets/node.png");
    ASSERT_TRUE(isOk(answer));
    EXPECT_EQ(answer["x"], 160);
    EXPECT_EQ(third.taps, 1);

    // Numbers start at 1 with the image drawn first, so 1 is a, at x 40.
    ASSERT_TRUE(isOk(h.run("tap-image assets/node.png 1")));
    EXPECT_EQ(first.taps, 1);
    ASSERT_TRUE(isOk(h.run("tap-image node.png 2")));  // the folder may be left out
    EXPECT_EQ(second.taps, 1);
    // The touch arrives at the image's own position, not merely somewhere inside it.
    EXPECT_FLOAT_EQ(second.x, 100);
    EXPECT_FLOAT_EQ(second.y, 40);

    // The game's file names may hold blanks.
    Counter blank;
    auto& d = s.newImageRect(nullptr, "assets/SINGLE USE.png", 20, 20);
    d.x = 280, d.y = 40;
    blank.listen(d);
    ASSERT_TRUE(isOk(h.run("tap-image assets/SINGLE USE.png")));
    ASSERT_TRUE(isOk(h.run("tap-image \"SINGLE USE.png\" 1")));
    EXPECT_EQ(blank.taps, 2);

    // Three images are visible, so the valid numbers are 1 to 3; 4 and 0 lie just outside and must
    // fail.
    EXPECT_FALSE(isOk(h.run("tap-image assets/node.png 4")));
    EXPECT_FALSE(isOk(h.run("tap-image assets/node.png 0")));
    EXPECT_FALSE(isOk(h.run("tap-image de.png")));  // no partial names
    EXPECT_FALSE(isOk(h.run("tap-image assets/none.png")));
    EXPECT_EQ(other.taps, 0);
}

TEST(HeadlessScene, TapTextMatchesWholeTextsQuotedOrNot) {
    Harness h;
    auto& s = eng::scene();
    Counter again, level2, score;
    again.listen(s.newText(nullptr, "Play Again", 100, 100, eng::Font::Bold, 20));
    level2.listen(s.newText(nullptr, "Level 2", 100, 200, eng::Font::Regular, 20));
    score.listen(s.newText(nullptr, "100", 100, 300, eng::Font::Regular, 20));

    ASSERT_TRUE(isOk(h.run("tap-text Play Again")));
    EXPECT_EQ(again.taps, 1);
    // The last word is split off as the number, leaving "Play Again" with its first match.
    ASSERT_TRUE(isOk(h.run("tap-text Play Again 1")));
    EXPECT_EQ(again.taps, 2);
    // A text that ends in a number is quoted, or read as TEXT N.
    EXPECT_FALSE(isOk(h.run("tap-text Level 2")));
    ASSERT_TRUE(isOk(h.run("tap-text \"Level 2\"")));
    EXPECT_EQ(level2.taps, 1);
    // A number standing alone is the text itself, since splitting it off would leave nothing to
    // look for.
    ASSERT_TRUE(isOk(h.run("tap-text 100")));
    EXPECT_EQ(score.taps, 1);
    // Passed directly, the text is not split into words and number, so it needs no quotes.
    h.tapText("Level 2");
    EXPECT_EQ(level2.taps, 2);
    EXPECT_FALSE(isOk(h.run("tap-text Play")));
}

TEST(HeadlessScene, HitTellsWhetherATouchWouldReachTheObject) {
    Harness h;
    auto& s = eng::scene();
    auto& under = s.newRect(nullptr, 100, 100, 50, 50);
    Counter c;
    c.listen(under);
    // Created later, at the same centre and larger, so it lies over the whole of the first
    // rectangle.
    auto& cover = s.newRect(nullptr, 100, 100, 60, 60);
    cover.setTouchListener([](eng::TouchEvent&) { return true; });  // swallows every touch
    auto objs = h.scene();
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0]["hit"], false);
    EXPECT_EQ(objs[1]["hit"], true);
    cover.isVisible = false;
    // The list is fetched again because objs is a snapshot from before the change. The lower
    // rectangle is still first.
    EXPECT_EQ(h.scene()[0]["hit"], true);
}
