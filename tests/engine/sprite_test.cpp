#include "tests/engine/engine_fixture.h"

namespace {

using eng::scene;
using enginetest::EngineTest;

class SpriteTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        writePng("assets/a.png", 40, 10);
        writePng("assets/b.png", 20, 20);
        a = eng::newImageSheet("assets/a.png", 10, 10, 4);
        b = eng::newImageSheet("assets/b.png", 20, 20, 1);
    }
    std::shared_ptr<const eng::ImageSheet> a, b;
};

TEST_F(SpriteTest, LoopingSequenceFollowsElapsedTime) {
    auto& s = scene().newSprite(nullptr, {{a, 1}, {a, 2}, {a, 3}, {a, 4}}, {{"spin", {1, 2, 3, 4}, 400, 0}});
    eng::stepFrame(1000);
    s.play();  // the clock is read at the next advance
    const std::pair<uint64_t, int> steps[] = {{1000, 1}, {1099, 1}, {1100, 2}, {1350, 4}, {1400, 1}, {2000, 3}};
    for (auto [t, frame] : steps) {
        eng::stepFrame(t);
        EXPECT_EQ(s.frame(), frame) << t;
    }
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(SpriteTest, OnceSequenceEndsOnItsLastFrame) {
    auto& s = scene().newSprite(nullptr, {{a, 1}, {a, 2}, {a, 3}}, {{"pop", {1, 2, 3}, 300, 1}});
    s.play();
    eng::stepFrame(0);
    eng::stepFrame(250);
    EXPECT_EQ(s.frame(), 3);
    EXPECT_TRUE(s.isPlaying());
    eng::stepFrame(300);
    EXPECT_EQ(s.frame(), 3);
    EXPECT_FALSE(s.isPlaying());
    eng::stepFrame(900);
    EXPECT_EQ(s.frame(), 3);
    s.play();  // a finished sequence starts over
    eng::stepFrame(1000);
    EXPECT_EQ(s.frame(), 1);
}

TEST_F(SpriteTest, SequencesMayMixSheetsAndChangeTheSize) {
    auto& s = scene().newSprite(nullptr, {{a, 2}, {b, 1}},
                                {{"small", {1}, 100, 0}, {"big", {2}, 100, 0}, {"both", {1, 2}, 200, 2}});
    EXPECT_EQ(s.sequence(), "small");
    EXPECT_EQ(s.currentFrame().sheet, a);
    EXPECT_EQ(s.currentFrame().frame, 2);
    EXPECT_EQ(s.contentBounds().width(), 10);
    s.setSequence("big");
    EXPECT_EQ(s.currentFrame().sheet, b);
    EXPECT_EQ(s.contentBounds().width(), 20);
    s.setSequence("nope");  // logged, ignored
    EXPECT_EQ(s.sequence(), "big");
    EXPECT_EQ(countLines(eng::takeLogLines(), "nope"), 1);
    s.setSequence("both");
    s.play();
    eng::stepFrame(0);
    eng::stepFrame(100);
    EXPECT_EQ(s.currentFrame().sheet, b);
    eng::stepFrame(450);  // two loops of 200 ms, then it stops on the last frame
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.currentFrame().sheet, b);
}

TEST_F(SpriteTest, PauseKeepsTheFrameAndPlayGoesOn) {
    auto& s = scene().newSprite(nullptr, {{a, 1}, {a, 2}, {a, 3}, {a, 4}}, {{"spin", {}, 400, 0}});
    s.play();
    eng::stepFrame(0);
    eng::stepFrame(250);
    EXPECT_EQ(s.frame(), 3);
    s.pause();
    eng::stepFrame(5000);
    EXPECT_EQ(s.frame(), 3);
    s.play();
    eng::stepFrame(6000);
    EXPECT_EQ(s.frame(), 3);
    eng::stepFrame(6100);
    EXPECT_EQ(s.frame(), 4);
    s.setFrame(2);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.frame(), 2);
}

}  // namespace
