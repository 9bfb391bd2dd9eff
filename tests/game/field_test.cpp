/*
 * Checks how a run's field is laid out and kept: the chain of nodes it starts with, the rows added
 * further up, and the lists that hold its objects. The tests enter a real run through the menu and
 * then read the lists or call gameView::createRows directly. Nodes are appended as the field grows
 * upward, and y shrinks going up, so the last node in the list marks the top. The layout is
 * random, so the checks are bounds that hold whatever was drawn.
 */
#include <algorithm>
#include <tuple>

#include "game/curve.h"
#include "game_fixture.h"
#include "tests/test_names.h"

namespace {

class StartingChain : public GameRun, public testing::WithParamInterface<std::tuple<int, const char*>> {};

// Runs for each pair of seed and screen. The chain climbs from the centre in short steps, so there
// is a next node near each one, and it stops at the first node above the top edge.
TEST_P(StartingChain, StepsUpWithin120AndEndsAboveTheTop) {
    enterRun(std::get<0>(GetParam()), std::get<1>(GetParam()));
    const auto& nodes = run().field.nodes();
    // Stops the test here if the chain is too short, since nodes[1] is read further down.
    ASSERT_GE(nodes.size(), 3u);
    // The centre node, its sprite hidden under the character.
    EXPECT_FLOAT_EQ(nodes[0]->x, W() / 2);
    EXPECT_FLOAT_EQ(nodes[0]->y, H() / 2);
    EXPECT_FALSE(nodes[0]->spriteNode->isVisible);
    for (size_t i = 1; i < nodes.size(); ++i) {
        const game::Node& prev = *nodes[i - 1].get();
        const game::Node& n = *nodes[i].get();
        // Squared distances save the root: below 120 * 120 is a step shorter than 120, and above
        // 25 is one longer than 5, so no two neighbours coincide.
        const float d2 = (n.x - prev.x) * (n.x - prev.x) + (n.y - prev.y) * (n.y - prev.y);
        EXPECT_LT(d2, 120.0f * 120.0f) << i;
        EXPECT_GT(d2, 25.0f) << i;
        EXPECT_LT(n.y, prev.y) << i;
        EXPECT_EQ(n.type, Kind::Normal);
        EXPECT_GE(n.x, 0);
        EXPECT_LE(n.x, W());
        if (i + 1 < nodes.size()) {
            EXPECT_GE(n.y, 0) << "the chain went on past the top at " << i;
        }
    }
    EXPECT_LT(nodes.back()->y, 0);
    // The guide hand points at the first chain node.
    ASSERT_TRUE(run().guideHand);
    EXPECT_FLOAT_EQ(run().guideHand->x, nodes[1]->x + 28);
    EXPECT_FLOAT_EQ(run().guideHand->y, nodes[1]->y + 30);
}

INSTANTIATE_TEST_SUITE_P(SeedsAndScreens, StartingChain,
                         testing::Combine(testing::Values(1, 2, 3, 42),
                                          testing::Values("desktop", "iphone-tall", "ipad")),
                         [](const auto& p) {
                             return "seed" + std::to_string(std::get<0>(p.param)) + "_" +
                                    testnames::testName(std::get<1>(p.param));
                         });

class Lists : public GameRun {
protected:
    void SetUp() override { enterRun(); }
};

// The lists refuse an object that any of them holds already, whichever list is asked, and refuse
// an empty reference. A refused call must leave the field exactly as it was.
TEST_F(Lists, HoldEachObjectOnceAndInOneListOnly) {
    game::Field& field = run().field;
    game::Node& node = make(Kind::Normal, 100, 50);
    eng::Ref<game::PathLine> line = curve::getLine(40, 40, 80, 80);
    const eng::Ref<eng::DisplayObject> asObject(node.handle()), lineObject(line.handle());
    // A copy of the whole field, so one comparison after the refused calls covers all the lists.
    const game::Field before = field;
    EXPECT_FALSE(field.addNode(node));  // a made node is in already
    EXPECT_FALSE(field.addSprite(node.spriteNode));
    EXPECT_FALSE(field.addExtra(asObject));
    EXPECT_FALSE(field.addBomb(asObject));
    EXPECT_FALSE(field.addExtra(eng::Ref<eng::DisplayObject>()));
    EXPECT_TRUE(field == before);
    // getLine leaves the line out of the field, so this first add succeeds and the two after it
    // fail.
    EXPECT_TRUE(field.addExtra(lineObject));
    EXPECT_FALSE(field.addBomb(lineObject));
    EXPECT_FALSE(field.addExtra(lineObject));
    EXPECT_EQ(field.extras().size(), before.extras().size() + 1);
    EXPECT_TRUE(field.bombs().empty());
    EXPECT_TRUE(field.holds(line.handle()));
}

class Rows : public GameRun {
protected:
    void SetUp() override { enterRun(5); }
};

TEST_F(Rows, ReachOneScreenAboveTheTouchedNode) {
    // Each height is lower than the last by at least 100, more than a row on a screen 480 high, so
    // every round has to add rows. There y0 = 200 gives a limit of -280, and the newest node must
    // lie from -290 up to but not including -210.
    for (float y0 : {200.0f, 100.0f, -50.0f}) {
        SCOPED_TRACE(y0);
        const size_t before = run().field.nodes().size();
        // Read before the call, because new rows are counted from this node and it stops being the
        // last one.
        const float top = run().field.nodes().back()->y;
        gameView::createRows(W() / 2, y0);
        ASSERT_GT(run().field.nodes().size(), before);
        // Rows step by H/8 from the old top, up to y0 - H, each node within 10 of its row.
        const float newest = run().field.nodes().back()->y;
        EXPECT_GE(newest, y0 - H() - 10);
        EXPECT_LT(newest, y0 - H() + H() / 8 + 10);
        for (size_t i = before; i < run().field.nodes().size(); ++i) {
            const game::Node& n = *run().field.nodes()[i].get();
            // Distance above the old top in rows, which must be near a whole number of at least 1.
            // On a screen 480 high a row is 60, so the tolerance is 10.5 / 60 = 0.175 of a row.
            const float rowsUp = (top - n.y) / (H() / 8);
            EXPECT_NEAR(rowsUp, std::round(rowsUp), 10.5f / (H() / 8)) << i;
            EXPECT_GE(std::round(rowsUp), 1);
            // Rows reach half a screen past either side. On a screen 320 wide that allows x from
            // -170 to 522.
            EXPECT_GE(n.x, -0.5f * W() - 10);
            EXPECT_LE(n.x, 1.5f * W() + W() / 10 + 10);
        }
    }
}

TEST_F(Rows, NoneWhenTheFieldAlreadyReachesThatHigh) {
    const size_t before = run().field.nodes().size();
    const float top = run().field.nodes().back()->y;
    // The first row would lie at top - H/8, below y0 - H.
    gameView::createRows(W() / 2, top - H() / 8 + H() + 1);
    EXPECT_EQ(run().field.nodes().size(), before);
}

TEST_F(Rows, NewestNodeIsTheLeftMostOfTheTopRow) {
    for (int round = 0; round < 5; ++round) {
        const size_t before = run().field.nodes().size();
        gameView::createRows(W() / 2, run().field.nodes().back()->y + H() / 2);
        const game::Node& newest = *run().field.nodes().back().get();
        for (size_t i = before; i < run().field.nodes().size(); ++i) {
            const game::Node& n = *run().field.nodes()[i].get();
            // Nodes of one row may each be off by 10, so they differ by up to 20, while the next
            // row is much further away.
            if (std::abs(n.y - newest.y) <= 20) {
                EXPECT_LE(newest.x, n.x);
            }
        }
    }
}

}  // namespace
