/*
 * Checks the scene tree: object lifetime and handles, stacking order, and the geometry of bounds.
 * Objects are made through scene(), which owns them and gives out references, while handles are
 * the way to ask later whether an object is still there. Removal has two steps: handles stop
 * resolving at once, and the memory goes at the next collection, which a frame also runs. A null
 * parent puts an object on the stage.
 */
#include <cmath>

#include "tests/engine/engine_fixture.h"

namespace {

using eng::scene;
using enginetest::EngineTest;

class SceneTest : public EngineTest {};

// Bounds come out of chained float transforms, so they are compared within a thousandth and not
// exactly.
void expectBounds(const eng::Bounds& b, float xMin, float yMin, float xMax, float yMax) {
    EXPECT_NEAR(b.xMin, xMin, 1e-3);
    EXPECT_NEAR(b.yMin, yMin, 1e-3);
    EXPECT_NEAR(b.xMax, xMax, 1e-3);
    EXPECT_NEAR(b.yMax, yMax, 1e-3);
}

TEST_F(SceneTest, StaleHandleNeverResolvesToTheSlotsNextOccupant) {
    auto& a = scene().newRect(nullptr, 0, 0, 10, 10);
    eng::Handle old = a.handle();
    a.removeSelf();
    EXPECT_EQ(scene().resolve(old), nullptr);  // gone at once, before the frame's clean-up
    // The frame's clean-up frees the slot, which is what lets the next object take the same index.
    // The index alone therefore does not identify an object.
    eng::stepFrame(16);
    auto& b = scene().newRect(nullptr, 0, 0, 10, 10);
    EXPECT_EQ(b.handle().index, old.index);    // the slot is reused...
    EXPECT_EQ(scene().resolve(old), nullptr);  // ...but the old handle stays dead
    EXPECT_EQ(scene().resolve(b.handle()), &b);
    // A Ref made from a dead handle is simply empty, so callers can test it before use.
    eng::Ref<eng::Rect> ref(old);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, RemovingAGroupTakesItsChildrenAndFreesThemAtCollection) {
    auto& g = scene().newGroup();
    auto& c = scene().newCircle(&g, 0, 0, 5);
    eng::Handle ch = c.handle();
    // The group and its circle. The stage itself is not counted.
    EXPECT_EQ(scene().liveObjects(), 2u);
    scene().remove(g.handle());
    EXPECT_EQ(scene().resolve(ch), nullptr);
    EXPECT_EQ(scene().stage().numChildren(), 0u);
    EXPECT_TRUE(c.isRemoved());  // still valid memory until the collection point
    EXPECT_FALSE(c.isShown());
    scene().remove(g.handle());  // stale: harmless
    // This frees both objects, so the references g and c must not be used after it.
    scene().collectGarbage();
    EXPECT_EQ(scene().liveObjects(), 0u);
}

TEST_F(SceneTest, StageObjectsStackLatestOnTopAndReorder) {
    auto& a = scene().newRect(nullptr, 0, 0, 1, 1);
    auto& b = scene().newRect(nullptr, 0, 0, 1, 1);
    auto& c = scene().newRect(nullptr, 0, 0, 1, 1);
    const eng::Group& stage = scene().stage();
    EXPECT_EQ(stage.indexOf(c), 2);
    // Index 0 is the back and the highest index the front. The order goes from a, b, c to b, c, a,
    // and then to c, b, a once c is sent to the back.
    a.toFront();
    EXPECT_EQ(stage.indexOf(a), 2);
    c.toBack();
    EXPECT_EQ(stage.indexOf(c), 0);
    EXPECT_EQ(stage.indexOf(b), 1);
}

TEST_F(SceneTest, InsertMovesOwnershipAndRefusesCycles) {
    auto& outer = scene().newGroup();
    auto& inner = scene().newGroup(&outer);
    auto& r = scene().newRect(nullptr, 0, 0, 1, 1);
    // An object has one parent at a time, so inserting it here takes it off the stage, where
    // indexOf() then gives -1.
    inner.insert(r);
    EXPECT_EQ(r.parent(), &inner);
    EXPECT_EQ(scene().stage().indexOf(r), -1);
    // The refused call changes nothing: outer keeps the stage as its parent.
    inner.insert(outer);  // would put a group inside itself
    EXPECT_EQ(outer.parent(), &scene().stage());
    // Position 0 puts the rectangle behind inner, which was there before it.
    outer.insertAt(r, 0);
    EXPECT_EQ(outer.indexOf(r), 0);
    EXPECT_EQ(scene().resolve(r.handle()), &r);  // same object, same handle
}

TEST_F(SceneTest, ContentBoundsGoThroughNestedGroupsScaleAndAnchor) {
    auto& outer = scene().newGroup();
    outer.x = 100;
    outer.y = 50;
    outer.xScale = outer.yScale = 2;
    auto& inner = scene().newGroup(&outer);
    inner.x = 10;
    auto& r = scene().newRect(&inner, 5, 5, 20, 10);
    // Centre anchor: (5, 5) is the centre; in content: 100 + 2 * (10 + 5) = 130, 50 + 2 * 5 = 60.
    expectBounds(r.contentBounds(), 110, 50, 150, 70);
    // The drawn box is 20 * 2 by 10 * 2, or 40 by 20. Moving the anchor from the centre to the
    // corner shifts it by half of that, from (110, 50) to (130, 60).
    r.anchorX = 0;
    r.anchorY = 0;  // now (5, 5) is the top-left corner
    expectBounds(r.contentBounds(), 130, 60, 170, 80);
    // The groups' own bounds are the union of their children.
    expectBounds(inner.localBounds(), 5, 5, 25, 15);
    // The same rectangle seen from two places: inner's local box leaves out its own x of 10 and
    // the outer scale, and the content box has them all in.
    expectBounds(outer.contentBounds(), 130, 60, 170, 80);
    // Converting to local and back must return to the same point, which shows that the two
    // directions undo each other.
    eng::Point local = r.contentToLocal({150, 70});
    eng::Point back = r.localToContent(local);
    EXPECT_NEAR(back.x, 150, 1e-3);
    EXPECT_NEAR(back.y, 70, 1e-3);
}

TEST_F(SceneTest, RotationTurnsBoundsClockwise) {
    auto& r = scene().newRect(nullptr, 0, 0, 20, 10);
    r.rotation = 90;
    // A quarter turn about the centre swaps the sides: 20 by 10 becomes 10 wide and 20 high.
    // Content y grows downwards, which is why a clockwise turn takes the right edge to positive y.
    expectBounds(r.contentBounds(), -5, -10, 5, 10);
    eng::Point p = r.localToContent({10, 0});  // the right edge's middle goes down
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 10, 1e-3);
}

TEST_F(SceneTest, EmptyGroupHasAZeroBoxAtItsOriginAndHiddenChildrenDoNotCount) {
    auto& g = scene().newGroup();
    g.x = 30;
    g.y = 40;
    expectBounds(g.contentBounds(), 30, 40, 30, 40);
    auto& hidden = scene().newRect(&g, 0, 0, 100, 100);
    hidden.isVisible = false;
    scene().newRect(&g, 0, 0, 10, 10);
    // 10 by 10 around (30, 40) gives 25 to 35 and 35 to 45. The hidden rectangle would have
    // stretched the box from -20 to 80 across.
    expectBounds(g.contentBounds(), 25, 35, 35, 45);
}

TEST_F(SceneTest, LineSitsAtItsFirstPoint) {
    // The points are given in the parent's coordinates. The first becomes the line's x and y, yet
    // the bounds still cover all three points where they were given.
    auto& l = scene().newLine(nullptr, {{10, 20}, {30, 5}, {0, 25}});
    EXPECT_EQ(l.x, 10);
    EXPECT_EQ(l.y, 20);
    expectBounds(l.contentBounds(), 0, 5, 30, 25);
}

TEST_F(SceneTest, TextMeasuresWithoutABackend) {
    auto& t = scene().newText(nullptr, "h\xC3\xA9llo", 100, 100, eng::Font::Bold, 20);  // 5 code points
    // Each code point is 11 wide at size 20, so five make 55, or 27.5 to each side, and the height
    // is 24. Counting bytes would give 66, as the accented letter takes two.
    expectBounds(t.contentBounds(), 100 - 27.5f, 100 - 12, 100 + 27.5f, 100 + 12);
    t.setText("hi");
    EXPECT_NEAR(t.contentBounds().width(), 22, 1e-3);
}

TEST_F(SceneTest, GameMadeSubclassJoinsTheScene) {
    struct Node : eng::Circle {
        bool isAlive = true;
    };
    auto& g = scene().newGroup();
    // The scene takes over the unique_ptr, and the reference it returns keeps the subclass type.
    Node& n = scene().add(&g, std::make_unique<Node>());
    eng::Ref<Node> ref(n);
    EXPECT_EQ(ref.get(), &n);
    EXPECT_TRUE(ref->isAlive);
    EXPECT_EQ(eng::Ref<eng::Text>(n.handle()).get(), nullptr);  // wrong type resolves to nothing
}

TEST_F(SceneTest, ResetDropsEverything) {
    auto& g = scene().newGroup();
    eng::Handle h = scene().newRect(&g, 0, 0, 1, 1).handle();
    // After this g refers to a destroyed object. The old handle must stay dead in the new scene
    // too.
    eng::resetEngine();
    EXPECT_EQ(scene().resolve(h), nullptr);
    EXPECT_EQ(scene().liveObjects(), 0u);
    EXPECT_EQ(scene().stage().numChildren(), 0u);
}

}  // namespace
