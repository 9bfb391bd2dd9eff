/*
 * Drives tweens and timers with a made-up clock: each eng::stepFrame(t) sets the frame time to t
 * milliseconds and runs one pass, so no test waits in real time. Tests start work through tweens()
 * or timers(), step to chosen times, then read object properties, recorded firings and the
 * running, active or paused state. Scene, tweens and timers are reached through global accessors
 * and share that one clock, which the expected times take to be 0 at the start. Table tests call
 * eng::resetEngine() before each case for that reason, and take their handles only after it.
 */
#include <cmath>

#include "engine/motion/easing.h"
#include "tests/engine/engine_fixture.h"

namespace {

using eng::scene;
using eng::timers;
using eng::tweens;
using enginetest::EngineTest;

class MotionTest : public EngineTest {};

// The ends are compared with EXPECT_EQ because a tween must land on its target exactly. The bare
// formula 1 - 2^(-10t) gives about 0.99902 at t = 1, so OutExpo needs its end value made exact.
TEST(Easing, EndsAreExactAndOutExpoRunsAhead) {
    for (eng::Easing e : {eng::Easing::Linear, eng::Easing::OutExpo}) {
        EXPECT_EQ(eng::ease(e, 0), 0);
        EXPECT_EQ(eng::ease(e, 1), 1);
    }
    EXPECT_FLOAT_EQ(eng::ease(eng::Easing::Linear, 0.25f), 0.25f);
    // 1 - 2^-5 = 0.96875 at half time, where Linear is only at 0.5.
    EXPECT_FLOAT_EQ(eng::ease(eng::Easing::OutExpo, 0.5f), 1 - std::pow(2.0f, -5.0f));
}

TEST_F(MotionTest, TweenRunsFromTheValueAtCreationAndCompletesExactlyThenCalls) {
    auto& r = scene().newRect(nullptr, 10, 0, 1, 1);
    float seenAtComplete = -1;
    eng::TweenSpec params;
    params.x = 110;
    params.timeMs = 100;
    params.onComplete = [&] { seenAtComplete = r.x; };
    eng::TweenId id = tweens().to(r.handle(), std::move(params));
    r.x = 1000;  // a later change does not move the start
    // Half of 100 ms: 10 + (110 - 10) * 0.5 = 60. A start read at the first step would be 1000 and
    // give 555 here.
    eng::stepFrame(50);
    EXPECT_FLOAT_EQ(r.x, 60);
    EXPECT_TRUE(tweens().isRunning(id));
    // 30 ms past the end: progress stops at 1, so x is exactly 110 and not the 140 that running on
    // would give.
    eng::stepFrame(130);
    EXPECT_EQ(r.x, 110);
    EXPECT_EQ(seenAtComplete, 110);  // applied before the callback
    EXPECT_FALSE(tweens().isRunning(id));
    tweens().cancel(id);  // done already: harmless
}

// Both tweens start from xScale 1 and overlap on that property alone. The contest is settled per
// property, so the loser goes on running for alpha.
TEST_F(MotionTest, LaterTweenWinsOnASharedProperty) {
    auto& r = scene().newRect(nullptr, 0, 0, 1, 1);
    eng::TweenSpec first;
    first.xScale = 2;
    first.alpha = 0;
    first.timeMs = 1000;
    eng::TweenSpec second;
    second.xScale = 10;
    second.timeMs = 500;
    tweens().to(r.handle(), first);
    tweens().to(r.handle(), second);
    // The second is at 250 / 500 = 0.5, so xScale is 5.5, where the first alone would have it at
    // 1.25. The first is at 250 / 1000 for alpha: 1 - 0.25 = 0.75.
    eng::stepFrame(250);
    EXPECT_FLOAT_EQ(r.xScale, 1 + 9 * 0.5f);
    EXPECT_FLOAT_EQ(r.alpha, 0.75f);  // the first still drives what the second leaves alone
    // At 500 the first tween is only half done and would write 1.5, so an exact 10 shows that it
    // no longer reaches xScale.
    eng::stepFrame(500);
    EXPECT_EQ(r.xScale, 10);
}

TEST_F(MotionTest, CompletionMayRemoveItsTargetAndStartTweens) {
    auto& r = scene().newRect(nullptr, 0, 0, 1, 1);
    // The callback keeps the handle and not the reference, because the rectangle is gone once
    // remove() has run.
    eng::Handle h = r.handle();
    eng::TweenId next = 0;
    eng::TweenSpec params;
    params.alpha = 0;
    params.timeMs = 10;
    params.onComplete = [&] {
        scene().remove(h);
        eng::TweenSpec wait;
        // An empty target handle makes the tween a plain wait. With 0 ms it is over in the first
        // pass that sees it, which here is the one at 11.
        wait.timeMs = 0;
        next = tweens().to({}, wait);
    };
    tweens().to(h, params);
    eng::stepFrame(10);
    EXPECT_EQ(scene().resolve(h), nullptr);
    EXPECT_TRUE(tweens().isRunning(next));  // started during the pass: runs from the next one
    eng::stepFrame(11);
    EXPECT_FALSE(tweens().isRunning(next));
    // Finished tweens also leave the list, including the one whose target was removed by its own
    // completion.
    EXPECT_EQ(tweens().size(), 0u);
}

TEST_F(MotionTest, TweenEndsQuietlyWhenItsTargetOrOwnerIsGone) {
    auto& screen = scene().newGroup();
    // The rectangle is a child of the group, so removing the group takes away this tween's target.
    // The other rectangle sits on the stage and outlives the group, so its tween can end only
    // through its owner.
    auto& r = scene().newRect(&screen, 0, 0, 1, 1);
    auto& other = scene().newRect(nullptr, 0, 0, 1, 1);
    int completions = 0;
    eng::TweenSpec params;
    params.x = 100;
    params.timeMs = 100;
    params.onComplete = [&] { ++completions; };
    eng::TweenId onTarget = tweens().to(r.handle(), params);
    // The spec is used again after the first to(), so the two tweens differ only in target and
    // owner and count into the same variable.
    params.owner = screen.handle();
    eng::TweenId owned = tweens().to(other.handle(), params);
    eng::TweenSpec pause;
    pause.timeMs = 50;
    pause.owner = screen.handle();
    eng::TweenId waiting = tweens().to({}, pause);
    eng::stepFrame(10);
    screen.removeSelf();
    // Past the 100 ms and the 50 ms ends, so a tween still alive would have completed by now and
    // raised the count.
    eng::stepFrame(200);
    EXPECT_FALSE(tweens().isRunning(onTarget));
    EXPECT_FALSE(tweens().isRunning(owned));
    EXPECT_FALSE(tweens().isRunning(waiting));
    EXPECT_EQ(completions, 0);
    // 100 * 10 / 100 = 10, the value of the last step before the owner went. An ended tween
    // neither jumps to its goal nor goes back to its start.
    EXPECT_FLOAT_EQ(other.x, 10);
}

TEST_F(MotionTest, CancelOwnedByEndsOnlyThatOwnersTweensAndTimers) {
    auto& a = scene().newGroup();
    auto& b = scene().newGroup();
    eng::TweenSpec params;
    params.timeMs = 100;
    params.owner = a.handle();
    eng::TweenId ta = tweens().to({}, params);
    params.owner = b.handle();
    eng::TweenId tb = tweens().to({}, params);
    eng::TimerId ma = timers().after(
        50, [] {}, a.handle());
    eng::TimerId mb = timers().after(
        50, [] {}, b.handle());
    // Tweens and timers are cancelled by separate calls. Both groups are still alive and no frame
    // is stepped, so the end comes from these calls and takes effect at once.
    tweens().cancelOwnedBy(a.handle());
    timers().cancelOwnedBy(a.handle());
    EXPECT_FALSE(tweens().isRunning(ta));
    EXPECT_TRUE(tweens().isRunning(tb));
    EXPECT_FALSE(timers().isActive(ma));
    EXPECT_TRUE(timers().isActive(mb));
}

TEST_F(MotionTest, TimerFiresAtTickBoundariesWithCountsAndCatchesUpOnePerTick) {
    std::vector<std::pair<uint64_t, int>> fired;
    // 100 ms apart, three times in all. The count handed to the callback starts at 1.
    eng::TimerId id = timers().start(100, 3, [&](const eng::TimerEvent& e) {
        fired.push_back({eng::nowMs(), e.count});
    });
    // 99 is too early and 100 fires count 1. At 350 two firings are overdue, but only count 2
    // comes, and count 3 follows at 360. Due times stay on the 100 ms grid: counted from the late
    // firing at 350, the third would be due at 450 and come at 500. 370 and 500 show that nothing
    // follows the third.
    for (uint64_t t : {99, 100, 150, 350, 360, 370, 500}) eng::stepFrame(t);
    // Due at 100, 200, 300: the late ones fire one per tick.
    std::vector<std::pair<uint64_t, int>> expected = {{100, 1}, {350, 2}, {360, 3}};
    EXPECT_EQ(fired, expected);
    EXPECT_FALSE(timers().isActive(id));
}

TEST_F(MotionTest, PauseKeepsTheTimeLeftAndResumeGoesOn) {
    std::vector<uint64_t> fired;
    // 0 iterations means that it repeats until it is cancelled.
    eng::TimerId id = timers().start(100, 0, [&](const eng::TimerEvent& e) {
        fired.push_back(eng::nowMs());
        // The time is pushed first, so the vector's size is already the number of this firing.
        EXPECT_EQ(e.count, int(fired.size()));
    });
    eng::stepFrame(100);
    eng::stepFrame(130);
    timers().pause(id);  // 70 ms left
    timers().pause(id);  // twice: still 70
    EXPECT_TRUE(timers().isPaused(id));
    EXPECT_TRUE(timers().isActive(id));
    // The firing that was due at 200 must not come while the timer is paused, however far the
    // clock goes.
    eng::stepFrame(1000);
    // The 70 ms count from the frame time 1000, so the next firing is at 1070 and 1069 is still
    // too early. After it the full 100 ms apply again, which gives 1170.
    timers().resume(id);
    eng::stepFrame(1069);
    eng::stepFrame(1070);
    eng::stepFrame(1170);
    std::vector<uint64_t> expected = {100, 1070, 1170};
    EXPECT_EQ(fired, expected);
    // The second cancel meets a dead id and must do nothing. The step to 5000 would fire the timer
    // again if it were still there.
    timers().cancel(id);
    timers().cancel(id);
    eng::stepFrame(5000);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(MotionTest, TimerStartedOrCancelledInACallbackTakesEffectFromTheNextPass) {
    int inner = 0, victim = 0;
    // Declared before the first timer and captured by reference, because the victim's id is known
    // only after that timer has been created.
    eng::TimerId victimId = 0;
    timers().after(10, [&] {
        timers().cancel(victimId);  // later in this pass: skipped
        // With 0 ms it is due at once, yet it waits for the next pass. So a callback that keeps
        // starting timers cannot hold a frame in an endless loop.
        timers().after(0, [&] { ++inner; });
    });
    victimId = timers().after(10, [&] { ++victim; });
    // Both timers are due at 10 and fire in the order they were started, so the cancel comes
    // before the victim's turn.
    eng::stepFrame(10);
    EXPECT_EQ(victim, 0);
    EXPECT_EQ(inner, 0);
    eng::stepFrame(11);
    EXPECT_EQ(inner, 1);
}

TEST_F(MotionTest, TimerAndTweenStartedBeforeTheFramesTimersCountFromTheFramesTime) {
    auto& r = scene().newRect(nullptr, 0, 0, 1, 1);
    std::vector<uint64_t> fired;
    eng::stepFrame(100);
    // Posted after the frame at 100, while the clock still reads 100. Counted from there, the
    // timer would be due at 110 and fire in the 116 frame, and the tween would already have x at
    // 16.
    eng::postToEventThread([&] {  // runs at the start of the 116 frame, as input does
        timers().after(10, [&] { fired.push_back(eng::nowMs()); });
        eng::TweenSpec params;
        params.x = 100;
        params.timeMs = 100;
        tweens().to(r.handle(), params);
    });
    eng::stepFrame(116);
    EXPECT_EQ(r.x, 0);
    // The timer is due at 116 + 10 = 126, so 125 is the last millisecond without a firing. At 126
    // the tween is 10 of its 100 ms along, so x is 10.
    eng::stepFrame(125);
    EXPECT_TRUE(fired.empty());
    eng::stepFrame(126);
    EXPECT_EQ(fired, std::vector<uint64_t>{126});
    EXPECT_FLOAT_EQ(r.x, 10);
}

TEST_F(MotionTest, TimerOfAGoneOwnerEndsQuietly) {
    auto& g = scene().newGroup();
    int fired = 0;
    eng::TimerId id = timers().start(
        10, 0, [&](const eng::TimerEvent&) { ++fired; }, g.handle());
    eng::stepFrame(10);
    // No cancel is called. The pass at 20 finds the owner gone, drops the timer and does not call
    // back.
    g.removeSelf();
    eng::stepFrame(20);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timers().isActive(id));
}

// A group's timer and another group's, both of 100 ms from 0. Right after the
// frame at `pauseAt` the group's timers are paused, after the one at
// `resumeAt` resumed, after the one at `goneAt` the group is removed (-1:
// never). Frames every 10 ms.
TEST_F(MotionTest, TimersPauseAndResumeByOwnerKeepingTheTimeLeft) {
    struct Case {
        const char* what;
        int iterations;
        // The loop starts at 10, so -1 matches no frame and that step is left out.
        int pauseAt, resumeAt, goneAt;
        std::vector<uint64_t> fired;
        bool activeAtEnd, pausedAtEnd;
    };
    // Paused at 40, 60 ms are left, so a resume at 100 fires at 160. The repeating timer fires at
    // 100, is paused at 150 with 50 ms left and resumed at 300: it fires at 350, 450 and 550, and
    // 650 lies past the last frame. In the last case the owner goes at 50, so the resume at 100
    // has nothing to wake.
    const Case cases[] = {
        {"paused with 60 ms left", 1, 40, 100, -1, {160}, false, false},
        {"paused for good", 1, 40, -1, -1, {}, true, true},
        {"resumed without a pause", 1, -1, 50, -1, {100}, false, false},
        {"repeating, paused between firings", 0, 150, 300, -1, {100, 350, 450, 550}, true, false},
        {"paused once done", 1, 150, -1, -1, {100}, false, false},
        {"paused, then its owner removed: ends", 1, 40, 100, 50, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::resetEngine();
        eng::Handle owner = scene().newGroup().handle();
        eng::Handle other = scene().newGroup().handle();
        std::vector<uint64_t> fired, otherFired;
        auto firing = [&](const eng::TimerEvent&) { fired.push_back(eng::nowMs()); };
        auto otherFiring = [&] { otherFired.push_back(eng::nowMs()); };
        eng::TimerId id = timers().start(100, c.iterations, firing, owner);
        // The control: it must fire at 100 in every case, whatever is done to the first owner's
        // timer.
        timers().after(100, otherFiring, other);
        for (int t = 10; t <= 600; t += 10) {
            // The frame runs before the pause, resume or removal of the same time, so a firing due
            // in that frame has already happened.
            eng::stepFrame(uint64_t(t));
            if (t == c.pauseAt) timers().pauseOwnedBy(owner);
            if (t == c.resumeAt) timers().resumeOwnedBy(owner);
            if (t == c.goneAt) scene().remove(owner);
        }
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(otherFired, std::vector<uint64_t>{100});
        // A timer paused for good is still active as well as paused. Pausing one that has finished
        // does not bring it back in either sense.
        EXPECT_EQ(timers().isActive(id), c.activeAtEnd);
        EXPECT_EQ(timers().isPaused(id), c.pausedAtEnd);
    }
}

// x from 0 to 100 in 100 ms for a group's tween and for another's, started at
// 0. Right after the frame at `pauseAt` the first is paused, after the one at
// `resumeAt` resumed (-1: never), by its id or by its owner.
TEST_F(MotionTest, APausedTweenKeepsItsProgressAndGoesOnFromThere) {
    struct Case {
        const char* what;
        bool byOwner;
        int pauseAt, resumeAt;
        float xAt60;
        int doneAt;  // -1: never
    };
    // Paused at 30 with 70 ms left, x holds at 30, and a resume at 80 completes at 150. Paused at
    // 0 and resumed at 50, x is 10 at time 60 and all 100 ms are still to run, so that also ends
    // at 150.
    const Case cases[] = {
        {"never paused", false, -1, -1, 60, 100},
        {"paused for 50 ms", false, 30, 80, 30, 150},
        {"paused for 50 ms by owner", true, 30, 80, 30, 150},
        {"paused before its first step", false, 0, 50, 10, 150},
        {"paused for good", true, 30, -1, 30, -1},
        {"resumed without a pause", false, -1, 50, 60, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::resetEngine();
        auto& g = scene().newGroup();
        auto& r = scene().newRect(&g, 0, 0, 1, 1);
        auto& o = scene().newRect(nullptr, 0, 0, 1, 1);
        int doneAt = -1, otherDoneAt = -1;
        eng::TweenSpec params;
        params.x = 100;
        params.timeMs = 100;
        params.owner = g.handle();
        params.onComplete = [&] { doneAt = int(eng::nowMs()); };
        eng::TweenId id = tweens().to(r.handle(), params);
        // The control tween gets a new group as its owner, so pausing or resuming by the first
        // owner must leave it to finish at 100.
        params.owner = scene().newGroup().handle();
        params.onComplete = [&] { otherDoneAt = int(eng::nowMs()); };
        tweens().to(o.handle(), params);
        float xAt60 = -1;
        for (int t = 0; t <= 400; t += 10) {
            // No step at 0, so that a pause at 0 reaches the tween before any pass has seen it.
            if (t > 0) eng::stepFrame(uint64_t(t));
            if (t == 60) xAt60 = r.x;
            if (t == c.pauseAt) c.byOwner ? tweens().pauseOwnedBy(g.handle()) : tweens().pause(id);
            if (t == c.resumeAt) c.byOwner ? tweens().resumeOwnedBy(g.handle()) : tweens().resume(id);
        }
        EXPECT_FLOAT_EQ(xAt60, c.xAt60);
        EXPECT_EQ(doneAt, c.doneAt);
        EXPECT_EQ(otherDoneAt, 100);
        // Only the case that never completes still has its tween at 400. A paused tween counts as
        // running too, so the two checks expect the same value.
        EXPECT_EQ(tweens().isRunning(id), c.doneAt < 0);
        EXPECT_EQ(tweens().isPaused(id), c.doneAt < 0);
    }
}

}  // namespace
