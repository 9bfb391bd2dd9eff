/*
 * Checks the sampled jump path, the stepper that walks the character along it, and the sprites
 * made for the characters and the squid. getCurve fills 100 shared samples and hands back a guide
 * line, and each tick then moves the stepper ten samples on. The game is not started: the fixture
 * loads the curve module, takes character "one" and advances the session tick by tick, so
 * positions can be compared with exact samples. getLine builds a line of the same shape without
 * touching the jump.
 */
#include "game/curve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"

namespace {

class Curve : public testing::Test {
protected:
    // Declared before plane, so the reference goes before the harness does when the fixture is
    // destroyed.
    eng::headless::Harness h{app::automationHooks()};
    eng::Ref<game::Plane> plane;

    void SetUp() override {
        curve::load();
        plane = curve::getPlane("one");
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) h.session().tick();
    }
    // The share of the way covered at t, with zero slope at 0 and 1, which is why samples crowd at
    // both ends. At t = 0.25 it is 0.1875 - 0.03125 = 0.15625, so a path from x 100 to 200 is at
    // 115.625.
    static double fraction(double t) { return 3 * t * t - 2 * t * t * t; }
};

TEST_F(Curve, SamplesLieOnTheSegmentCloseTogetherAtBothEnds) {
    curve::getCurve(100, 300, 200, 100);
    const auto& s = curve::jumpSamples();
    EXPECT_FLOAT_EQ(s[0].x, 100);
    EXPECT_FLOAT_EQ(s[0].y, 300);
    for (int i : {1, 25, 49, 50, 99}) {
        EXPECT_NEAR(s[size_t(i)].x, 100 + 100 * fraction(i / 100.0), 1e-3) << i;
        EXPECT_NEAR(s[size_t(i)].y, 300 - 200 * fraction(i / 100.0), 1e-3) << i;
    }
    // fraction(0.99) is 0.9997, which puts the last sample at about y 100.06: the samples never
    // hold the end point itself.
    EXPECT_LT(s[99].y - 100, 0.1f);  // just short of the end
    EXPECT_GT(s[99].y, 100);
}

struct Heading {
    const char* name;
    float bx, by;     // where a jump from (160, 240) goes
    float rotation;   // clockwise from upright, in degrees
    float tolerance;  // the samples are floats: a slanted path comes out near its angle
};

TEST_F(Curve, AJumpTurnsTheCharacterTowardsWhereItGoes) {
    // Rotation is measured from straight up, so left is negative. A tolerance of 0 asks for
    // exactly 0 on the vertical path.
    const Heading cases[] = {
        {"straight up leaves it upright", 160, 60, 0, 0},
        {"up and right turns it clockwise", 260, 100, 35.537678f, 1e-3f},  // atan(100 / 140)
        {"up and left turns it counter-clockwise", 60, 140, -45, 1e-3f},
    };
    for (const Heading& c : cases) {
        SCOPED_TRACE(c.name);
        curve::reset();
        curve::load();
        plane = curve::getPlane("one");
        curve::getCurve(160, 240, c.bx, c.by);
        // Ten ticks walk the path and the eleventh ends it, so this also shows that the heading is
        // kept after the end.
        ticks(11);
        EXPECT_NEAR(plane->rotation, c.rotation, c.tolerance);
    }
}

// The counter is one-based and starts at 2, so ten ticks visit samples 2, 12 and so on to 92 and
// leave it at 102. Sample 92 is index 91 in the array.
TEST_F(Curve, PathIsWalkedInTenTicksAndAnEleventhEndsIt) {
    curve::getCurve(160, 240, 160, 60);
    EXPECT_EQ(curve::nextSample(), 2);
    ticks(10);
    EXPECT_EQ(curve::nextSample(), 102);
    // The first sample visited only sets the previous point; the last one moved the character.
    EXPECT_FLOAT_EQ(plane->y, curve::jumpSamples()[91].y);
    // At 102 the counter is past the 100 samples, so a new jump starts over at 2 instead of going
    // on from there.
    curve::getCurve(160, 240, 100, 60);
    EXPECT_EQ(curve::nextSample(), 2);
}

// A jump made mid-path replaces the samples but keeps the counter. The next tick visits sample 32,
// index 31, of the new path: x is 160 + 100 * fraction(0.31), about 182.9, and not the new path's
// start.
TEST_F(Curve, SecondJumpMidPathGoesOnFromWhereItIs) {
    curve::getCurve(160, 240, 160, 60);
    ticks(3);
    EXPECT_EQ(curve::nextSample(), 32);
    curve::getCurve(160, 240, 260, 100);
    EXPECT_EQ(curve::nextSample(), 32);
    ticks(1);
    EXPECT_FLOAT_EQ(plane->x, curve::jumpSamples()[31].x);  // along the new samples
}

TEST_F(Curve, JumpLineCoversTheFirstHalfOfTheSamples) {
    curve::Jump jump = curve::getCurve(160, 240, 160, 40);
    ASSERT_TRUE(jump.line);
    EXPECT_EQ(jump.plane, plane);
    const game::PathLine& line = *jump.line.get();
    ASSERT_EQ(line.points.size(), 50u);
    EXPECT_FLOAT_EQ(line.x, 160);
    EXPECT_FLOAT_EQ(line.y, 240);
    EXPECT_FLOAT_EQ(line.mx, 160);
    EXPECT_FLOAT_EQ(line.my, 240);
    // Points are stored relative to the line's own position, so the two are added. Index 49 is the
    // last of the first half, at about y 143.
    EXPECT_NEAR(line.y + line.points.back().y, 240 - 200 * fraction(0.49), 1e-3);
    EXPECT_FLOAT_EQ(line.strokeWidth, 6);
    EXPECT_NEAR(line.color.a, 50.0 / 255, 1e-6);
    EXPECT_FLOAT_EQ(line.color.r + line.color.g + line.color.b, 0);
}

TEST_F(Curve, VirusLineCoversAllSamplesAndLeavesTheStepperAlone) {
    const int k = curve::nextSample();
    eng::Ref<game::PathLine> line = curve::getLine(100, 400, 200, 200);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->points.size(), 100u);
    EXPECT_NEAR(line->x + line->points.back().x, 100 + 100 * fraction(0.99), 1e-3);
    EXPECT_NEAR(line->y + line->points.back().y, 400 - 200 * fraction(0.99), 1e-3);
    EXPECT_EQ(curve::nextSample(), k);
    ticks(3);
    // With no jump samples the stepper has nothing to walk, so ticks leave the character upright.
    EXPECT_FLOAT_EQ(plane->rotation, 0);  // no jump path was ever made
}

// SetUp has loaded once already. A second listener would move the character twice in a tick, so
// further loads must add none.
TEST_F(Curve, StepperIsRegisteredOnce) {
    const size_t listeners = eng::ticks().size();
    curve::load();
    curve::load();
    EXPECT_EQ(eng::ticks().size(), listeners);
}

TEST_F(Curve, SquidPlaysItsRun) {
    eng::Ref<game::Squid> squid = curve::getSquid();
    ASSERT_TRUE(squid);
    EXPECT_EQ(squid->sequence(), "squidRun");
    EXPECT_TRUE(squid->isPlaying());
    EXPECT_EQ(squid->currentFrame().sheet->file, "assets/squid.png");
    EXPECT_EQ(squid->currentFrame().sheet->frames.size(), 9u);
    squid->setSequence("squidbing");
    EXPECT_EQ(squid->currentFrame().frame, 5);
}

// One row for each character. The frame fields are frame numbers within the sheet, not positions
// within a sequence, and w and h are the size of the picture.
struct CharacterCase {
    const char* type;
    const char* sheet;
    float w, h;
    int frames;
    int firstRunFrame, firstEatFrame;
    const char* gameOver;
};

TEST_F(Curve, EachTypeYieldsItsPlaneRunAndPlaneEat) {
    const CharacterCase cases[] = {
        {"one", "assets/game_jiqiren_1.png", 82, 106, 5, 1, 4, "assets/gameover_1.png"},
        {"two", "assets/game_jiqiren_4.png", 84, 88, 4, 2, 4, "assets/gameover_5.png"},
        {"three", "assets/game_jiqiren_2.png", 147, 125, 6, 1, 4, "assets/gameover_2.png"},
        {"four", "assets/game_jiqiren_5.png", 176, 152, 8, 5, 6, "assets/gameover_3.png"},
        {"five", "assets/game_jiqiren_3.png", 90, 106, 8, 1, 1, "assets/gameover_4.png"},
        {"nobody", "assets/game_jiqiren_1.png", 82, 106, 5, 1, 4, "assets/gameover_1.png"},  // falls back to "one"
    };
    for (const CharacterCase& c : cases) {
        SCOPED_TRACE(c.type);
        eng::Ref<game::Plane> p = curve::getPlane(c.type);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->path, c.gameOver);
        EXPECT_EQ(p->sequence(), "planeRun");
        // A character comes stopped at its first run frame, unlike the squid, so the caller has to
        // start it.
        EXPECT_FALSE(p->isPlaying());
        EXPECT_EQ(p->parent(), &eng::scene().stage());
        ASSERT_EQ(p->frames.size(), size_t(c.frames));
        EXPECT_EQ(p->currentFrame().sheet->file, c.sheet);
        EXPECT_FLOAT_EQ(p->localBounds().width(), c.w);
        EXPECT_FLOAT_EQ(p->localBounds().height(), c.h);
        EXPECT_EQ(p->currentFrame().frame, c.firstRunFrame);
        // Changing the sequence also moves to that sequence's first frame, before play is called.
        p->setSequence("planeEat");
        EXPECT_EQ(p->sequence(), "planeEat");
        EXPECT_EQ(p->currentFrame().frame, c.firstEatFrame);
        // "planeEat" plays once, "planeRun" loops.
        p->play();
        ticks(60);
        EXPECT_FALSE(p->isPlaying());
        p->setSequence("planeRun");
        p->play();
        ticks(60);
        EXPECT_TRUE(p->isPlaying());
    }
}

}  // namespace
