#include "game/movieclip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"

namespace {

class MovieClip : public testing::Test {
  protected:
    eng::headless::Harness h{app::automationHooks()};
    movieclip::Anim* anim = nullptr;

    void SetUp() override {
        anim = &movieclip::newAnim(nullptr, {"assets/round01.png", "assets/round02.png", "assets/round03.png",
                                             "assets/round04.png"});
    }
    // The frames shown (1-based); exactly one is expected.
    std::vector<int> shown() const {
        std::vector<int> out;
        for (size_t i = 0; i < anim->numChildren(); ++i)
            if (anim->child(i)->isVisible) out.push_back(int(i) + 1);
        return out;
    }
    int tick() {
        h.session().tick();
        auto s = shown();
        return s.size() == 1 ? s[0] : -int(s.size());
    }
    static movieclip::PlayOptions frames(double start, double end) {
        movieclip::PlayOptions o;
        o.startFrame = start;
        o.endFrame = end;
        return o;
    }
};

TEST_F(MovieClip, NewAnimationShowsNothingAndDoesNotStep) {
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(anim->isStepping());
    ASSERT_EQ(anim->numChildren(), 4u);
    const auto* image = static_cast<const eng::Image*>(anim->child(2));
    EXPECT_EQ(image->file, "assets/round03.png");
    EXPECT_FLOAT_EQ(image->width, 300.5f);
    EXPECT_FLOAT_EQ(image->height, 300.5f);
}

TEST_F(MovieClip, EqualStartAndEndHoldThatFrame) {
    anim->play(frames(3, 3));
    EXPECT_EQ(shown(), std::vector<int>{3});
    for (int i = 0; i < 10; ++i) EXPECT_EQ(tick(), 3);
}

TEST_F(MovieClip, OutOfRangeFramesFallBackToTheWholeStrip) {
    struct Case {
        double start, end;
        std::vector<int> seen;
    };
    const Case cases[] = {{0, 2, {1, 2, 1, 2}},
                          {5, 2, {1, 2, 1, 2}},
                          {3, 0, {3, 4, 3, 4}},
                          {3, 5, {3, 4, 3, 4}},
                          {3, 2, {3, 4, 1, 2, 3}},
                          {std::nan(""), std::nan(""), {1, 2, 3, 4, 1}},
                          {-INFINITY, INFINITY, {1, 2, 3, 4, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        anim->play(frames(c.start, c.end));
        std::vector<int> seen = shown();
        while (seen.size() < c.seen.size()) seen.push_back(tick());
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(MovieClip, PlayWithoutOptionsKeepsTheEarlierOnes) {
    anim->play(frames(2, 2));
    tick();
    anim->play();
    EXPECT_EQ(shown(), std::vector<int>{2});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tick(), 2);
}

TEST_F(MovieClip, PlayWithoutOptionsAtFirstRunsThroughAllFrames) {
    anim->play();
    std::vector<int> seen = shown();
    for (int i = 0; i < 5; ++i) seen.push_back(tick());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 1, 2}));
}

TEST_F(MovieClip, PlayWithoutOptionsWhileSteppingShowsOnlyTheStartFrame) {
    anim->play();
    tick();
    tick();
    anim->play();
    EXPECT_EQ(shown(), std::vector<int>{1});
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) seen.push_back(tick());
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 1}));
}

TEST_F(MovieClip, TwoLoopsOverAllFramesStopOnTheLast) {
    movieclip::PlayOptions o = frames(1, 4);
    o.loop = 2;
    anim->play(o);
    std::vector<int> seen = shown();
    for (int i = 0; i < 7; ++i) seen.push_back(tick());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tick(), 4);
    EXPECT_FALSE(anim->isStepping());
}

TEST_F(MovieClip, RemoveFlagTakesTheAnimationAwayAtTheEnd) {
    eng::Ref<movieclip::Anim> ref(anim);
    movieclip::PlayOptions o = frames(1, 2);
    o.loop = 1;
    o.remove = true;
    anim->play(o);
    h.session().tick();
    EXPECT_TRUE(ref);
    h.session().tick();
    EXPECT_FALSE(ref);
}

TEST_F(MovieClip, NegativeLoopMeansWithoutEnd) {
    movieclip::PlayOptions o = frames(1, 2);
    o.loop = -3;
    anim->play(o);
    for (int i = 0; i < 9; ++i) tick();
    EXPECT_TRUE(anim->isStepping());
}

TEST_F(MovieClip, RemovedAnimationStopsStepping) {
    const size_t before = eng::ticks().size();
    anim->play(frames(1, 4));
    EXPECT_EQ(eng::ticks().size(), before + 1);
    anim->removeSelf();
    anim = nullptr;
    h.session().tick();
    h.session().tick();
    EXPECT_EQ(eng::ticks().size(), before);
}

}  // namespace
