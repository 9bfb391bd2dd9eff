/*
 * Checks which kind of node a height and a roll give, and what speed the height bands set for
 * bombs. The table cases call nodeField::kindFor directly with a chosen roll, while the sweeps
 * look at rolls 1 to 1000 and at the layout of kBands itself. The speed tests go through the
 * global run state instead: they write height and frozen, call drawKind for its effect on the
 * speed, and read it back from nodeFactory. That state outlives a single test, so their fixture
 * resets it on both sides.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/system/random.h"
#include "game/gameView.h"
#include "game/nodeFactory.h"
#include "game/nodeField.h"
#include "game/runState.h"
#include "tests/test_names.h"

namespace {

struct KindCase {
    double height;
    int r;
    const char* kind;
};

class Bands : public testing::TestWithParam<KindCase> {};

TEST_P(Bands, DrawKindByHeightAndRoll) {
    const KindCase c = GetParam();
    EXPECT_STREQ(game::kindName(nodeField::kindFor(c.height, c.r)), c.kind) << "height " << c.height << " r " << c.r;
}

INSTANTIATE_TEST_SUITE_P(Table, Bands,
                         testing::Values(
                             // Up to 250 and at exactly 250: all normal.
                             KindCase{0, 1, "normal"}, KindCase{250, 1, "normal"}, KindCase{250, 8, "normal"},
                             // Above 250: green 1-3, purple 4-8.
                             KindCase{250.5, 1, "green"}, KindCase{251, 3, "green"}, KindCase{251, 4, "purple"},
                             KindCase{251, 8, "purple"}, KindCase{251, 9, "normal"},
                             // Exactly 750 still has the odds of the band above 250.
                             KindCase{750, 4, "purple"}, KindCase{750, 14, "normal"}, KindCase{750, 23, "normal"},
                             // Above 750: green 1-4, blue 5-6, purple 7-13, black 14-18, bomb 19-23.
                             KindCase{751, 4, "green"}, KindCase{751, 5, "blue"}, KindCase{751, 6, "blue"},
                             KindCase{751, 13, "purple"}, KindCase{751, 14, "black"}, KindCase{751, 18, "black"},
                             KindCase{751, 19, "bomb"}, KindCase{751, 23, "bomb"}, KindCase{751, 24, "normal"},
                             // Exactly 8250: no yellow yet; above it, yellow 6-7.
                             KindCase{8250, 6, "blue"}, KindCase{8250.5, 6, "yellow"}, KindCase{8251, 7, "yellow"},
                             KindCase{8251, 8, "blue"}, KindCase{8251, 35, "bomb"}, KindCase{8251, 36, "normal"},
                             // The densest band: black to 101, bombs to 131.
                             KindCase{105583, 116, "bomb"}, KindCase{105583, 117, "normal"},
                             KindCase{105584, 101, "black"}, KindCase{105584, 131, "bomb"},
                             KindCase{105584, 132, "normal"}, KindCase{1e9, 1000, "normal"}),
                         [](const testing::TestParamInfo<KindCase>& p) {
                             // Suite names must be unique, so each one joins the height and the
                             // roll, the pair that no two cases share.
                             return "height_" + testnames::testName(p.param.height) + "_roll_" +
                                    std::to_string(p.param.r);
                         });

// A band applies only strictly above its limit, so 8250 itself must still give no yellow whatever
// the roll.
TEST(BandsTable, NoYellowUpToTheHeightOf8250) {
    for (double height : {0.0, 250.0, 251.0, 750.0, 751.0, 5000.0, 8250.0})
        for (int r = 1; r <= 1000; ++r)
            ASSERT_NE(nodeField::kindFor(height, r), game::Kind::Yellow) << height << " " << r;
}

TEST(BandsTable, BoundsAreCumulativeAndBandsDescend) {
    for (size_t i = 0; i < nodeField::kBands.size(); ++i) {
        const auto& band = nodeField::kBands[i];
        if (i > 0) {
            EXPECT_LT(band.above, nodeField::kBands[i - 1].above);
        }
        // Starting from 0 makes the first used bound at least 1, the lowest roll tested. A band
        // with green 1-3 and purple 4-8 has the running ends 3 and 8, and equal ends would leave a
        // kind without a roll.
        int last = 0;
        for (int bound : band.bounds) {
            // An unused kind leaves last alone, so the next bound is compared with the last real
            // one.
            if (bound == nodeField::kNever) continue;
            EXPECT_GT(bound, last);
            last = bound;
        }
    }
}

class BombSpeed : public testing::Test {
protected:
    void SetUp() override {
        gameView::reset();
        // drawKind draws from the shared generator, so a fixed seed makes its draws repeatable.
        eng::seedRandom(3);
    }
    void TearDown() override { gameView::reset(); }
};

TEST_F(BombSpeed, BandsSetItOnlyWhileNotFrozen) {
    struct Case {
        double height;
        bool frozen;
        int speed;
    };
    const Case cases[] = {{100, false, 2},    {300, false, 2},   {751, false, 2},   {8251, false, 3},
                          {20000, true, 2},   {20000, false, 4}, {110000, true, 2}, {110000, false, 14},
                          {95000, false, 13}, {61000, false, 10}};
    for (const Case& c : cases) {
        // Without this reset a frozen case would see the speed of the case before: 20000 frozen
        // expects 2, but 8251 has just set 3.
        nodeFactory::reset();
        gameView::run().height = c.height;
        gameView::run().frozen = c.frozen;
        nodeField::drawKind();
        EXPECT_EQ(nodeFactory::speed(), c.speed) << "height " << c.height << " frozen " << c.frozen;
        EXPECT_EQ(nodeFactory::bandSpeed(), c.speed);
    }
}

// There is no reset between the two draws here. Height 20000 sets 4, and the band at 300 has no
// speed of its own, so 4 stays, although 300 gives 2 after a reset.
TEST_F(BombSpeed, BandsWithoutASpeedLeaveTheLastOne) {
    gameView::run().height = 20000;
    nodeField::drawKind();
    gameView::run().height = 300;
    nodeField::drawKind();
    EXPECT_EQ(nodeFactory::speed(), 4);
}

}  // namespace
