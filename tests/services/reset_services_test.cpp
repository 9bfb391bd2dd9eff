/*
 * Puts the services to work in a headless game and checks that they are at rest again, first after
 * the harness is destroyed, then after a direct app::resetAll() with the harness still alive.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/native/native.h"
#include "services/VersionControl.h"
#include "services/gameCenter.h"
#include "services/iAds.h"
#include "services/localBoard.h"
#include "tests/services/services_fixture.h"

namespace {

// Whatever the services leave behind (listeners, an open alert, the board, a
// sign-in on its way) one reset takes back.
TEST(ServicesReset, TakesBackListenersAlertsTheBoardAndAnswersOnTheirWay) {
    // Declared before the harnesses, so the settings are still loaded while each of them is torn
    // down.
    services_test::ScopedSettings settings(services_test::serviceSettings());
    {
        eng::headless::Harness h(app::automationHooks());
        h.must("device iphone");
        h.must("set app-version 1.0");
        // Dumped twice: the inner dump makes the reply's JSON text, the outer one quotes it as a
        // single string for the command. Version 2.0 against app version 1.0 is a major upgrade,
        // which opens the alert.
        h.must("http-reply https://lookup.test/ 200 " +
               nlohmann::json(nlohmann::json{{"results", {{{"version", "2.0"}}}}}.dump()).dump());
        h.start();
        h.wait(50);
        ASSERT_EQ(eng::openAlerts().size(), 1u) << "the upgrade alert";
        gameCenter::show("leaderboards");
        iAds::WallNet::activate(false);
        // The services must be busy here, or finding them at rest after the block would prove
        // nothing.
        EXPECT_FALSE(VersionControl::atRest());
        EXPECT_FALSE(gameCenter::atRest());
        EXPECT_FALSE(iAds::atRest());
        gameCenter::request("setHighScore", {"", "TotalScore", ""}, 5.0);  // its answer is still on its way
    }
    EXPECT_TRUE(VersionControl::atRest());
    EXPECT_TRUE(gameCenter::atRest());
    EXPECT_TRUE(iAds::atRest());
    EXPECT_TRUE(eng::openAlerts().empty());

    eng::headless::Harness h(app::automationHooks());
    // With the desktop store the leaderboards open on the local board, which the first half does
    // not reach.
    h.must("set store desktop");
    h.start();
    gameCenter::show("leaderboards");
    EXPECT_TRUE(localBoard::isOpen());
    app::resetAll();
    EXPECT_FALSE(localBoard::isOpen());
    EXPECT_TRUE(gameCenter::atRest());
}

}  // namespace
