/*
 * Drives jumps in a running game and checks what a touch changes: height, jump lock, the life of
 * the node, the scroll, culling, the guide, the countdown ring and the character. A typical test
 * places a node relative to the screen centre, touches it directly or through harness commands,
 * then steps time with waits and compares. Y grows downwards, so a jump to a node gains H() / 2
 * minus its y. The shared run() holds the state, and objects that may be culled are watched
 * through refs that turn empty. A touch made while the jump lock is set is refused, so tests that
 * jump repeatedly wait in between.
 */
#include <algorithm>
#include <optional>
#include <random>
#include <utility>

#include "game/curve.h"
#include "game/nodeField.h"
#include "game_fixture.h"

namespace {

class Jump : public GameRun {
protected:
    void SetUp() override { enterRun(); }

    // A point above the centre, at a distance in [lo, hi), that no node's hit area covers,
    // so a tap there reaches only a node made on it.
    std::optional<eng::Point> freePoint(float lo, float hi) {
        // Rows are tried from 20 above the centre upwards and each row from the left, so the same
        // field gives the same point. The last rows lie above the top edge, where y is negative.
        for (float y = H() / 2 - 20; y > -60; y -= 3) {
            for (float x = 10; x < W() - 10; x += 3) {
                const float d = std::hypot(x - W() / 2, y - H() / 2);
                if (d < lo || d >= hi) continue;
                // Nodes have a radius of 30, so two that are at least 62 apart on either axis
                // cannot overlap. A point is therefore covered only when both distances are below
                // 62.
                bool covered = false;
                for (auto& ref : run().field.nodes())
                    if (game::Node* n = ref.get(); n && std::abs(n->x - x) < 62 && std::abs(n->y - y) < 62)
                        covered = true;
                if (!covered) return eng::Point{x, y};
            }
        }
        return std::nullopt;
    }
    // A failed search is recorded as a failure, but the fallback 100 above the centre still gives
    // the caller a valid node. Two calls in a row give different places, because the first node
    // covers the point it was made on.
    game::Node& nodeOnFreePoint(float lo, float hi) {
        auto p = freePoint(lo, hi);
        EXPECT_TRUE(p) << "no free point at " << lo << ".." << hi;
        if (!p) p = eng::Point{W() / 2, H() / 2 - 100};
        return make(Kind::Normal, p->x, p->y);
    }
    std::vector<nlohmann::json> plays() {
        std::vector<nlohmann::json> out;
        const nlohmann::json dump = h.must("dump audio");
        for (const auto& e : dump["events"])
            if (e["op"] == "play") out.push_back(e);
        return out;
    }
    // One event must match both channel and file; order and repeats do not matter.
    static bool played(const std::vector<nlohmann::json>& plays, int channel, const std::string& file) {
        return std::any_of(plays.begin(), plays.end(),
                           [&](const nlohmann::json& e) { return e["channel"] == channel && e["file"] == file; });
    }
    // Gives "x y" as the harness pointer commands take it; a pointer id may be appended.
    std::string tapAt(const game::Node& n) { return std::to_string(n.x) + " " + std::to_string(n.y); }
};

struct Condition {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    Mode mode;
    int autoJumps;
    bool synthetic;
    // Picks the node 220 above the centre instead of the one about 94 away, which puts the target
    // out of reach.
    bool far;
    bool bolted;
    bool jumps;
};

class JumpConditions : public Jump, public testing::WithParamInterface<Condition> {};

TEST_P(JumpConditions, DecideWhetherATouchJumps) {
    const Condition c = GetParam();
    // Its distance is the root of 50² + 80², about 94, and the other node's is 220, so the limit
    // of reach lies between them.
    game::Node& near = make(Kind::Normal, W() / 2 + 50, H() / 2 - 80);
    game::Node& far = make(Kind::Normal, W() / 2, H() / 2 - 220);
    run().mode = c.mode;
    run().autoJumps = c.autoJumps;
    if (c.bolted) run().boltedLayer = eng::scene().newRect(nullptr, W() / 2, H() / 2, 320, 480);
    game::Node& target = c.far ? far : near;
    // Read before the touch, because a jump adds to the height at once and not when the scroll
    // ends.
    const float before = float(run().height);
    EXPECT_EQ(touch(target, eng::TouchPhase::Began, c.synthetic), c.jumps);
    // Lock, life and height follow the result together: a refused touch leaves the lock open, the
    // node alive and the height as it was, while a jump to the near node adds 80.
    EXPECT_EQ(run().jumpLock, c.jumps);
    EXPECT_EQ(target.isAlive, !c.jumps);
    EXPECT_FLOAT_EQ(float(run().height), before + (c.jumps ? H() / 2 - target.y : 0));
}

// Rows differ in as little as possible. With autoJumps at 3, a player's touch on the near node is
// refused, so distance cannot be the reason, while a synthetic touch jumps even 220. The black
// rows use the near node for the same reason.
INSTANTIATE_TEST_SUITE_P(
    Table, JumpConditions,
    testing::Values(Condition{"NormalInReach", Mode::Normal, 0, false, false, false, true},
                    Condition{"NormalOutOfReach", Mode::Normal, 0, false, true, false, false},
                    Condition{"SyntheticStillNeedsReach", Mode::Normal, 0, true, true, false, false},
                    Condition{"SprintRefusesThePlayer", Mode::Green, 3, false, false, false, false},
                    Condition{"SprintJumpsAnyDistance", Mode::Green, 3, true, true, false, true},
                    Condition{"GreenAfterSprintSyntheticAnyDistance", Mode::Green, 0, true, true, false, true},
                    Condition{"GreenAfterSprintPlayerNeedsReach", Mode::Green, 0, false, true, false, false},
                    Condition{"BlackRefusesAll", Mode::Black, 0, false, false, false, false},
                    Condition{"BlackRefusesSynthetic", Mode::Black, 0, true, false, false, false},
                    Condition{"BoltedLayerSkipsReach", Mode::Normal, 1, false, true, true, true}),
    [](const testing::TestParamInfo<Condition>& info) { return std::string(info.param.name); });

TEST_F(Jump, OnlyTheBeganPhaseOfALiveNodeAboveTheCentreJumps) {
    game::Node& n = make(Kind::Normal, W() / 2 + 30, H() / 2 - 90);
    // A refused touch leaves the node alive, so one node serves for all three phases and for the
    // dead case after them.
    for (auto phase : {eng::TouchPhase::Moved, eng::TouchPhase::Ended, eng::TouchPhase::Cancelled})
        EXPECT_FALSE(touch(n, phase));
    n.isAlive = false;
    EXPECT_FALSE(touch(n));
    // Only 60 to the side, so well within reach: it is refused because its y equals the centre
    // line instead of lying above it.
    game::Node& onLine = make(Kind::Normal, W() / 2 + 60, H() / 2);
    EXPECT_FALSE(touch(onLine));
    EXPECT_FALSE(touch(*run().field.nodes().front().get()));  // the centre node
    EXPECT_EQ(run().height, 0);
    EXPECT_FALSE(run().jumpLock);
}

TEST_F(Jump, OutOfReachPlaysTheTouchSoundsAndTheEatAnimationButDoesNotJump) {
    // Starts at 185 to be clearly out of reach; the tests that want a jump stay at 175 or less.
    game::Node& far = nodeOnFreePoint(185, 240);
    ASSERT_FALSE(eng::audio().isPlaying(10) || eng::audio().isPlaying(11));
    h.tap(far.x, far.y);
    EXPECT_EQ(run().height, 0);
    EXPECT_TRUE(far.isAlive);
    const auto p = plays();
    EXPECT_TRUE(played(p, 10, "music/button_start.mp3"));
    EXPECT_TRUE(played(p, 11, "music/moving.mp3"));
    // The eat sequence is still running after 250 ms and is over by 1250 ms.
    h.wait(250);
    EXPECT_EQ(h.state()["plane"]["sequence"], "planeEat");
    h.wait(1000);
    EXPECT_EQ(h.state()["plane"]["sequence"], "planeRun");  // back to its loop
}

TEST_F(Jump, TapWithinReachScrollsTheNodeToTheCentreAndAddsItsHeight) {
    game::Node& n = nodeOnFreePoint(60, 170);
    // The ref turns empty if the node is removed, so it can be tested before the node is read
    // after the wait.
    eng::Ref<game::Node> ref(n);
    // The offsets must be taken before the tap, since the scroll changes the node's own position.
    const float dx = W() / 2 - n.x, dy = H() / 2 - n.y;
    const float spriteX = n.spriteNode->x;
    h.tap(n.x, n.y);
    auto s = h.state();
    EXPECT_DOUBLE_EQ(s["height"].get<double>(), double(dy));
    EXPECT_EQ(s["score"], std::to_string(int(std::floor(dy))));
    EXPECT_EQ(s["mode"], "normal");
    // A plain scroll takes 1000 ms, so everything has come to rest by now.
    h.wait(1100);
    ASSERT_TRUE(ref);
    EXPECT_FLOAT_EQ(ref->x, W() / 2);
    EXPECT_FLOAT_EQ(ref->y, H() / 2);
    // The sprite moves by the same distance as its node and is not snapped to the centre, so any
    // offset between the two survives.
    EXPECT_FLOAT_EQ(ref->spriteNode->x, spriteX + dx);
    EXPECT_FALSE(ref->hasTouchListener());
    EXPECT_FALSE(run().jumpLock);
    EXPECT_EQ(ref->spriteNode->currentFrame().sheet->file, "assets/bubble.png");
}

TEST_F(Jump, ALandingTakesTheNodesKindAsTheModeByItsName) {
    // Black and Bomb are absent because neither gives a node to land on: black refuses touches and
    // a bomb makes no node.
    const std::pair<Kind, const char*> cases[] = {{Kind::Green, "green"},
                                                  {Kind::Yellow, "yellow"},
                                                  {Kind::Blue, "blue"},
                                                  {Kind::Purple, "purple"},
                                                  {Kind::Normal, "normal"}};
    for (auto [kind, name] : cases) {
        SCOPED_TRACE(name);
        gameView::restart(0);  // a fresh run: the last case's tool would hold the mode
        h.wait(20);
        ASSERT_TRUE(touch(make(kind, W() / 2 + 20, H() / 2 - 60)));
        EXPECT_EQ(h.state()["mode"], name);
    }
}

TEST_F(Jump, ScoreLabelShowsTheHeightRoundedDown) {
    // The fraction .75 is exact in binary, so the height can be compared exactly. Rounding to
    // nearest would show 101, so "100" proves the rounding down.
    game::Node& n = make(Kind::Normal, W() / 2 + 10, H() / 2 - 100.75f);
    ASSERT_TRUE(touch(n));
    EXPECT_DOUBLE_EQ(run().height, 100.75);
    EXPECT_EQ(run().scoreLabel->text(), "100");
}

TEST_F(Jump, ScrollTimingsFollowTheAutomaticJumps) {
    struct Case {
        int autoJumps;
        bool lockedAt20ms;
        float spriteShareAt250ms;  // of the way, at a quarter of the plain 1000 ms
    };
    // The plain scroll eases out: after a quarter of its time it has covered 1 - 2^(-10 * 0.25),
    // about 0.82 of the way. The automatic one takes 500 ms, so at 250 ms it is halfway, and its
    // lock is already gone after 20 ms.
    const Case cases[] = {{0, true, 1 - std::pow(2.0f, -2.5f)}, {3, false, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoJumps);
        // Lets the scroll and the lock of the previous case end, so that they cannot disturb this
        // one.
        h.wait(1200);
        // Automatic jumps without a tool behind them: the landing stays plain.
        run().mode = Mode::Normal;
        run().autoJumps = c.autoJumps;
        game::Node& n = make(Kind::Normal, W() / 2 + 40, H() / 2 - 100);
        game::NodeSprite& sprite = *n.spriteNode.get();
        ASSERT_TRUE(touch(n, eng::TouchPhase::Began, c.autoJumps > 0));
        h.wait(20);
        EXPECT_EQ(run().jumpLock, c.lockedAt20ms);
        h.wait(230);
        // Turns the sprite's place into the share covered: it starts 100 above the centre, so at
        // 50 above it gives -50 / -100 = 0.5.
        EXPECT_NEAR((H() / 2 - 100 - sprite.y) / -100, c.spriteShareAt250ms, 0.03);
    }
}

TEST_F(Jump, AFastAutomaticMoveRightAfterAPlainOneEndsWhereTheModelIs) {
    ASSERT_TRUE(touch(make(Kind::Normal, W() / 2 + 30, H() / 2 - 100)));
    // Long enough for the lock to open, but the first scroll still has 900 ms to go.
    h.wait(100);
    // An automatic jump: 500 ms moves, shorter than the 1000 ms ones still under way.
    run().autoJumps = 3;
    ASSERT_TRUE(touch(make(Kind::Normal, W() / 2 - 30, H() / 2 - 120), eng::TouchPhase::Began, true));
    // Outlasts both scrolls. If the older, longer moves were still writing positions, they would
    // end last and leave objects away from their model position.
    h.wait(1100);
    // Here mx and my are the model position, where the moves must end; x and y are where the
    // sprite is drawn.
    for (auto& ref : run().field.sprites()) {
        EXPECT_FLOAT_EQ(ref->x, ref->mx);
        EXPECT_FLOAT_EQ(ref->y, ref->my);
    }
    for (auto& ref : run().field.extras()) {
        // The list holds plain display objects, so the model part is reached by a cast that gives
        // null for an object without one.
        const auto* model = dynamic_cast<const game::Model*>(ref.get());
        ASSERT_TRUE(model);
        EXPECT_FLOAT_EQ(ref->y, model->my);
    }
}

TEST_F(Jump, DecorationsTrailTheScrollBy50Less) {
    std::vector<std::pair<eng::Ref<game::Decoration>, eng::Point>> before;
    for (auto& ref : run().field.decorations()) before.push_back({ref, {ref->x, ref->y}});
    game::Node& n = make(Kind::Normal, W() / 2 + 30, H() / 2 - 100);
    const float dx = W() / 2 - n.x, dy = H() / 2 - n.y;
    ASSERT_TRUE(touch(n));
    h.wait(1000);
    const float early = before.front().first->y;
    // Makes 5100 ms in all: decorations drift far longer than the 1000 ms of the nodes.
    h.wait(4100);
    EXPECT_LT(early, before.front().second.y + dy - 50);  // still on its way, slowly
    for (auto& [ref, p] : before) {
        if (!ref) continue;  // culled
        // With this node dx is -30 and dy is 100, so a decoration moves 30 left and only 50 down.
        EXPECT_FLOAT_EQ(ref->x, p.x + dx);
        EXPECT_FLOAT_EQ(ref->y, p.y + dy - 50);
    }
}

TEST_F(Jump, SecondTouchDuringTheScrollIsIgnored) {
    game::Node& a = make(Kind::Normal, W() / 2 + 40, H() / 2 - 60);
    game::Node& b = make(Kind::Normal, W() / 2 - 40, H() / 2 - 100);
    ASSERT_TRUE(touch(a));
    const double height = run().height;
    // Refused in the same tick as the first jump, so the lock is set by the touch itself and not
    // by a later step.
    EXPECT_FALSE(touch(b));
    h.wait(20);  // one tick: the nodes are still moving
    EXPECT_TRUE(run().jumpLock);
    EXPECT_FALSE(touch(b));
    EXPECT_EQ(run().height, height);
    EXPECT_TRUE(b.isAlive);
    // After 70 ms the lock is open although the scroll goes on: it guards the start of a jump, not
    // its whole length.
    h.wait(50);
    EXPECT_FALSE(run().jumpLock);
}

TEST_F(Jump, TwoFingersOnTwoNodesMakeOneJump) {
    game::Node& a = nodeOnFreePoint(60, 170);
    game::Node& b = nodeOnFreePoint(60, 170);
    const std::string atA = tapAt(a), atB = tapAt(b);
    // Kept from before the touches, because the jump scrolls both nodes.
    const float ay = a.y, by = b.y;
    h.must("down " + atA + " 1");
    h.must("down " + atB + " 2");
    h.must("up " + atA + " 1");
    h.must("up " + atB + " 2");
    // Two unequal flags mean that exactly one node was used up. Which finger wins is left open, so
    // the height is checked against the node that is no longer alive.
    EXPECT_NE(a.isAlive, b.isAlive);
    EXPECT_DOUBLE_EQ(run().height, double(H() / 2 - (a.isAlive ? by : ay)));
}

TEST_F(Jump, ATouchHeldAcrossTheJumpMakesNoOtherJump) {
    game::Node& a = nodeOnFreePoint(60, 170);
    h.must("down " + tapAt(a));
    const double height = run().height;
    // Waits until the lock is open and the scroll done, so that neither can be the reason why the
    // moves below have no effect.
    h.wait(1200);
    // Move the finger over other nodes, then lift it.
    for (auto& ref : run().field.nodes())
        if (game::Node* n = ref.get(); n && n->y < H() / 2) h.must("move " + tapAt(*n));
    h.must("up " + std::to_string(W() / 2) + " 100");
    EXPECT_EQ(run().height, height);
}

TEST_F(Jump, NodesAtOrBelowTheCentreStopListening) {
    for (int i = 0; i < 4; ++i) {
        game::Node* n = nodeAt(60, 175);
        ASSERT_TRUE(n);
        ASSERT_TRUE(touch(*n));
        // Opens the lock but leaves the scrolls overlapping, which is why the checks below read
        // the model position and not the drawn one.
        h.wait(100);
    }
    for (auto& ref : run().field.nodes()) {
        const game::Node& n = *ref.get();
        if (!gameView::aboveCentre(n.my, H())) {
            EXPECT_FALSE(n.hasTouchListener()) << n.my;
        } else if (n.type != Kind::Black) {
            EXPECT_TRUE(n.hasTouchListener()) << n.my;
        }
        EXPECT_LE(n.my, H());
    }
    for (auto& ref : run().field.sprites()) {
        if (!gameView::aboveCentre(ref->my, H())) {
            // Only a value below full is asked for, as the fade of the latest sprites may still be
            // under way.
            EXPECT_LT(ref->alpha, 1.0f);
        }
    }
}

TEST_F(Jump, CulledObjectsLeaveTheirListsAndTheScene) {
    // Copies of the refs, so the objects can still be asked about after they have left the field's
    // list.
    std::vector<eng::Ref<game::Node>> early(run().field.nodes().begin(), run().field.nodes().end());
    for (int i = 0; i < 12; ++i) {
        game::Node* n = nodeAt(60, 175);
        ASSERT_TRUE(n);
        ASSERT_TRUE(touch(*n));
        h.wait(300);
    }
    EXPECT_FALSE(early.front());  // the centre node went off the bottom
    // Culling must take the entry out of the list, not just leave an empty ref behind.
    for (auto& ref : run().field.nodes()) ASSERT_TRUE(ref);
    for (auto& ref : run().field.sprites()) {
        ASSERT_TRUE(ref);
        EXPECT_LE(ref->y, H() + 10 + 200);  // at most one jump's scroll past the threshold
    }
    for (auto& ref : run().field.extras()) ASSERT_TRUE(ref);
    for (auto& ref : run().field.decorations()) ASSERT_TRUE(ref);
}

TEST_F(Jump, CullingThresholdsAfterAJumpOf100) {
    const float bottom = H();
    // Nodes and sprites go by their model position after the scroll, the others by where they are.
    game::Node& onLine = make(Kind::Normal, 40, bottom / 2 - 100);
    // The jump moves everything down by 100. This node ends half a point above the centre and
    // keeps listening, while the one 100 above it ends exactly on the line and stops.
    game::Node& aboveLine = make(Kind::Normal, 100, bottom / 2 - 100.5f);
    // Ends exactly at the bottom and stays; the next ends half a point below it and is culled.
    game::Node& atBottom = make(Kind::Normal, 40, bottom - 100);
    game::Node& pastBottom = make(Kind::Normal, 100, bottom - 99.5f);
    // The limit for sprites is bottom + 10. These are the places before the scroll: one on the
    // limit, which stays, and one half a point past it, which goes.
    eng::Ref<game::NodeSprite> spriteAt = nodeField::createSprite(2, 40, bottom + 10);
    eng::Ref<game::NodeSprite> spritePast = nodeField::createSprite(2, 100, bottom + 10.5f);
    // Adds a line one point long to the extras and returns a ref to it, so the test can see
    // whether it was culled.
    auto extra = [&](float y) {
        eng::Ref<game::PathLine> line = curve::getLine(40, y, 40, y + 1);
        run().field.addExtra(eng::Ref<eng::DisplayObject>(line->handle()));
        return line;
    };
    eng::Ref<game::PathLine> extraAt = extra(bottom + 10), extraPast = extra(bottom + 10.5f);
    eng::Ref<game::Decoration> decorationAt = run().field.decorations()[0],
                               decorationPast = run().field.decorations()[1];
    // Decorations have the widest margin, 300 below the bottom; two starting ones are moved to the
    // limit and just past it.
    decorationAt->y = bottom + 300;
    decorationPast->y = bottom + 300.5f;
    // Refs must be taken before the touch, since pastBottom is destroyed by it.
    eng::Ref<game::Node> refs[] = {onLine, aboveLine, atBottom, pastBottom};

    ASSERT_TRUE(touch(make(Kind::Normal, W() / 2, bottom / 2 - 100)));
    EXPECT_FALSE(refs[0]->hasTouchListener());
    EXPECT_TRUE(refs[1]->hasTouchListener());
    EXPECT_TRUE(refs[2]);
    EXPECT_FALSE(refs[3]);
    EXPECT_TRUE(spriteAt);
    EXPECT_FALSE(spritePast);
    EXPECT_TRUE(extraAt);
    EXPECT_FALSE(extraPast);
    EXPECT_TRUE(decorationAt);
    EXPECT_FALSE(decorationPast);
    // Time for the fade: the sprite of the node on the line ends at 0.2, while the one still above
    // keeps full alpha.
    h.wait(300);
    EXPECT_FLOAT_EQ(refs[0]->spriteNode->alpha, 0.2f);
    EXPECT_FLOAT_EQ(refs[1]->spriteNode->alpha, 1);
}

TEST_F(Jump, FreshRunCannotEndBeforeItsFirstJump) {
    // Twelve times the 5000 ms of a countdown, so one started by mistake would be long over.
    h.wait(60000);
    auto s = h.state();
    EXPECT_DOUBLE_EQ(s["ring"].get<double>(), 1.0);
    EXPECT_EQ(s["countdown"], false);
    EXPECT_FALSE(logged("[gameView] countdownOver"));
}

TEST_F(Jump, FirstPlainLandingRemovesTheHandAtOnceAndTheWords3000msLater) {
    ASSERT_TRUE(h.findImage("assets/guide_hand.png"));
    ASSERT_TRUE(touch(*nodeAt(60, 175)));
    EXPECT_FALSE(h.findImage("assets/guide_hand.png"));
    EXPECT_TRUE(h.findImage("assets/guide_words.png"));
    // Slots are numbered from 1 and the array from 0. A value other than 0 means that the timer
    // for the words is pending.
    EXPECT_NE(run().timerSlots[gameView::kGuideSlot - 1], 0u);
    // This wait and the next bracket the 3000 ms: the words are still there at 2950 and gone at
    // 3050.
    h.wait(2950);
    EXPECT_TRUE(h.findImage("assets/guide_words.png"));
    h.wait(100);
    EXPECT_FALSE(h.findImage("assets/guide_words.png"));
    EXPECT_EQ(run().timerSlots[gameView::kGuideSlot - 1], 0u);
}

TEST_F(Jump, RingShrinksOver5000msAfterAPlainLandingThenTheCountdownIsOver) {
    run().ring->xScale = run().ring->yScale = 0.5f;  // as if mid-countdown
    ASSERT_TRUE(touch(*nodeAt(60, 90)));
    h.wait(200);
    EXPECT_FLOAT_EQ(run().ring->xScale, 1.0f);  // back to full first
    // The shrink starts after the 200 ms return to full and goes from 1 to 0.1 in 5000 ms, so
    // halfway the scale is 1 - 0.9 / 2 = 0.55.
    h.wait(2500);
    EXPECT_NEAR(run().ring->xScale, 0.55, 0.01);
    EXPECT_FLOAT_EQ(run().ring->yScale, run().ring->xScale);
    EXPECT_FALSE(logged("[gameView] countdownOver"));
    // Now 5250 ms after the landing, just past the end at 200 + 5000.
    h.wait(2550);
    EXPECT_FLOAT_EQ(run().ring->xScale, 0.1f);
    EXPECT_TRUE(logged("[gameView] countdownOver"));
    // The run stands: still the game screen, and nothing is in reach any more.
    EXPECT_EQ(h.state()["screen"], "gameView");
    if (game::Node* n = nodeAt(30, 175)) {
        EXPECT_FALSE(touch(*n));
    }
}

TEST_F(Jump, EachPlainLandingRestartsTheCountdown) {
    ASSERT_TRUE(touch(*nodeAt(60, 175)));
    // The ring has shrunk for about 3800 ms, to near 1 - 0.9 * 0.76 = 0.32.
    h.wait(4000);
    const float shrunk = run().ring->xScale;
    EXPECT_LT(shrunk, 0.5f);
    ASSERT_TRUE(touch(make(Kind::Normal, W() / 2 + 20, H() / 2 - 30)));
    // 6000 ms after the first landing its countdown would be over, so the missing log line proves
    // the restart. The new one has brought the ring to about 0.68.
    h.wait(2000);
    EXPECT_FALSE(logged("[gameView] countdownOver"));
    EXPECT_GT(run().ring->xScale, shrunk);
}

TEST_F(Jump, TheCharacterTurnsTowardsItsTargetButStaysAtTheCentre) {
    game::Node& n = make(Kind::Normal, W() / 2 + 80, H() / 2 - 80);
    ASSERT_TRUE(touch(n));
    h.wait(300);
    const game::Plane& plane = *run().plane.get();
    // The target is 80 right and 80 up, which makes 45 degrees clockwise from straight up.
    EXPECT_NEAR(plane.rotation, 45, 0.5);
    EXPECT_FLOAT_EQ(plane.x, W() / 2);
    EXPECT_FLOAT_EQ(plane.y, H() / 2);
    EXPECT_EQ(plane.parent(), run().topGroup.get());
    const eng::Group& top = *run().topGroup.get();
    // A group draws its children in order, so the last one is on top.
    EXPECT_EQ(top.child(top.numChildren() - 1), &plane);  // on top of its group
}

TEST_F(Jump, RandomTouchesNeverBreakTheRun) {
    // The fixed seed repeats the same touches in every run, so a failure can be reproduced.
    std::mt19937 rng(99);
    auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    // Phases are drawn without regard to order, so an up or move may come for a pointer that was
    // never down. Points reach 20 past each edge.
    static const char* kPhases[] = {"down", "move", "up", "cancel"};
    for (int i = 0; i < 600; ++i) {
        const std::string at = std::to_string(between(-20, int(W()) + 20)) + " " +
                               std::to_string(between(-20, int(H()) + 20)) + " " + std::to_string(between(1, 3));
        h.must(std::string(kPhases[between(0, 3)]) + " " + at);
        if (between(1, 10) == 1) h.wait(uint64_t(between(0, 400)));
    }
    h.wait(200);
    EXPECT_FALSE(run().jumpLock);
    EXPECT_GE(run().height, 0);
    for (auto& ref : run().field.nodes()) ASSERT_TRUE(ref);
    for (auto& ref : run().field.sprites()) ASSERT_TRUE(ref);
    // The ring may run out among the touches: then the run has ended for the results.
    const std::string screen = h.state()["screen"];
    EXPECT_TRUE(screen == "gameView" || screen == "rankingView") << screen;
}

}  // namespace

namespace {

TEST_F(Jump, TimerSlotHoldsTheLatestTimerOfItsKindUntilItFires) {
    int fired = 0;
    gameView::slotTimer(5, 100, [&] { fired += 1; });
    gameView::slotTimer(5, 300, [&] { fired += 10; });
    // Slot 5 is index 4, and it holds the id of the second timer.
    const eng::TimerId latest = run().timerSlots[4];
    h.wait(150);
    EXPECT_EQ(fired, 1);  // the older one was not cancelled
    // The older timer fires without clearing the slot, which no longer belongs to it; only the
    // latest one sets it to 0.
    EXPECT_EQ(run().timerSlots[4], latest);
    h.wait(200);
    EXPECT_EQ(fired, 11);
    EXPECT_EQ(run().timerSlots[4], 0u);
    // Slot 11 is out of range, so no timer starts and the callback never runs.
    gameView::slotTimer(11, 10, [&] { fired = -1; });
    h.wait(50);
    EXPECT_EQ(fired, 11);
}

}  // namespace
