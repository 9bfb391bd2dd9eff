/*
 * Drives the rating prompt in a headless game, pressing play again and checking what the player
 * sees, what the database keeps and whether the run starts. A press goes through
 * ratePrompt::playAgainCheck with a callback that counts started runs; an open alert holds that
 * callback back until a button is answered. Most tests write the stored pass, time or press count
 * first, so one press reaches the wanted case: a stored count of 2 makes the next press the third,
 * which asks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/clock.h"
#include "game/gameView.h"
#include "game/runState.h"
#include "kernel/screens.h"
#include "progress/database.h"
#include "services/ratePrompt.h"

namespace {

constexpr int64_t kDay = 86400;

class RatePrompt : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so each one begins with a new harness and with
    // runs at 0.
    eng::headless::Harness h{app::automationHooks()};
    int runs = 0;

    void SetUp() override {
        h.must("device iphone");
        h.start();
    }
    // One press of play again; true when it asked.
    bool press() {
        // The result says that some alert is open, so an earlier one left unanswered also makes it
        // true. The callback captures this and may be held until the answer.
        ratePrompt::playAgainCheck([this] { ++runs; });
        return !eng::openAlerts().empty();
    }
    // Takes the last open alert, so one must be open: back() on an empty list is undefined.
    // Buttons count from 1.
    void answer(int button) { eng::answerAlert(eng::openAlerts().back().id, button); }
    // A missing count reads as -1, which no test expects, so it cannot pass for a stored 0.
    int64_t count() { return database::getRatePass().rateTimes.value_or(-1); }
};

TEST_F(RatePrompt, AFreshInstallAsksAtPressThreeAndThirtyOneOnly) {
    std::vector<int> asked;
    for (int n = 1; n <= 40; ++n) {
        if (!press()) continue;
        asked.push_back(n);
        // Without an answer the alert would stay open and every later press would seem to ask.
        // Button 3 leaves the pass at "false", so the fixed counts still apply at press 31.
        answer(3);
    }
    EXPECT_EQ(asked, (std::vector<int>{3, 31}));
    // 38 presses start their run at once, the other two when their alert is answered.
    EXPECT_EQ(runs, 40);
    EXPECT_EQ(count(), 40);
}

TEST_F(RatePrompt, EachAnswerStoresItsOwnAndStartsTheRun) {
    struct Case {
        int button;
        const char* ratePass;
        bool timeStored, linkOpened, started;
    };
    // Button 0 stands for closing the alert without a choice, the one case that does not start the
    // run.
    for (Case c : {Case{1, "false", false, true, true}, Case{2, "true", false, false, true},
                   Case{3, "false", true, false, true}, Case{0, "false", false, false, false}}) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        // The cases share one game, so the stored values are put back before each; the count of 2
        // makes this press the third.
        database::setRatePass("false");
        database::updateRateTime(0);
        database::setRateTimes(2);
        runs = 0;
        // The list of requested links grows across the cases, so each case compares with its
        // length beforehand.
        const size_t links = h.backend().requestedURLs().size();
        ASSERT_TRUE(press());
        if (c.button)
            answer(c.button);
        else
            eng::cancelAlert(eng::openAlerts().back().id);
        const auto rate = database::getRatePass();
        EXPECT_EQ(rate.ratePass, c.ratePass);
        // Holds while the clock reads the same second as at the answer; no frame is run in
        // between.
        EXPECT_EQ(rate.rateTime, c.timeStored ? std::to_string(eng::wallSeconds()) : "0");
        EXPECT_EQ(rate.rateTimes, 3);
        EXPECT_EQ(h.backend().requestedURLs().size(), links + (c.linkOpened ? 1 : 0));
        EXPECT_EQ(runs, c.started ? 1 : 0);
        EXPECT_FALSE(ratePrompt::isOpen());
    }
    // Button 1 is the first case and the later ones open nothing, so its link is still the last.
    EXPECT_EQ(h.backend().requestedURLs().back(), "itms-apps://itunes.apple.com/app/id0?action=write-review");
}

TEST_F(RatePrompt, DontAskAgainSilencesPressThirtyOne) {
    for (int n = 1; n <= 3; ++n) press();
    answer(2);
    // Press 31 would ask under the fixed counts. The presses are still counted, and a false result
    // also shows that the answer closed the first alert.
    for (int n = 4; n <= 31; ++n) EXPECT_FALSE(press()) << n;
    EXPECT_EQ(count(), 31);
}

TEST_F(RatePrompt, LaterAsksOnlyTenDaysAfterTheStoredTime) {
    struct Case {
        int64_t rateTime;
        int64_t oldCount;
        bool asks;
    };
    const int64_t now = eng::wallSeconds();
    // The fixed counts (2 and 30) give way to the days.
    for (Case c : {Case{now - 10 * kDay, 5, true}, Case{now - 10 * kDay + 1, 2, false}, Case{now + kDay, 30, false},
                   Case{0, 7, true}}) {
        SCOPED_TRACE(c.rateTime);
        database::setRatePass("later");
        database::setRateTimes(c.oldCount);
        database::updateRateTime(c.rateTime);
        EXPECT_EQ(press(), c.asks);
        // Closes the alert so that the next case does not find it still open.
        if (ratePrompt::isOpen()) answer(3);
    }
}

TEST_F(RatePrompt, TheAlertHasTheGamesTextsAndAFurtherPressWhileOpenDoesNothing) {
    database::setRateTimes(2);
    ASSERT_TRUE(press());
    auto alerts = h.must("dump alerts")["alerts"];
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Rate the game");
    EXPECT_EQ(alerts[0]["message"],
              "Enjoying Zub Zubs so far? If so, please rate the game with 5 stars in the App Store so we can keep the "
              "free updates coming.");
    // The order gives the numbers answer() uses: 1 rates, 2 stops the asking, 3 postpones it.
    EXPECT_EQ(alerts[0]["buttons"], (nlohmann::json{"Yes, rate it!", "Don\u2019t ask again", "Remind me later"}));
    // The press is dropped whole: no second alert, no count beyond 3 and no run.
    press();
    EXPECT_EQ(eng::openAlerts().size(), 1u);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(runs, 0);
}

TEST_F(RatePrompt, TheResultsScreensPlayAgainAsksAtTheThirdPressThenStartsTheRun) {
    database::setRateTimes(2);
    screens::open("rankingView", {"gameOver", 0});
    h.wait(30 * 50 + 400);
    h.must("submit");  // the name
    h.must("tap-image assets/score_restart.png");
    // The results stay on screen until the alert is answered; the game view opens after that.
    EXPECT_EQ(h.state()["screen"], "rankingView");
    ASSERT_EQ(eng::openAlerts().size(), 1u);
    h.must("alert 3");
    EXPECT_EQ(h.state()["screen"], "gameView");
    EXPECT_EQ(gameView::run().height, 0);
    EXPECT_EQ(count(), 3);
}

}  // namespace
