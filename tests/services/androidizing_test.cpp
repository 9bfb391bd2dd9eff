/*
 * Drives the back key through a headless game and checks the exit question: which alert opens,
 * which advert is requested and what each way of closing it leaves behind. Tests send text
 * commands to the harness, then read open alerts from its dump and the effects from the lists that
 * iAds and googleCall record. The fixture starts the game before each test, so the call list
 * already has entries and tests compare its size before and after a step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "services/androidizing.h"
#include "services/googleCall.h"
#include "services/iAds.h"

namespace {

class BackKey : public testing::Test {
protected:
    eng::headless::Harness h{app::automationHooks()};
    void SetUp() override { h.start(); }

    nlohmann::json alerts() { return h.must("dump alerts")["alerts"]; }
    long count(const std::vector<std::string>& v, const std::string& item) {
        return std::count(v.begin(), v.end(), item);
    }
};

TEST_F(BackKey, AsksBeforeLeavingAndShowsTheExitAdvert) {
    h.must("key back");
    auto open = alerts();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]["title"], "Attention!");
    EXPECT_EQ(open[0]["message"], "Are you sure that you want to exit the game?");
    EXPECT_EQ(open[0]["buttons"], (nlohmann::json{"Return", "Exit"}));
    EXPECT_EQ(iAds::requests().back(), "game_exit");
}

TEST_F(BackKey, ASecondPressWhileOpenOpensNothing) {
    h.must("key back");
    h.must("key back");
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(count(iAds::requests(), "game_exit"), 1);
    EXPECT_FALSE(eng::exitRequested());
}

TEST_F(BackKey, ReturnPreloadsAdvertsAndStays) {
    h.must("key back");
    size_t before = googleCall::calls().size();
    // Buttons are numbered from 1 in the order shown, so 1 is Return here and 2 is Exit in the
    // exit test.
    h.must("alert 1");
    EXPECT_EQ(googleCall::calls().size(), before + 1);
    EXPECT_EQ(googleCall::calls().back(), "ads cache");
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(eng::exitRequested());
    EXPECT_EQ(h.state()["screen"], "mainView");

    h.must("key back");  // a fresh alert, and the exit advert again
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(count(iAds::requests(), "game_exit"), 2);
}

TEST_F(BackKey, ExitPreloadsAdvertsAndEndsTheApp) {
    h.must("key back");
    size_t before = googleCall::calls().size();  // start-up caches once too
    h.must("alert 2");
    EXPECT_EQ(googleCall::calls().size(), before + 1);
    EXPECT_EQ(googleCall::calls().back(), "ads cache");
    EXPECT_TRUE(eng::exitRequested());
}

TEST_F(BackKey, ClosedWithoutAButtonItCachesNothingAndIsForgotten) {
    h.must("key back");
    size_t before = googleCall::calls().size();
    // Cancelling closes the alert with no button chosen. The open flag must drop here too, or the
    // next back press would be taken for a repeat and open nothing.
    eng::cancelAlert(eng::openAlerts().at(0).id);
    EXPECT_EQ(googleCall::calls().size(), before);
    EXPECT_FALSE(androidizing::alertOpen());
    EXPECT_FALSE(eng::exitRequested());
    h.must("key back");
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(BackKey, OtherKeysAndKeyDownAreLeftToTheSystem) {
    // The second value is true for a press and false for a release. Back acts on release, and a
    // false result means the game left the event alone.
    EXPECT_FALSE(eng::input().key({"back", true}));
    EXPECT_FALSE(eng::input().key({"menu", false}));
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(eng::input().key({"back", false}));
}

}  // namespace
