/*
 * Checks how nodes, their sprites and the background decorations are made. Creating a node gives a
 * touch target on the stage plus a separate sprite in the node group, and both join the lists of
 * the run's field, which the tests compare before and after. Black nodes also carry a squid and
 * send an event while being made, whereas bombs and unknown names add nothing. The random parts,
 * pulse and decorations, are repeated until the outcome looked for has had ample chance to appear.
 */
#include <algorithm>
#include <any>

#include "game/nodeField.h"
#include "game_fixture.h"
#include "tests/test_names.h"

namespace {

class Nodes : public GameRun {
protected:
    void SetUp() override { enterRun(); }
    static bool inNodes(const eng::Ref<game::Node>& ref) {
        auto& nodes = run().field.nodes();
        return std::find(nodes.begin(), nodes.end(), ref) != nodes.end();
    }
};

TEST_F(Nodes, EveryKindGetsItsDotAndListensUnlessBlack) {
    struct Case {
        Kind kind;
        int dotFrame;
        bool listens;
    };
    const Case cases[] = {{Kind::Normal, 2, true}, {Kind::Green, 3, true},  {Kind::Blue, 4, true},
                          {Kind::Yellow, 5, true}, {Kind::Purple, 6, true}, {Kind::Black, 1, false}};
    // The field keeps growing from case to case, so the sprite count is read anew each time and
    // the new node is looked for at the back of the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(game::kindName(c.kind));
        const size_t sprites = run().field.sprites().size();
        eng::Ref<game::Node> ref = gameView::createNode(c.kind, 100, 50);
        game::Node* node = ref.get();
        ASSERT_TRUE(node);
        EXPECT_EQ(node->type, c.kind);
        EXPECT_TRUE(node->isAlive);
        // Only the black row has dot frame 1, so this expects the flag for black alone.
        EXPECT_EQ(node->isVirus, c.dotFrame == 1);
        EXPECT_EQ(node->hasTouchListener(), c.listens);
        EXPECT_FLOAT_EQ(node->radius, 30);
        EXPECT_TRUE(node->isHitTestable);
        EXPECT_EQ(node->parent(), &eng::scene().stage());
        EXPECT_EQ(run().field.nodes().back(), ref);

        game::NodeSprite* sprite = node->spriteNode.get();
        ASSERT_TRUE(sprite);
        EXPECT_EQ(run().field.sprites().size(), sprites + 1);
        EXPECT_EQ(sprite->parent(), run().nodeGroup.get());
        EXPECT_EQ(sprite->currentFrame().sheet->file, "assets/dot.png");
        EXPECT_EQ(sprite->currentFrame().frame, c.dotFrame);
        EXPECT_FLOAT_EQ(sprite->xScale, sprite->baseScale);
        // The base scale is drawn from four values, so the test accepts any of them and only
        // requires that the sprite starts at its own.
        EXPECT_TRUE(sprite->baseScale == 0.7f || sprite->baseScale == 0.8f || sprite->baseScale == 0.9f ||
                    sprite->baseScale == 1.0f);
        EXPECT_FLOAT_EQ(sprite->mx, 100);
        EXPECT_FLOAT_EQ(sprite->my, 50);
    }
}

TEST_F(Nodes, RunBurstsTheBubbleOnce) {
    game::NodeSprite* sprite = gameView::createNode(Kind::Normal, 100, 50)->spriteNode.get();
    sprite->setSequence("run");
    sprite->play();
    // Outlasts the burst, which must stop on its last frame, 6, instead of looping.
    h.wait(400);
    EXPECT_FALSE(sprite->isPlaying());
    EXPECT_EQ(sprite->currentFrame().sheet->file, "assets/bubble.png");
    EXPECT_EQ(sprite->currentFrame().frame, 6);
}

TEST_F(Nodes, BlackNodeSendsVirusEventWhileBeingMadeAndCarriesASquid) {
    int events = 0;
    game::Node* target = nullptr;
    // Starts as true, so the check below fails if the handler never gets that far.
    bool wasInNodes = true;
    eng::events().add("virusEvent", [&](const eng::AppEvent& e) {
        ++events;
        // Cast through a pointer, which gives null for a payload of another type instead of
        // throwing.
        const auto* payload = std::any_cast<gameView::VirusEvent>(&e.payload);
        ASSERT_TRUE(payload);
        target = payload->target.get();
        wasInNodes = inNodes(payload->target);
    });
    const size_t extras = run().field.extras().size();
    eng::Ref<game::Node> ref = gameView::createNode(Kind::Black, 120, 60);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(target, ref.get());
    EXPECT_FALSE(wasInNodes);  // sent during creation, before the node joined the list
    EXPECT_TRUE(inNodes(ref));
    game::Squid* squid = ref->squid.get();
    ASSERT_TRUE(squid);
    EXPECT_EQ(squid->parent(), run().topGroup.get());
    EXPECT_EQ(run().field.extras().size(), extras + 1);
    EXPECT_EQ(squid->sequence(), "squidRun");
    EXPECT_TRUE(squid->isPlaying());
    EXPECT_FLOAT_EQ(squid->mx, 120);
}

TEST_F(Nodes, BombNeverEntersNodes) {
    const size_t nodes = run().field.nodes().size(), sprites = run().field.sprites().size();
    // The returned ref is empty, and no sprite is left behind without a node.
    EXPECT_FALSE(gameView::createNode(Kind::Bomb, 100, 50));
    EXPECT_EQ(run().field.nodes().size(), nodes);
    EXPECT_EQ(run().field.sprites().size(), sprites);
}

TEST_F(Nodes, UnknownKindIsLoggedAndMakesNothing) {
    const size_t nodes = run().field.nodes().size();
    EXPECT_FALSE(gameView::createNode("plaid", 100, 50));
    EXPECT_EQ(run().field.nodes().size(), nodes);
    EXPECT_TRUE(logged("[gameView] createNode: unknown kind \"plaid\""));
}

TEST_F(Nodes, PulseShrinksAndReturnsToBaseScale) {
    // The run's own pulse would shake sprites at times of its own, so only the calls made here may
    // act.
    eng::timers().cancel(run().pulseTimer);
    std::vector<game::NodeSprite*> shaken;
    // A pulse may pick no sprite, so it is repeated until at least one shakes, 20 rounds at most.
    for (int round = 0; round < 20 && shaken.empty(); ++round) {
        nodeField::pulseNodes();
        for (auto& ref : run().field.sprites())
            if (ref->shake) shaken.push_back(ref.get());
    }
    ASSERT_FALSE(shaken.empty());
    // In the middle of the pulse: the scale lies strictly between 0.8 of the base and the base.
    // After 350 ms it must be back.
    h.wait(150);
    for (game::NodeSprite* s : shaken) {
        EXPECT_LT(s->xScale, s->baseScale);
        EXPECT_GT(s->xScale, s->baseScale * 0.8f);
    }
    h.wait(200);
    for (auto& ref : run().field.sprites()) {
        EXPECT_FALSE(ref->shake);
        EXPECT_FLOAT_EQ(ref->xScale, ref->baseScale);
        EXPECT_FLOAT_EQ(ref->yScale, ref->baseScale);
    }
}

TEST_F(Nodes, DecorationFilesFollowTheDraw) {
    // Pairs sit on both sides of the limits. The first seven images take 25 draws each, so 175 = 7
    // * 25 is the last for bg_07 and 176 the first for bg_08.
    const std::pair<int, const char*> cases[] = {
        {1, "assets/bg_01.png"},    {25, "assets/bg_01.png"},   {26, "assets/bg_02.png"},   {175, "assets/bg_07.png"},
        {176, "assets/bg_08.png"},  {190, "assets/bg_08.png"},  {191, "assets/bg_09.png"},  {210, "assets/bg_09.png"},
        {211, "assets/bg_010.png"}, {235, "assets/bg_010.png"}, {236, "assets/bg_011.png"}, {260, "assets/bg_011.png"}};
    for (auto [d, file] : cases) EXPECT_STREQ(nodeField::decorationFile(d), file) << d;
}

TEST_F(Nodes, ADecorationPerJumpComesAbove300AndWithin400) {
    struct Case {
        double height;
        bool laterImages;  // "assets/bg_08.png" and on
    };
    // The limit is strict: at exactly 500 no later image may come, at 501 they may.
    for (const Case c : {Case{500, false}, Case{501, true}}) {
        SCOPED_TRACE(c.height);
        run().height = c.height;
        bool sawLater = false;
        // Enough tries that a later image is all but certain to turn up when allowed, and would
        // show itself when not.
        for (int i = 0; i < 400; ++i) {
            const size_t before = run().field.decorations().size();
            nodeField::createDecoration(150, 20);
            // A call may add nothing; the last decoration would then be an old one, so it is
            // skipped.
            if (run().field.decorations().size() == before) continue;
            const game::Decoration& d = *run().field.decorations().back().get();
            EXPECT_FLOAT_EQ(d.y, 20 - 300);
            EXPECT_LE(std::abs(d.x - 150), 400);
            EXPECT_EQ(d.parent(), run().backGroup.get());
            const std::string& file = d.file;
            if (file == "assets/bg_08.png" || file == "assets/bg_09.png" || file == "assets/bg_010.png" ||
                file == "assets/bg_011.png")
                sawLater = true;
        }
        EXPECT_EQ(sawLater, c.laterImages);
    }
}

// Derives from GameRun and not from Nodes, whose SetUp would enter a run before the test can name
// its device.
class StartingDecorations : public GameRun, public testing::WithParamInterface<const char*> {};

TEST_P(StartingDecorations, UseFixedRangesOnEveryScreen) {
    enterRun(11, GetParam());
    ASSERT_EQ(run().field.decorations().size(), 6u);
    for (auto& ref : run().field.decorations()) {
        const game::Decoration* d = ref.get();
        EXPECT_EQ(d->parent(), run().backGroup.get());
        // The same bounds hold for each device, so the places do not scale with the screen.
        EXPECT_GE(d->x, -100);
        EXPECT_LE(d->x, 440);
        EXPECT_GE(d->y, -200);
        EXPECT_LE(d->y, 500);
        EXPECT_GE(d->rotation, 1);
        EXPECT_LE(d->rotation, 180);
    }
}

// Test names may not contain a hyphen, as in "iphone-tall", so the device name goes through
// testName.
INSTANTIATE_TEST_SUITE_P(Devices, StartingDecorations, testing::Values("desktop", "iphone-tall", "ipad"),
                         [](const testing::TestParamInfo<const char*>& p) { return testnames::testName(p.param); });

}  // namespace
