/*
 * Checks the life of a run outside pauses and tools: how the screen is layered when it is built,
 * how an idle track channel is refilled, what the state dump reports, and what restart and the way
 * to the menu clear away. The tests act on the shared run object and compare it with what the
 * harness sees on the screen.
 */
#include "game_fixture.h"

namespace {

class Run : public GameRun {
protected:
    void SetUp() override { enterRun(); }
};

TEST_F(Run, SetUpBuildsTheScreenInItsGroups) {
    const auto& r = run();
    EXPECT_EQ(h.state()["screen"], "gameView");
    // Bottom to top, then the objects of no group above them.
    const eng::Group& stage = eng::scene().stage();
    // A higher index in the stage is drawn later and so lies on top; the nodes belong to no group
    // and must come after all four.
    const int back = stage.indexOf(*r.backGroup.get()), node = stage.indexOf(*r.nodeGroup.get()),
              hud = stage.indexOf(*r.hudGroup.get()), top = stage.indexOf(*r.topGroup.get());
    EXPECT_LT(back, node);
    EXPECT_LT(node, hud);
    EXPECT_LT(hud, top);
    EXPECT_GT(stage.indexOf(*r.field.nodes().front().get()), top);
    ASSERT_TRUE(h.findImage("assets/game_bg.png"));
    auto pause = h.findImage("assets/game_pause.png");
    ASSERT_TRUE(pause);
    EXPECT_FLOAT_EQ((*pause)["x"].get<float>(), W() * 586 / 640);
    EXPECT_FLOAT_EQ((*pause)["y"].get<float>(), H() * 827 / 960);
    auto score = h.findText("0");
    ASSERT_TRUE(score);
    EXPECT_FLOAT_EQ((*score)["x"].get<float>(), 93.5f + 40);
    EXPECT_EQ(r.ring->parent(), r.hudGroup.get());
    EXPECT_EQ(r.ring->currentFrame(), 1);
    EXPECT_EQ(r.skills.size(), 5u);
    EXPECT_EQ(r.plane->sequence(), "planeRun");
    EXPECT_TRUE(r.plane->isPlaying());
    // The overlay is looked for after a short wait. It has to exist, hidden, although no whale is
    // active.
    h.wait(20);
    ASSERT_TRUE(r.whaleOverlay);
    EXPECT_FALSE(r.whaleOverlay->isVisible);
    // The game track on channel 1, the menu music stopped.
    EXPECT_TRUE(eng::audio().isPlaying(1));
    EXPECT_FALSE(eng::audio().isPlaying(2));
}

TEST_F(Run, AnIdleGameTrackChannelGetsANewTrack) {
    eng::audio().stop(1);
    // Drops the events up to the stop, so the one event counted below is the new track. Either of
    // the two files is a valid choice.
    h.must("dump audio");
    h.wait(20);
    const auto events = h.must("dump audio")["events"];
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["channel"], 1);
    EXPECT_TRUE(events[0]["file"] == "music/bg_music_1.mp3" || events[0]["file"] == "music/bg_music_2.mp3");
    EXPECT_EQ(events[0]["loops"], 0);
}

TEST_F(Run, DumpStateTellsTheRun) {
    // The label rounds down, so a height of 50.5 reads "50", while the results screen stores 51.
    ASSERT_TRUE(touch(make(Kind::Normal, W() / 2 + 10, H() / 2 - 50.5f)));
    const auto s = h.state();
    EXPECT_DOUBLE_EQ(s["height"].get<double>(), 50.5);
    EXPECT_DOUBLE_EQ(s["ring"].get<double>(), 1.0);
    EXPECT_EQ(s["mode"], "normal");
    EXPECT_EQ(s["autoJumps"], 0);
    EXPECT_EQ(s["paused"], false);
    EXPECT_TRUE(s["tool"].is_null());
    EXPECT_EQ(s["score"], "50");
}

TEST_F(Run, RestartKeepsTheHeightAndLeavesNothingBehind) {
    const size_t listeners = eng::ticks().size();
    // A real landing first, so that the old run has a countdown and listeners that restart must
    // remove.
    ASSERT_TRUE(touch(*nodeAt(60, 175)));
    h.wait(200);
    gameView::restart(123.5);
    h.wait(20);
    EXPECT_TRUE(logged("removeAll"));
    EXPECT_DOUBLE_EQ(run().height, 123.5);
    EXPECT_EQ(run().scoreLabel->text(), "123");
    EXPECT_EQ(h.findAllImages("assets/game_bg.png").size(), 1u);
    EXPECT_TRUE(h.findImage("assets/guide_hand.png"));
    EXPECT_EQ(eng::ticks().size(), listeners);  // the eat check went with the old run
    // Past the 5200 ms in which the old landing's countdown would have ended the run.
    h.wait(10000);
    EXPECT_FALSE(logged("[gameView] countdownOver"));
}

TEST_F(Run, GotoMenuLeavesForTheMenuWithHeightZero) {
    ASSERT_TRUE(touch(*nodeAt(60, 175)));
    // Called right after the landing, with the scroll still under way, so its remaining steps must
    // not touch a run that is gone.
    gameView::gotoMenu();
    h.wait(20);
    EXPECT_EQ(h.state()["screen"], "mainView");
    EXPECT_EQ(run().height, 0);
    EXPECT_FALSE(h.findImage("assets/game_bg.png"));
    EXPECT_FALSE(h.findImage("assets/guide_words.png"));
    EXPECT_FALSE(eng::audio().isPlaying(1));
    EXPECT_TRUE(run().field.nodes().empty());
}

}  // namespace
