/*
 * Plays strips of four images with different start, end, loop and remove options, and compares the
 * frame on show after each engine tick. An animation keeps its images as children and shows one by
 * making it visible, so the helpers read visibility. Play shows its first frame at once, and each
 * tick then moves one frame on. The fixture's pointer does not keep the animation alive, so it
 * must be replaced or dropped after a removal.
 */
#include "game/movieclip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"

namespace {

class MovieClip : public testing::Test {
protected:
    eng::headless::Harness h{app::automationHooks()};
    movieclip::Anim* anim = nullptr;

    void SetUp() override { makeAnim(); }
    void makeAnim() {
        anim = &movieclip::newAnim(
            nullptr, {"assets/round01.png", "assets/round02.png", "assets/round03.png", "assets/round04.png"});
    }
    // The frames shown (1-based); exactly one is expected.
    std::vector<int> shown() const {
        std::vector<int> out;
        for (size_t i = 0; i < anim->numChildren(); ++i)
            if (anim->child(i)->isVisible) out.push_back(int(i) + 1);
        return out;
    }
    // The one frame shown, or minus how many are.
    int showing() const {
        // No visible frame gives 0 and two give -2, so neither can pass for an expected frame
        // number.
        auto s = shown();
        return s.size() == 1 ? s[0] : -int(s.size());
    }
    int tick() {
        h.session().tick();
        return showing();
    }
    // Playing without options is a separate call, not a play with default ones: it keeps the
    // options of the earlier play.
    void play(const std::optional<movieclip::PlayOptions>& options) {
        if (options)
            anim->play(*options);
        else
            anim->play();
    }
};

// The bounds are doubles so that cases can pass NaN and infinity. The loop stays at its default,
// which repeats without end.
movieclip::PlayOptions frames(double start, double end) {
    movieclip::PlayOptions o;
    o.startFrame = start;
    o.endFrame = end;
    return o;
}
movieclip::PlayOptions loops(double start, double end, double loop) {
    movieclip::PlayOptions o = frames(start, end);
    o.loop = loop;
    return o;
}

struct Play {
    std::optional<movieclip::PlayOptions> options;  // none: play() without options
    // Decides which frame the earlier play leaves on show when the next one begins.
    int ticks;                                      // stepped before the next play
};

struct PlayCase {
    const char* name;
    std::vector<Play> earlier;
    std::optional<movieclip::PlayOptions> options;  // of the play watched
    std::vector<int> seen;                          // the frame shown at once, then after each tick
    bool stepping;                                  // after the last tick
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

TEST_F(MovieClip, EachPlayShowsItsFramesInTurn) {
    const double nan = std::nan("");
    // Examples: from 3 to 2 the strip runs 3, 4, 1, 2 and then 3 again. Two loops over 1 to 4 show
    // eight frames, then hold 4 with stepping off. After frames(1, 2) and one tick, frame 2 is on
    // show; the new play must hide it, or two frames would be visible and the helper would give
    // -2.
    const PlayCase cases[] = {
        {"equal start and end hold that frame", {}, frames(3, 3), {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, true},
        {"start 0 falls back to the first frame", {}, frames(0, 2), {1, 2, 1, 2}, true},
        {"a start past the strip falls back to the first frame", {}, frames(5, 2), {1, 2, 1, 2}, true},
        {"end 0 falls back to the last frame", {}, frames(3, 0), {3, 4, 3, 4}, true},
        {"an end past the strip falls back to the last frame", {}, frames(3, 5), {3, 4, 3, 4}, true},
        {"an end before the start wraps round the strip", {}, frames(3, 2), {3, 4, 1, 2, 3}, true},
        {"NaN frames fall back to the whole strip", {}, frames(nan, nan), {1, 2, 3, 4, 1}, true},
        {"infinite frames fall back to the whole strip", {}, frames(-INFINITY, INFINITY), {1, 2, 3, 4, 1}, true},
        {"options while stepping hide the frame left on show", {{frames(1, 2), 1}}, frames(3, 4), {3, 4, 3, 4}, true},
        {"without options at first all frames run", {}, std::nullopt, {1, 2, 3, 4, 1, 2}, true},
        {"without options the earlier ones stay", {{frames(2, 2), 1}}, std::nullopt, {2, 2, 2, 2, 2, 2}, true},
        {"without options while stepping only the start frame shows",
         {{std::nullopt, 2}},
         std::nullopt,
         {1, 2, 3, 4, 1},
         true},
        {"two loops over all frames stop on the last",
         {},
         loops(1, 4, 2),
         {1, 2, 3, 4, 1, 2, 3, 4, 4, 4, 4, 4, 4},
         false},
        {"a negative loop means without end", {}, loops(1, 2, -3), {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, true},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new animation, because options outlive a play and would leak into the
        // cases without any.
        anim->removeSelf();
        makeAnim();
        for (const Play& p : c.earlier) {
            play(p.options);
            for (int i = 0; i < p.ticks; ++i) tick();
        }
        play(c.options);
        // The first entry is read before any tick, since play itself must show the start frame.
        std::vector<int> seen = {showing()};
        while (seen.size() < c.seen.size()) seen.push_back(tick());
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(anim->isStepping(), c.stepping);
    }
}

TEST_F(MovieClip, RemoveFlagTakesTheAnimationAwayAtTheEnd) {
    eng::Ref<movieclip::Anim> ref(anim);
    movieclip::PlayOptions o = loops(1, 2, 1);
    o.remove = true;
    anim->play(o);
    // One loop over two frames: play shows 1, this tick shows 2, and the next tick ends the loop
    // and removes the animation.
    h.session().tick();
    EXPECT_TRUE(ref);
    h.session().tick();
    EXPECT_FALSE(ref);
}

TEST_F(MovieClip, RemovedAnimationStopsStepping) {
    const size_t before = eng::ticks().size();
    anim->play(frames(1, 4));
    // A playing animation holds exactly one entry in the tick list.
    EXPECT_EQ(eng::ticks().size(), before + 1);
    anim->removeSelf();
    anim = nullptr;
    // Stepping after the removal shows that the entry is gone and that no tick touches the removed
    // object.
    h.session().tick();
    h.session().tick();
    EXPECT_EQ(eng::ticks().size(), before);
}

}  // namespace
