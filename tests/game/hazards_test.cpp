/*
 * Checks the two hazards of a run, bombs that count down and blast, and a virus that passes from
 * node to node. Tests place bombs, carriers and victims at chosen points, then advance virtual
 * time and look at the field. The fixture listens for "bombEvent" and "virusEvent", so blasts and
 * infection attempts are counted from the same events the game sends. A reference turns false once
 * its object is removed, which is how the tests tell a removed node, picture or bomb from one
 * still in the field. Bomb radius and countdown are random, so positions are chosen to work for
 * the whole range.
 */
#include <algorithm>
#include <any>
#include <cmath>
#include <numbers>

#include "game/hazards.h"
#include "game/nodeFactory.h"
#include "game_fixture.h"

namespace {

using nodeFactory::BombEvent;

class Hazards : public GameRun {
protected:
    void SetUp() override {
        enterRun();
        eng::events().add("bombEvent", [this](const eng::AppEvent&) { ++blasts; });
        eng::events().add("virusEvent", [this](const eng::AppEvent& e) {
            // The pointer form of any_cast gives null for a payload of another type, so such an
            // event is skipped instead of throwing. One test below sends just that.
            if (const auto* v = std::any_cast<gameView::VirusEvent>(&e.payload)) virusTargets.push_back(v->target);
        });
    }

    // A bomb at (x, y); the test fails at once when none was made.
    static game::BombBody& bomb(float x, float y) {
        // The result is not used, because a bomb does not go into the nodes. Its body and then its
        // label are appended to bombs, so the body is the last but one.
        gameView::createNode(Kind::Bomb, x, y);
        const auto& bombs = run().field.bombs();
        if (bombs.size() < 2) throw std::runtime_error("no bomb made");
        auto* body = dynamic_cast<game::BombBody*>(bombs[bombs.size() - 2].get());
        if (!body) throw std::runtime_error("no bomb body");
        return *body;
    }
    // Counts the attempts started by or aimed at this node, as recorded in the events' target, by
    // comparing handles.
    int virusEventsFor(const game::Node& n) const {
        return int(std::count_if(virusTargets.begin(), virusTargets.end(),
                                 [&](const eng::Ref<game::Node>& t) { return t.handle() == n.handle(); }));
    }

    int blasts = 0;
    std::vector<eng::Ref<game::Node>> virusTargets;
};

// The value is down - 1000 - (n * 1000 % down), in thousandths. For down 1900 and n 2 that is 900
// - 100 = 800, no blast; for n 3 it is 900 - 1100 = -200, a blast. The last case uses a large n:
// 100000 * 1000 still fits an int, and the result is 234 - 342 = -108.
TEST(Countdown, ValuesInThousandthsBlastAtZeroAndBelow) {
    struct Case {
        int down, n, value;
    };
    const Case cases[] = {{1000, 1, 0},
                          {1000, 7, 0},
                          {500, 1, -500},
                          {1500, 1, -500},
                          {1500, 2, 0},
                          {1500, 3, 500},
                          {1900, 1, -100},
                          {1900, 2, 800},
                          {1900, 3, -200},
                          {1900, 4, 700},
                          {1234, 100000, 1234 - 1000 - (100000000 % 1234)}};
    for (const Case& c : cases) EXPECT_EQ(nodeFactory::countdownValue(c.down, c.n), c.value) << c.down << " " << c.n;
}

// Trailing zeros and a bare point are dropped, but zeros after the point stay, as in 1.005. The
// sign must survive a whole part of 0: -500 is -0.5.
TEST(Countdown, LabelTextOfThousandths) {
    const std::pair<int, const char*> cases[] = {{0, "0"},       {1234, "1.234"}, {-500, "-0.5"}, {1900, "1.9"},
                                                 {-100, "-0.1"}, {1005, "1.005"}, {10, "0.01"},   {-2000, "-2"}};
    for (auto [v, text] : cases) EXPECT_EQ(nodeFactory::thousandths(v), text);
}

// The body is typed as a bomb but not alive and is missing from the nodes, so code that walks the
// nodes does not meet it. The label starts fully transparent, though its text is already set.
TEST_F(Hazards, ABombIsABodyAndALabelInBombsNeverANode) {
    const size_t nodes = run().field.nodes().size();
    game::BombBody& body = bomb(W() / 2, H() / 2 - 100);
    EXPECT_EQ(run().field.nodes().size(), nodes);
    EXPECT_EQ(run().field.bombs().size(), 2u);
    EXPECT_EQ(body.type, Kind::Bomb);
    EXPECT_FALSE(body.isAlive);
    EXPECT_GE(body.bcircle, 70);
    EXPECT_LE(body.bcircle, 110);
    EXPECT_GE(body.down, 500);
    EXPECT_LE(body.down, 1900);
    EXPECT_EQ(body.parent(), &eng::scene().stage());
    const auto* label = dynamic_cast<game::BombLabel*>(run().field.bombs().back().get());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), nodeFactory::thousandths(body.down));
    EXPECT_FLOAT_EQ(label->color.a, 0);
    EXPECT_EQ(body.image->sequence(), "planeRun");
    bool named = false;
    // The default value covers scene objects that have no name.
    for (const auto& o : h.scene())
        if (o.value("name", "") == "bomb") named = true;
    EXPECT_TRUE(named);
}

// The first count is never above zero for the down values a bomb can get: 500 gives -500, 1000
// gives 0 and 1900 gives -100. So the random down does not change when the first blast comes, and
// 880 ms and 920 ms lie on either side of it.
TEST_F(Hazards, EveryBombBlasts900msAfterItIsMade) {
    game::BombBody& body = bomb(W() / 2, H() / 2 - 100);
    h.must("dump audio");
    h.wait(880);
    EXPECT_EQ(blasts, 0);
    h.wait(40);
    EXPECT_EQ(blasts, 1);
    EXPECT_EQ(body.image->sequence(), "planeEat");
    EXPECT_LE(body.value, 0);
    bool sound = false;
    const auto events = h.must("dump audio")["events"];
    for (const auto& e : events)
        if (e["channel"] == 15 && e["file"] == "music/Squid expansion.mp3") sound = true;
    EXPECT_TRUE(sound) << events.dump();
    const auto bombs = h.state()["bombs"];
    ASSERT_EQ(bombs.size(), 1u);
    // The state reports the countdown in whole units, while the body keeps thousandths.
    EXPECT_DOUBLE_EQ(bombs[0]["countdown"].get<double>(), body.value / 1000.0);
    EXPECT_FLOAT_EQ(bombs[0]["x"].get<float>(), body.x);
}

// The radius lies between 70 and 110. The green node is about 57 away and the dead one 50, both
// inside any radius, and the far one at 118 is outside any. So the outcome does not depend on the
// radius drawn.
TEST_F(Hazards, ABlastBurstsOnlyLiveNodesWithinItsRadius) {
    const float bx = W() / 2, by = H() / 2 - 100;  // inside the centre box: it stays put
    game::Node& near = make(Kind::Green, bx + 40, by - 40);
    game::Node& dead = make(Kind::Normal, bx - 40, by + 30);
    dead.isAlive = false;
    game::Node& far = make(Kind::Normal, bx + 118, by);
    const eng::Ref<game::Node> nearRef(near), deadRef(dead), farRef(far);
    const eng::Ref<game::NodeSprite> nearSprite = near.spriteNode;
    bomb(bx, by);
    h.wait(920);
    ASSERT_EQ(blasts, 1);
    EXPECT_FALSE(nearRef);
    ASSERT_TRUE(nearSprite);
    EXPECT_EQ(nearSprite->sequence(), "run");
    // The node goes at once, but its sprite stays in the field to play the burst.
    EXPECT_TRUE(run().field.sprites().holds(nearSprite.handle()));
    EXPECT_TRUE(deadRef);
    EXPECT_TRUE(farRef);
    // Not exactly 1, because nodes of the run's own layout may stand within the radius too.
    EXPECT_GE(run().tally.burst, 1);
}

// The node is only 40 from the bomb, inside even the smallest radius, so nothing but the place
// above the screen spares it. The blast event is still sent.
TEST_F(Hazards, ABlastOffTheScreenBurstsNothing) {
    // Above the screen bombs neither drift nor burst.
    game::Node& n = make(Kind::Normal, W() / 2, -60);
    const eng::Ref<game::Node> ref(n);
    game::BombBody& body = bomb(W() / 2, -100);
    h.wait(920);
    EXPECT_EQ(blasts, 1);
    EXPECT_TRUE(ref);
    EXPECT_FLOAT_EQ(body.y, -100);
}

struct Drift {
    const char* name;
    float x, y;    // on the 320 by 480 desktop screen
    float dx, dy;  // per 50 ms, in units of the speed
};
class BombDrift : public Hazards, public testing::WithParamInterface<Drift> {};

TEST_P(BombDrift, SlidesTowardTheCentreBoxWithItsLabel) {
    const Drift c = GetParam();
    const float x = c.x, y = c.y;
    game::BombBody& body = bomb(x, y);
    const auto& label = *run().field.bombs().back().get();
    h.wait(510);  // ten steps
    // Drift follows the current bomb speed. At speed 2 the ten steps make 20, so the bomb from
    // (20, 10) ends at (40, 30).
    const float step = float(nodeFactory::speed()) * 10;
    EXPECT_FLOAT_EQ(body.x, x + c.dx * step);
    EXPECT_FLOAT_EQ(body.y, y + c.dy * step);
    EXPECT_FLOAT_EQ(body.mx, body.x);
    EXPECT_FLOAT_EQ(label.x, body.x);
    EXPECT_FLOAT_EQ(label.y, body.y);
    // The picture is turned before each step, so the angle belongs to the position one step back.
    // Adding 90 turns the angle from the centre (160, 240) into a rotation from upright. At speed
    // 2, TopLeft was at (38, 28), which gives about -30.
    const float turn = float(std::atan2(body.y - c.dy * float(nodeFactory::speed()) - 240,
                                        body.x - c.dx * float(nodeFactory::speed()) - 160) *
                                 180 / std::numbers::pi +
                             90);
    EXPECT_NEAR(body.image->rotation, turn, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Table, BombDrift,
                         testing::Values(Drift{"TopLeft", 20, 10, 1, 1}, Drift{"BottomRight", 300, 450, -1, -1},
                                         Drift{"InTheBox", 200, 200, 0, 0}, Drift{"LeftOfTheZone", -60, 240, 0, 0},
                                         Drift{"AboveTheZone", 20, -40, 0, 0}),
                         [](const testing::TestParamInfo<Drift>& info) { return std::string(info.param.name); });

// Touching a blue node starts the freeze. It must hold both a bomb made before it and one made
// during it, showing "bing" on each, and both go on afterwards.
TEST_F(Hazards, AFreezeHoldsBombsTheirDriftAndNewOnesUntilItEnds) {
    game::BombBody& old = bomb(20, 20);
    ASSERT_TRUE(touch(make(Kind::Blue, W() / 2 + 20, H() / 2 - 60)));
    h.wait(200);  // the scroll is over
    // Read only after the jump's scroll, which moves bombs along with the field.
    const float x = old.x, y = old.y;
    game::BombBody& young = bomb(30, 200);
    EXPECT_EQ(young.image->sequence(), "bing");
    blasts = 0;
    h.wait(3000);
    EXPECT_EQ(blasts, 0);
    EXPECT_FLOAT_EQ(old.x, x);
    EXPECT_FLOAT_EQ(old.y, y);
    EXPECT_EQ(old.image->sequence(), "bing");
    EXPECT_EQ(old.image->currentFrame().frame, 7);
    EXPECT_FLOAT_EQ(young.x, 30);
    h.wait(3000);  // the freeze ends at 6000 ms
    EXPECT_FALSE(nodeFactory::isBombBluing());
    // A value above zero is at most 900, and the following count is then 1000 lower, so two counts
    // in a row cannot both pass without a blast.
    h.wait(1900);  // a bomb blasts at least every other count
    EXPECT_GT(blasts, 0);
    EXPECT_GT(young.x, 30);
}

// The 2000 ms of the pause do not count. The bomb runs 400 ms before it and 480 ms after, 880 in
// all, and blasts in the next 40.
TEST_F(Hazards, PausedBombsKeepTheirTime) {
    game::BombBody& body = bomb(20, 20);
    h.wait(400);
    const float x = body.x;
    gameView::pasueBomb();
    h.wait(2000);
    EXPECT_EQ(blasts, 0);
    EXPECT_FLOAT_EQ(body.x, x);
    gameView::resumeBomb();
    h.wait(480);
    EXPECT_EQ(blasts, 0);
    h.wait(40);
    EXPECT_EQ(blasts, 1);
}

// The jump scrolls the field down and pushes the bomb further below the edge, where it is dropped.
// Body, picture and timers must go together, or a left-over countdown would still blast.
TEST_F(Hazards, BombsLeaveBelowTheBottomWithTheirPictureAndTimers) {
    game::BombBody& body = bomb(W() / 2, H() + 31);
    const eng::Ref<game::BombBody> ref(body);
    const eng::Ref<eng::Sprite> image = body.image;
    const size_t timers = eng::timers().size();
    ASSERT_TRUE(touch(*nodeAt(60, 175)));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(image);
    EXPECT_TRUE(run().field.bombs().empty());
    EXPECT_LE(eng::timers().size(), timers);  // its two timers went (the jump made others)
    // Longer than two counts, so a countdown that had survived the removal would show up here.
    blasts = 0;
    h.wait(2000);
    EXPECT_EQ(blasts, 0);
}

// The target is about 42 from the bomb, inside any radius, and the touch comes 40 ms before the
// blast at 900 ms. Being the node jumped to is what keeps it.
TEST_F(Hazards, ABlastDuringAJumpsScrollLeavesTheRunSound) {
    game::BombBody& body = bomb(W() / 2, H() / 2 - 150);
    game::Node& target = make(Kind::Normal, W() / 2 + 30, H() / 2 - 120);
    const eng::Ref<game::Node> ref(target);
    h.wait(860);
    ASSERT_TRUE(touch(target));  // the blast comes while the field moves
    h.wait(60);
    EXPECT_EQ(blasts, 1);
    EXPECT_TRUE(ref);  // landed on: it does not burst
    h.wait(200);
    EXPECT_FALSE(run().jumpLock);
    EXPECT_FLOAT_EQ(body.y, body.my);  // the drift during the move is kept
    // A burst or dropped node must leave the list too, so no empty reference may remain.
    for (auto& n : run().field.nodes()) EXPECT_TRUE(n);
}

// The virus. A carrier is made after its victim, so the victim is the newest node.
struct Victim {
    const char* name;
    float tx, ty;  // the carrier
    float dx, dy;  // the candidate, from the carrier
    bool infected;
};
class VirusVictim : public Hazards, public testing::WithParamInterface<Victim> {};

// Making the black node picks a victim at once, so the result can be read without waiting. An
// infected victim is also dead from that moment.
TEST_P(VirusVictim, IsTheNextNodeUpTowardTheMiddle) {
    const Victim c = GetParam();
    game::Node& v = make(Kind::Normal, c.tx + c.dx, c.ty + c.dy);
    const eng::Ref<game::Node> vRef(v);
    make(Kind::Black, c.tx, c.ty);
    EXPECT_EQ(v.isVirus, c.infected);
    EXPECT_EQ(v.isAlive, !c.infected);
}

// The screen is 320 wide, so a carrier at 80 may go straight up or right and one at 250 may go
// left. TooFar is still on the screen and fails by its distance of 180 alone; OffTheTop is only 70
// away but would lie at y -10.
INSTANTIATE_TEST_SUITE_P(
    Table, VirusVictim,
    testing::Values(Victim{"StraightUp", 80, 300, 0, -100, true}, Victim{"UpTowardTheMiddle", 80, 300, 100, -100, true},
                    Victim{"UpAwayFromTheMiddle", 80, 300, -40, -100, false},
                    Victim{"RightHalfUpLeft", 250, 300, -60, -100, true},
                    Victim{"RightHalfUpRight", 250, 300, 30, -100, false}, Victim{"Below", 80, 300, 10, 40, false},
                    Victim{"TooFar", 80, 300, 0, -180, false}, Victim{"OffTheTop", 80, 60, 0, -70, false}),
    [](const testing::TestParamInfo<Victim>& info) { return std::string(info.param.name); });

// Follows one infection in time. The flags change at once, the squid moves over between 340 and
// 370 ms, the victim's sprite is replaced by 520 ms, and by 820 ms the victim has made an attempt
// of its own. Steps that come later must not rely on the carrier still having the virus.
TEST_F(Hazards, AVictimTurnsBlackAndDeadAndCarriesTheVirusOn) {
    game::Node& v = make(Kind::Normal, 80, 200);
    const eng::Ref<game::NodeSprite> oldSprite = v.spriteNode;
    game::Node& t = make(Kind::Black, 80, 300);
    const eng::Ref<game::Squid> squid = t.squid;
    EXPECT_FALSE(t.isAlive);
    EXPECT_FALSE(t.isVirus);
    EXPECT_TRUE(v.isVirus);
    EXPECT_FALSE(v.isAlive);
    EXPECT_FALSE(touch(v));  // dead to the player
    h.wait(340);
    EXPECT_TRUE(squid);
    EXPECT_FALSE(v.squid);
    h.wait(30);
    EXPECT_FALSE(squid);  // it hopped over: the victim has its own now
    ASSERT_TRUE(v.squid);
    EXPECT_FLOAT_EQ(v.squid->x, 80);
    EXPECT_FLOAT_EQ(v.squid->y, 200);
    EXPECT_EQ(v.squid->parent(), run().topGroup.get());
    EXPECT_EQ(v.spriteNode, oldSprite);
    h.wait(150);  // 520 ms
    EXPECT_FALSE(oldSprite);
    ASSERT_TRUE(v.spriteNode);
    EXPECT_TRUE(v.spriteNode->isVisible);
    EXPECT_EQ(v.spriteNode->currentFrame().frame, 1);
    EXPECT_EQ(v.spriteNode->currentFrame().sheet->file, "assets/dot.png");
    // Counted as a difference, since the victim may already have events recorded.
    const int before = virusEventsFor(v);
    h.wait(300);  // 820 ms
    EXPECT_EQ(virusEventsFor(v), before + 1);
    bool lineShown = false;
    // Extras hold several types, so the cast picks out path lines, and x 80 is where the line from
    // the carrier starts.
    for (auto& e : run().field.extras())
        if (auto* line = dynamic_cast<game::PathLine*>(e.get()); line && line->isVisible && line->x == 80)
            lineShown = true;
    EXPECT_TRUE(lineShown);
}

// A way to stop the virus and let it go again: called with true to hold and false to release.
struct Hold {
    const char* name;
    void (*hold)(bool on);
};
class VirusHold : public Hazards, public testing::WithParamInterface<Hold> {};

// The hold is set before the carrier exists, because a free carrier would infect as soon as it is
// made. While held it keeps the virus and the victim stays healthy, and on release it tries again
// by itself.
TEST_P(VirusHold, WaitsAndGoesOnWithin800msAfter) {
    const Hold c = GetParam();
    c.hold(true);
    game::Node& v = make(Kind::Normal, 80, 200);
    game::Node& t = make(Kind::Black, 80, 300);
    h.wait(2000);
    EXPECT_FALSE(v.isVirus);
    EXPECT_TRUE(t.isVirus);
    if (std::string(c.name) == "Frozen") {
        EXPECT_EQ(t.squid->sequence(), "squidbing");
    }
    c.hold(false);
    h.wait(820);
    EXPECT_TRUE(v.isVirus);
    EXPECT_FALSE(t.isVirus);
}

INSTANTIATE_TEST_SUITE_P(Table, VirusHold,
                         testing::Values(Hold{"Frozen", [](bool on) { gameView::run().frozen = on; }},
                                         Hold{"Paused",
                                              [](bool on) { on ? gameView::pauseGame() : gameView::resumeGame(); }},
                                         Hold{"DuringAScroll", [](bool on) { gameView::run().jumpLock = on; }}),
                         [](const testing::TestParamInfo<Hold>& info) { return std::string(info.param.name); });

// The black node sends one event as it is made, at 5 below the edge. No more may follow in 3000
// ms, yet it keeps its virus flag.
TEST_F(Hazards, ACarrierBelowTheBottomEdgeStopsForGood) {
    game::Node& t = make(Kind::Black, 80, H() + 5);
    h.wait(3000);
    EXPECT_EQ(virusEventsFor(t), 1);  // only its first, as it was made
    EXPECT_TRUE(t.isVirus);
}

// The node is infected between finger down and finger up, so it is alive when first touched and
// dead when tapped again.
TEST_F(Hazards, TheVirusReachingTheTouchedNodeLeavesItDead) {
    game::Node& v = make(Kind::Normal, 80, 60);  // out of reach: the touch makes no jump
    const std::string at = std::to_string(v.x) + " " + std::to_string(v.y);
    h.must("down " + at);
    make(Kind::Black, 80, 160);
    ASSERT_TRUE(v.isVirus);
    h.must("up " + at);
    // A wider ring removes distance as a reason for refusal. If the height still does not change,
    // it is because the node is dead.
    run().ring->xScale = run().ring->yScale = 10;  // now it would be in reach
    const double height = run().height;
    h.tap(v.x, v.y);
    EXPECT_EQ(run().height, height);
    h.wait(2000);
    EXPECT_EQ(h.state()["screen"], "gameView");
}

// The purple jump comes before the infection's delayed steps have run, and the jump of 1200 drops
// most objects. Steps that were waiting must cope with nodes, sprites and squids that are gone by
// then.
TEST_F(Hazards, AWhaleJumpThatCullsTheFieldWhileVirusStepsArePending) {
    make(Kind::Normal, 80, 200);
    make(Kind::Black, 80, 300);  // infects at once: its steps wait in the slots
    bomb(W() / 2, H() / 2 - 80);
    ASSERT_TRUE(touch(make(Kind::Purple, W() / 2 + 20, H() / 2 - 60)));
    h.wait(4000);
    // Far up: nearly everything drops off the bottom.
    ASSERT_TRUE(touch(make(Kind::Normal, W() / 2, H() / 2 - 1200)));
    h.wait(3000);
    // No list may keep a reference to a removed object, and the lock must be open again so that a
    // further jump works.
    for (auto& n : run().field.nodes()) EXPECT_TRUE(n);
    for (auto& s : run().field.sprites()) EXPECT_TRUE(s);
    for (auto& e : run().field.extras()) EXPECT_TRUE(e);
    EXPECT_FALSE(run().jumpLock);
    EXPECT_TRUE(touch(make(Kind::Normal, W() / 2 + 20, H() / 2 - 40)));
}

// Sends payloads of the wrong type first, then ones of the right type that are empty: a null
// BombEvent pointer and a VirusEvent without a target. Handlers have to check the type and also
// what it refers to.
TEST_F(Hazards, TheHandlersIgnoreEventsWithoutTheirPayload) {
    eng::events().dispatch({"bombEvent", 42});
    eng::events().dispatch({"virusEvent", std::string("x")});
    const BombEvent* none = nullptr;
    eng::events().dispatch({"bombEvent", none});
    gameView::VirusEvent gone;
    eng::events().dispatch({"virusEvent", gone});
    h.wait(100);
    EXPECT_EQ(h.state()["screen"], "gameView");
}

}  // namespace
