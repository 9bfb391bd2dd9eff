/*
 * Drives a run to its end through the game fixture and checks what follows: a plain game over with
 * the results screen, or an offer to go on when an item slot is full. climbAndRunOut makes the one
 * landing that starts the countdown and lets it expire, so the test that calls it begins with an
 * ended run. From there the tests tap the yes or no button, wait out the delay before the results,
 * or call holdsStill to show that input does nothing in between.
 */
#include <algorithm>
#include <cmath>

#include "game_fixture.h"
#include "progress/database.h"
#include "services/iAds.h"

namespace {

class Offer : public GameRun {
protected:
    void SetUp() override { enterRun(); }

    // A plain landing that climbs `dy`, then the whole countdown.
    void climbAndRunOut(float dy) {
        // Landing dy above the centre adds dy to the height. The ring then takes 200 ms to fill
        // and 5000 ms to shrink, so the run ends at about 5200 ms: not yet over at 5150, over at
        // 5250.
        ASSERT_TRUE(touch(make(Kind::Normal, W() / 2 + 10, H() / 2 - dy)));
        h.wait(5150);
        ASSERT_FALSE(run().over);
        h.wait(100);
        ASSERT_TRUE(run().over);
    }
    std::string slot(const std::string& name) {
        // A name without a row gives an empty string, which matches neither "true" nor "false", so
        // a missing slot fails the checks below.
        for (const auto& row : database::getAlive())
            if (row.name == name) return row.param;
        return "";
    }
    size_t shown(const std::string& file) { return h.findAllImages(file).size(); }

    // Once the ring has shrunk the run only ends, or goes on through the item.
    void holdsStill(bool offer) {
        // Reads out the log so far, so that the last check is about a second countdownOver and not
        // the one that ended this run.
        h.logLines();
        const double height = run().height;
        for (const auto& ref : run().field.nodes())
            if (game::Node* n = ref.get()) {
                EXPECT_FALSE(touch(*n));
            }
        h.must("tap-image assets/game_pause.png");
        h.must("suspend");
        h.must("resume");
        h.wait(50);
        const auto s = h.state();
        EXPECT_DOUBLE_EQ(run().height, height);
        EXPECT_TRUE(s["overlay"].is_null());
        EXPECT_EQ(s["paused"], false);
        EXPECT_EQ(shown("assets/save_me.png"), offer ? 1u : 0u);
        EXPECT_FALSE(logged("[gameView] countdownOver"));
    }
};

TEST_F(Offer, WithoutAnItemTheGameEndsAndTheResultsOpen1800msLater) {
    h.must("dump audio");
    climbAndRunOut(50.5f);
    const auto s = h.state();
    EXPECT_TRUE(s["offer"].is_null());
    EXPECT_EQ(s["gameOver"], true);
    EXPECT_EQ(s["pauseButton"], false);
    // Copied while the run still has its plane, because the last check needs the path after the
    // results screen has taken over.
    const std::string path = run().plane.get() ? run().plane->path : "";
    ASSERT_FALSE(path.empty());
    const auto picture = h.findImage(path);
    ASSERT_TRUE(picture);
    EXPECT_FLOAT_EQ((*picture)["w"].get<float>(), 384);
    EXPECT_FLOAT_EQ((*picture)["h"].get<float>(), 380.5f);
    EXPECT_FLOAT_EQ((*picture)["x"].get<float>(), W() / 2);
    EXPECT_FALSE(eng::audio().isPlaying(1));
    bool endSound = false;
    const auto audio = h.must("dump audio");
    for (const auto& e : audio["events"])
        if (e["op"] == "play" && e["file"] == "music/end.mp3" && e["channel"] == 4) endSound = true;
    EXPECT_TRUE(endSound);

    // The run ended at most 100 ms before climbAndRunOut returned, so this is at most 1750 ms
    // after the end, still short of 1800.
    h.wait(1650);
    EXPECT_EQ(h.state()["screen"], "gameView");
    h.wait(100);
    const auto results = h.state();
    EXPECT_EQ(results["screen"], "rankingView");
    EXPECT_EQ(results["mode"], "gameOver");
    EXPECT_EQ(database::getLastScore(), 51);  // 50.5 rounded up, as the results screen took it
    const auto& placements = iAds::requests();
    EXPECT_NE(std::find(placements.begin(), placements.end(), "game_result"), placements.end());
    EXPECT_TRUE(h.findAllImages(path).empty());
}

TEST_F(Offer, TheOfferTakesTheFirstFullSlotAndYesGoesOnAtTheSameScore) {
    // With two full slots the first run end must use "two" and the second "four", which shows both
    // the order and that a spent slot is passed over.
    database::updateAlive("two", "true");
    database::updateAlive("four", "true");
    climbAndRunOut(80);
    auto s = h.state();
    ASSERT_FALSE(s["offer"].is_null());
    EXPECT_EQ(s["offer"]["slot"], "two");
    EXPECT_EQ(s["gameOver"], false);
    const auto panel = h.findImage("assets/save_me.png");
    ASSERT_TRUE(panel);
    EXPECT_FLOAT_EQ((*panel)["x"].get<float>(), W() / 2);
    EXPECT_FLOAT_EQ((*panel)["y"].get<float>(), 268.5f);
    const auto yes = h.findImage("assets/save_me_yes.png"), no = h.findImage("assets/save_me_no.png");
    ASSERT_TRUE(yes && no);
    EXPECT_FLOAT_EQ((*yes)["x"].get<float>(), W() / 2 - 46);
    EXPECT_FLOAT_EQ((*no)["x"].get<float>(), W() / 2 + 43);
    EXPECT_FLOAT_EQ((*no)["y"].get<float>(), 268.5f + 46);

    h.wait(30000);  // the offer waits without a limit
    EXPECT_EQ(shown("assets/save_me.png"), 1u);
    h.must("tap-image assets/save_me_yes.png");
    EXPECT_EQ(slot("two"), "false");
    EXPECT_EQ(slot("four"), "true");
    s = h.state();
    EXPECT_EQ(s["screen"], "gameView");
    EXPECT_TRUE(s["offer"].is_null());
    EXPECT_EQ(s["over"], false);
    EXPECT_EQ(s["pauseButton"], true);
    EXPECT_EQ(s["score"], "80");
    EXPECT_EQ(shown("assets/save_me.png"), 0u);
    EXPECT_EQ(shown("assets/guide_hand.png"), 0u);
    EXPECT_EQ(shown("assets/guide_words.png"), 0u);
    h.wait(10000);
    EXPECT_FLOAT_EQ(run().ring->xScale, 1);  // no end before the first plain landing

    // The new run carries the 80 over, so this climb of 40 brings the final score to 120.
    climbAndRunOut(40);
    EXPECT_EQ(h.state()["offer"]["slot"], "four");
    h.must("tap-image assets/save_me_no.png");
    EXPECT_EQ(slot("four"), "true");  // declining keeps the item
    s = h.state();
    EXPECT_TRUE(s["offer"].is_null());
    EXPECT_EQ(s["gameOver"], true);
    EXPECT_EQ(shown("assets/save_me.png"), 0u);
    h.wait(1850);
    s = h.state();
    EXPECT_EQ(s["screen"], "rankingView");
    EXPECT_EQ(database::getLastScore(), 120);
}

TEST_F(Offer, DuringTheOfferNothingJumpsPausesOrEndsTheRunAgain) {
    database::updateAlive("one", "true");
    climbAndRunOut(60);
    holdsStill(true);
    h.must("tap-image assets/save_me_no.png");
    h.wait(1850);
    EXPECT_EQ(h.state()["screen"], "rankingView");
}

TEST_F(Offer, DuringTheGameOverWaitNothingJumpsNorPauses) {
    climbAndRunOut(60);
    holdsStill(false);
    EXPECT_EQ(h.state()["screen"], "gameView");
    // About 50 ms had passed when climbAndRunOut returned and holdsStill waits 50 more, so 1700
    // completes the 1800 ms; the suspend and resume in between must not lengthen it.
    h.wait(1700);
    EXPECT_EQ(h.state()["screen"], "rankingView");
    EXPECT_TRUE(h.state()["overlay"].is_null());
}

}  // namespace
