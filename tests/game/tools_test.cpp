/*
 * Checks the four tools a run can pick up: a sprint that jumps by itself, a bolted tool that turns
 * taps anywhere into jumps, a freeze that holds the ring and a whale that enlarges it. The tests
 * set a skill level, land on a node of the tool's kind and follow the ring, the effects and the
 * countdown while game time passes. They also cover how long a tool lasts, how one replaces
 * another, how a pause stretches it and how a sprint ends when it finds no target.
 */
#include <algorithm>

#include "game/nodeFactory.h"
#include "game/tools.h"
#include "game_fixture.h"

namespace {

class Tools : public GameRun {
protected:
    void SetUp() override { enterRun(); }

    static void setLevel(const std::string& skill, int level) {
        // A skill without a row is passed over silently. The tests call this before the landing,
        // so that the tool starts with the new level.
        for (gameView::Skill& s : run().skills)
            if (s.skillname == skill) s.level = level;
    }
    // Lands on a new node of the kind, a short hop up and to the right.
    void landOn(Kind kind) {
        // A landing made during a scroll is refused, so this wait belongs to the helper and has to
        // be added to a test's timing when a tool is already running.
        h.wait(100);  // the last scroll is over
        ASSERT_TRUE(touch(make(kind, W() / 2 + 20, H() / 2 - 60)));
    }
    // Frame 1 is the plain ring, 2 the freeze, 3 the sprint and 4 the bolted tool; the whale keeps
    // frame 1.
    static int ringFrame() { return run().ring->currentFrame(); }
    static float ring() { return run().ring->xScale; }
    std::string tool() {
        // Turns the null of a run without a tool into "none", so the tests can compare plain
        // strings.
        const auto t = h.state()["tool"];
        return t.is_null() ? "none" : t.get<std::string>();
    }
    bool countdownRunning() { return h.state()["countdown"].get<bool>(); }
    bool shown(const std::string& name) {
        for (const auto& o : h.scene())
            if (o.value("name", "") == name) return true;
        return false;
    }
    // Taps where no node lies (the bolted layer still takes it).
    void tapEmpty() { h.tap(12, H() * 0.62f); }
};

// jumps is the number the sprint makes by itself; the landing that starts it is not included.
struct SprintCase {
    int level, jumps;
};
class SprintLength : public Tools, public testing::WithParamInterface<SprintCase> {};

TEST_P(SprintLength, MakesItsJumpsThenTheCountdownRestarts) {
    setLevel("green", GetParam().level);
    landOn(Kind::Green);
    EXPECT_EQ(run().autoJumps, GetParam().jumps);
    EXPECT_EQ(ringFrame(), 3);
    EXPECT_TRUE(shown("sprintEffect"));
    int jumps = 0;
    // Read after the landing, so the hop onto the tool does not count. From here each change of
    // height between two ticks is one jump.
    double height = run().height;
    // At most 2000 ticks of 16 ms, or 32 seconds, so a sprint that never finishes fails the count
    // below instead of hanging.
    for (int tick = 0; tick < 2000 && run().autoJumps > 0; ++tick) {
        h.wait(16);
        if (run().height != height) ++jumps;
        height = run().height;
        // The player's own taps are refused all along.
        if (tick == 30) {
            EXPECT_FALSE(touch(make(Kind::Normal, W() / 2 - 20, H() / 2 - 40)));
        }
    }
    // One more tick, for a last jump whose height shows after autoJumps has reached 0.
    h.wait(16);
    if (run().height != height) ++jumps;
    EXPECT_EQ(jumps, GetParam().jumps);
    EXPECT_EQ(run().autoJumps, 0);
    // mode still says green although the sprint is over, so tool is the field that tells whether
    // one is running.
    EXPECT_EQ(h.state()["mode"], "green");
    EXPECT_EQ(tool(), "none");
    EXPECT_EQ(ringFrame(), 1);
    EXPECT_FALSE(shown("sprintEffect"));
    EXPECT_TRUE(countdownRunning());
}

INSTANTIATE_TEST_SUITE_P(Levels, SprintLength, testing::Values(SprintCase{0, 15}, SprintCase{5, 25}),
                         [](const testing::TestParamInfo<SprintCase>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

// ms is the whole length expected at that level, counted from the landing.
struct TimedCase {
    Kind kind;
    const char* skill;
    int level;
    uint64_t ms;
    int ringFrame;
};
class TimedTool : public Tools, public testing::WithParamInterface<TimedCase> {};

TEST_P(TimedTool, LastsItsLengthThenTheRingShrinksAgain) {
    const TimedCase c = GetParam();
    setLevel(c.skill, c.level);
    landOn(c.kind);
    const std::string name = game::kindName(c.kind);
    EXPECT_EQ(tool(), name);
    EXPECT_EQ(ringFrame(), c.ringFrame);
    h.wait(300);  // past the ring's 200 ms back to full size
    EXPECT_FALSE(countdownRunning());
    // Together with the 300 above this stops 60 ms short of the end, and the next 100 go 40 past
    // it. For 6000 ms the tool is checked at 5940 and at 6040.
    h.wait(c.ms - 360);
    EXPECT_EQ(tool(), name);
    EXPECT_FALSE(logged("[gameView] countdownOver"));
    h.wait(100);
    EXPECT_EQ(tool(), "none");
    EXPECT_EQ(ringFrame(), 1);
    EXPECT_TRUE(countdownRunning());
    EXPECT_FALSE(run().frozen);
    EXPECT_FALSE(h.state()["whale"].get<bool>());
    // The ring needs 200 ms to return to 1, then shrinks for about 1300 ms to somewhere near 0.77.
    // That holds for the whale too, whose ring comes down from 10.
    h.wait(1500);
    EXPECT_LT(ring(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimedTool,
    testing::Values(TimedCase{Kind::Yellow, "yellow", 0, 6000, 4}, TimedCase{Kind::Yellow, "yellow", 3, 9000, 4},
                    TimedCase{Kind::Blue, "blue", 0, 6000, 2}, TimedCase{Kind::Blue, "blue", 5, 16000, 2},
                    TimedCase{Kind::Purple, "purple", 0, 5000, 1}, TimedCase{Kind::Purple, "purple", 2, 9000, 1}),
    [](const testing::TestParamInfo<TimedCase>& info) {
        return std::string(info.param.skill) + "Level" + std::to_string(info.param.level);
    });

TEST_F(Tools, ABoltedToolLastsItsUnpausedTimeThroughTwoPauses) {
    setLevel("yellow", 3);
    landOn(Kind::Yellow);
    // 5000 ms of play in two parts, with 6000 ms of pauses between and after them that must not
    // count.
    const std::pair<uint64_t, uint64_t> playThenPause[] = {{2000, 5000}, {3000, 1000}};
    for (auto [play, pause] : playThenPause) {
        h.wait(play);
        gameView::pauseGame();
        h.wait(pause);
        EXPECT_EQ(tool(), "yellow");
        gameView::resumeGame();
    }
    // Level 3 lasts 9000 ms, of which 4000 remain. This stops 60 ms short of the end and the next
    // wait passes it.
    h.wait(9000 - 5000 - 60);
    EXPECT_EQ(tool(), "yellow");
    EXPECT_TRUE(run().boltedLayer);
    h.wait(100);
    EXPECT_EQ(tool(), "none");
    EXPECT_FALSE(run().boltedLayer);
}

TEST_F(Tools, AResumedSprintJumpsAgain500msLater) {
    landOn(Kind::Green);
    // Pauses inside the sprint, with jumps still to come.
    h.wait(50);
    gameView::pauseGame();
    const double height = run().height;
    h.wait(3000);
    EXPECT_EQ(run().height, height);
    gameView::resumeGame();
    // Nothing yet at 450 ms and a jump by 550, so the resumed sprint waits 500 ms before it goes
    // on.
    h.wait(450);
    EXPECT_EQ(run().height, height);
    h.wait(100);
    EXPECT_GT(run().height, height);
}

TEST_F(Tools, TapsAnywhereDuringTheBoltedToolJumpAndCountTheCombo) {
    landOn(Kind::Yellow);
    EXPECT_TRUE(shown("boltedLayer"));
    EXPECT_TRUE(h.findImage("assets/combo.png"));
    EXPECT_TRUE(h.findImage("assets/game_guide_hand.png"));
    // The combo starts as an empty label, not as "0"; the first tap writes "1".
    EXPECT_EQ(run().comboLabel->text(), "");
    for (int tap = 1; tap <= 3; ++tap) {
        const double height = run().height;
        // Gives the previous jump time to finish, since a tap during the scroll would not count.
        h.wait(100);
        tapEmpty();
        EXPECT_GT(run().height, height) << tap;
        EXPECT_EQ(run().comboLabel->text(), std::to_string(tap));
    }
    const auto s = h.state();
    EXPECT_EQ(s["combo"]["count"], 3);
    EXPECT_EQ(s["effect"], "boltedEffect");
    EXPECT_EQ(s["mode"], "yellow");
    // More than 6000 ms after the landing, so the level 0 tool is over and its layer, label and
    // guide must be gone with it.
    h.wait(6000);
    EXPECT_FALSE(h.findImage("assets/combo.png"));
    EXPECT_FALSE(h.findImage("assets/game_guide_hand.png"));
    EXPECT_FALSE(h.findImage("assets/game_guide_boom.png"));
    EXPECT_FALSE(shown("boltedLayer"));
    EXPECT_EQ(h.state()["combo"]["count"], 0);
    EXPECT_TRUE(h.state()["combo"]["label"].is_null());
    EXPECT_EQ(h.state()["mode"], "normal");
    const double height = run().height;
    tapEmpty();
    EXPECT_EQ(run().height, height);  // taps are plain again
}

TEST_F(Tools, TheTapGuideBlinks) {
    landOn(Kind::Yellow);
    // The references hold only as long as the tool runs, which the 410 ms of this test stay well
    // within.
    const eng::Image& boom = *run().tapBoom.get();
    const eng::Image& hand = *run().tapHand.get();
    EXPECT_FALSE(boom.isVisible);
    EXPECT_FLOAT_EQ(hand.x, boom.x + 30);
    // The picture switches every 200 ms: hidden at first, shown at 210, hidden again at 410. The
    // hand moves with it, 30 below the boom and then 20.
    h.wait(210);
    EXPECT_TRUE(boom.isVisible);
    EXPECT_FLOAT_EQ(hand.y, boom.y + 30);
    h.wait(200);
    EXPECT_FALSE(boom.isVisible);
    EXPECT_FLOAT_EQ(hand.y, boom.y + 20);
}

TEST_F(Tools, ThePauseButtonStillWorksOverTheBoltedLayer) {
    landOn(Kind::Yellow);
    const double height = run().height;
    // The layer takes taps anywhere on the screen, so the button has to win over it, and the tap
    // must not also count as a jump.
    h.must("tap-image assets/game_pause.png");
    EXPECT_EQ(run().height, height);
    EXPECT_EQ(run().comboCount, 0);
    EXPECT_TRUE(h.state()["paused"].get<bool>());
}

TEST_F(Tools, APausedRunJumpsByNoPath) {
    landOn(Kind::Yellow);
    gameView::pauseGame();
    const double height = run().height;
    tapEmpty();
    // Calls the jump directly, past the layer, because a pause that merely blocked taps would
    // still let this through.
    gameView::boltedNext();
    EXPECT_EQ(run().height, height);
    gameView::resumeGame();
    h.wait(20);
    tapEmpty();
    EXPECT_GT(run().height, height);
}

TEST_F(Tools, AFreezeHoldsTheRingAndPlainLandingsLeaveIt) {
    landOn(Kind::Blue);
    EXPECT_TRUE(run().frozen);
    h.wait(3000);
    EXPECT_FLOAT_EQ(ring(), 1);
    // On a run without a tool this landing would start the ring shrinking again. Here the freeze
    // has to outlast it.
    landOn(Kind::Normal);
    h.wait(2000);
    EXPECT_FLOAT_EQ(ring(), 1);
    EXPECT_EQ(tool(), "blue");
    EXPECT_EQ(ringFrame(), 2);
    // 3000 + 100 in landOn + 2000 + 1200 = 6300 ms since the freeze began, so the ring shrinks
    // again in the next second.
    h.wait(1200);  // the freeze ends at 6000 ms
    EXPECT_TRUE(countdownRunning());
    h.wait(1000);
    EXPECT_LT(ring(), 1);
}

TEST_F(Tools, AWhaleOfForceGrowsTheRingTenfoldSoFarNodesAreInReach) {
    landOn(Kind::Purple);
    EXPECT_TRUE(h.state()["whale"].get<bool>());
    // About 269 from the centre (140 across, 230 up), out of reach of a ring of normal size.
    game::Node& far = make(Kind::Normal, W() / 2 - 140, H() / 2 - 230);
    h.wait(100);
    EXPECT_FALSE(touch(far));  // not yet: the ring has only begun to grow
    // The ring grows from 1 to 10 in 5000 ms, so halfway it stands at 1 + 9 / 2 = 5.5, which is
    // enough to reach the node.
    h.wait(2400);
    EXPECT_NEAR(ring(), 5.5, 0.2);
    EXPECT_TRUE(touch(far));
    // 4920 ms in, the scale is about 9.86; the 100 that follow pass the end at 5000.
    h.wait(2500 - 80);
    EXPECT_NEAR(ring(), 10, 0.2);
    h.wait(100);
    EXPECT_EQ(tool(), "none");
    EXPECT_FALSE(h.state()["whale"].get<bool>());
}

// ringFrame, whale and frozen describe the run once the second tool has taken over, so anything
// left of the first shows up in them.
struct Replace {
    const char* name;
    Kind first, second;
    int ringFrame;
    bool whale, frozen;
};
class ToolsReplace : public Tools, public testing::WithParamInterface<Replace> {};

TEST_P(ToolsReplace, TheLaterToolTakesOverAndTheFirstNeverEnds) {
    const Replace c = GetParam();
    landOn(c.first);
    // Read before the level is raised. When both tools are a freeze, reading it later would give
    // 16000 instead of 6000 and the wait would miss the first one's end.
    const uint32_t firstMs = gameView::toolLengthMs(game::modeOf(c.first));
    h.wait(1000);
    setLevel(game::kindName(c.second), 5);  // the second outlasts the first
    landOn(c.second);
    const std::string second = game::kindName(c.second);
    EXPECT_EQ(ringFrame(), c.ringFrame);
    EXPECT_EQ(h.state()["whale"].get<bool>(), c.whale);
    EXPECT_EQ(run().frozen, c.frozen);
    EXPECT_EQ(nodeFactory::isBombBluing(), c.frozen);
    EXPECT_EQ(tool(), second);
    // Past where the first one would have ended, had it run its length.
    h.wait(firstMs - 1000 + 200);
    // A sprint lasts a number of jumps, not a time, so whether it is still running here is not
    // fixed.
    if (c.second != Kind::Green) {
        EXPECT_EQ(tool(), second);
        EXPECT_EQ(ringFrame(), c.ringFrame);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ToolsReplace,
                         testing::Values(Replace{"WhaleThenFreeze", Kind::Purple, Kind::Blue, 2, false, true},
                                         Replace{"FreezeThenWhale", Kind::Blue, Kind::Purple, 1, true, false},
                                         Replace{"FreezeThenSprint", Kind::Blue, Kind::Green, 3, false, false},
                                         Replace{"WhaleThenBolted", Kind::Purple, Kind::Yellow, 4, false, false},
                                         Replace{"FreezeAgainStartsOver", Kind::Blue, Kind::Blue, 2, false, true}),
                         [](const testing::TestParamInfo<Replace>& info) { return std::string(info.param.name); });

struct NoTarget {
    const char* name;
    bool deadFarNode;  // a far normal node that refuses the jump
};
class SprintStuck : public Tools, public testing::WithParamInterface<NoTarget> {};

TEST_P(SprintStuck, EndsAsAfterItsLastJump) {
    landOn(Kind::Green);
    // A field with no normal node the sprint may take.
    for (auto& ref : run().field.nodes())
        if (game::Node* n = ref.get(); n && n->type == Kind::Normal) n->type = Kind::Purple;
    // Here the sprint finds a target that refuses the jump, where the other case finds none at
    // all. Both must end it.
    if (GetParam().deadFarNode) make(Kind::Normal, W() / 2, H() / 2 - 200).isAlive = false;
    h.wait(250);
    EXPECT_EQ(run().autoJumps, 0);
    EXPECT_EQ(ringFrame(), 1);
    EXPECT_FALSE(shown("sprintEffect"));
    EXPECT_TRUE(countdownRunning());
    // The line with the full jump count is logged when a target was chosen, so it tells the two
    // cases apart.
    EXPECT_EQ(logged("currentNumber==" + std::to_string(gameView::sprintJumps())), GetParam().deadFarNode);
    // The player is not locked out.
    EXPECT_TRUE(touch(make(Kind::Normal, W() / 2 - 20, H() / 2 - 50)));
}

INSTANTIATE_TEST_SUITE_P(Table, SprintStuck,
                         testing::Values(NoTarget{"NoNormalNode", false}, NoTarget{"FarChoiceRefuses", true}),
                         [](const testing::TestParamInfo<NoTarget>& info) { return std::string(info.param.name); });

// An empty effect means that the tool shows no sprite of its own.
struct Sound {
    Kind kind;
    int channel;
    const char* file;
    const char* effect;  // its effect sprite, if any
    float effectOffset;  // below the character, in 960ths of the height
};
class ToolLook : public Tools, public testing::WithParamInterface<Sound> {};

TEST_P(ToolLook, PlaysItsSoundAndShowsItsEffect) {
    const Sound c = GetParam();
    // Clears earlier events, so a match below comes from this landing.
    h.must("dump audio");
    landOn(c.kind);
    bool played = false;
    const auto events = h.must("dump audio")["events"];
    for (const auto& e : events)
        if (e["op"] == "play" && e["channel"] == c.channel && e["file"] == c.file) played = true;
    EXPECT_TRUE(played) << events.dump();
    const eng::Sprite* effect = run().toolEffect.get();
    // True for the empty string: the freeze and the whale stop here, having shown that there is no
    // sprite.
    if (!*c.effect) {
        EXPECT_FALSE(effect);
        return;
    }
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->currentFrame().sheet->file, c.effect);
    EXPECT_EQ(effect->parent(), run().hudGroup.get());
    EXPECT_FLOAT_EQ(effect->x, W() / 2);
    EXPECT_FLOAT_EQ(effect->y, H() / 2 + H() * c.effectOffset / 960);
    EXPECT_TRUE(effect->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToolLook,
    testing::Values(Sound{Kind::Green, 20, "music/sprint tool.mp3", "assets/specialEffects_green.png", 190},
                    Sound{Kind::Yellow, 21, "music/bolted tool.mp3", "assets/specialEffects_yellow.png", 300},
                    Sound{Kind::Blue, 22, "music/freeze tool.mp3", "", 0},
                    Sound{Kind::Purple, 23, "music/whale of force  tool.mp3", "", 0}),
    [](const testing::TestParamInfo<Sound>& info) { return std::string(game::kindName(info.param.kind)); });

TEST_F(Tools, DamagedSkillLevelsCountAsZeroToFive) {
    // Levels are clamped to 0 to 5 before the length is worked out: -3 counts as 0 and gives 6000,
    // a billion counts as 5 and gives 16000. Unclamped, 2000 ms a level would not fit in 32 bits.
    const std::pair<int, uint32_t> cases[] = {{-3, 6000}, {0, 6000}, {4, 14000}, {5, 16000}, {1000000000, 16000}};
    for (auto [level, ms] : cases) {
        setLevel("blue", level);
        EXPECT_EQ(gameView::toolLengthMs(Mode::Blue), ms) << level;
    }
    // Without a row the level counts as 0, hence the 15 jumps of an untrained sprint.
    run().skills.clear();  // no rows at all
    EXPECT_EQ(gameView::sprintJumps(), 15);
}

TEST_F(Tools, TheTallyCountsEachToolStart) {
    // A copy, not a reference, so it keeps the counts from before the landings.
    const auto before = run().tally;
    landOn(Kind::Blue);
    // A second freeze during the first counts as a start of its own, as does the whale that
    // replaces it. Index 2 is the freeze and 3 the whale.
    landOn(Kind::Blue);
    landOn(Kind::Purple);
    EXPECT_EQ(run().tally.tools[2], before.tools[2] + 2);
    EXPECT_EQ(run().tally.tools[3], before.tools[3] + 1);
}

}  // namespace
