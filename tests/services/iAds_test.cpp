/*
 * Checks the advert switches and which advert network, if any, answers each placement on each
 * store. Calls to iAds leave two traces: actions, which list what was really done, and requests,
 * which also hold placements that map to nothing. The fixture remembers how far it has read the
 * actions, so a test sees just what its own steps added. Start-up leaves actions and log lines of
 * its own, so most tests clear both before they begin.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/system/log.h"
#include "engine/system/platform.h"
#include "kernel/RuntimeEnvironment.h"
#include "services/NativePlugins.h"
#include "services/googleCall.h"
#include "services/iAds.h"
#include "services/initAds.h"
#include "tests/services/services_fixture.h"

namespace {

using services_test::contains;
using services_test::ServicesTest;

class Ads : public ServicesTest {
protected:
    // What the sections did and the bridge was asked since the last call.
    std::vector<std::string> done() {
        // Copies the part of the list added since the last call. The saved position must never
        // exceed the list's length, so whoever empties the list has to set it back to zero.
        std::vector<std::string> out(iAds::actions().begin() + long(seenActions), iAds::actions().end());
        seenActions = iAds::actions().size();
        return out;
    }
    size_t seenActions = 0;
    // Called after launch or after flipping switches, so that their actions and log lines are not
    // counted as results of the step under test.
    void forget() {
        done();
        h.logLines();
    }
};

TEST_F(Ads, EverySwitchFollowsOneContractAndPrintsItsOwnLine) {
    launch("android");
    forget();
    struct Case {
        const char* what;
        bool (*activate)(services::Flag);
        const char* onLine;  // nullptr: the switch prints nothing
    } cases[] = {
        {"AD", iAds::activate, "[AD][WARNING][AD] Is active."},
        {"CacheNet", iAds::CacheNet::activate, nullptr},
        {"WallNet", iAds::WallNet::activate, "[AD][WARNING][WallNet] Is active."},
        {"WallNet AppWall", iAds::WallNet::AppWall::activate, "[AD][WARNING][WallNet AppWall] Is active."},
        {"OfferNet", iAds::OfferNet::activate, "[AD][WARNING][OfferNet] Is active."},
        {"OfferNet OfferWall", iAds::OfferNet::OfferWall::activate, "[AD][WARNING][OfferNet OfferWall] Is active."},
    };
    // A switch changes on a real boolean alone. No argument, the text "false" and the number 0 all
    // just return the current state, and none of them logs.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.activate({})) << c.what << ": every switch starts on";
        EXPECT_TRUE(c.activate("false")) << c.what << ": a text is a query";
        EXPECT_TRUE(c.activate(0)) << c.what << ": so is a number";
        EXPECT_TRUE(h.logLines().empty()) << c.what;
        EXPECT_FALSE(c.activate(false)) << c.what;
        // Setting the same value again still logs, which is why the expected lines hold the off
        // text twice.
        EXPECT_FALSE(c.activate(false)) << c.what << ": the same value again";
        EXPECT_TRUE(c.activate(true)) << c.what;
        auto lines = h.logLines();
        if (!c.onLine) {
            EXPECT_TRUE(lines.empty()) << c.what;
            continue;
        }
        // Builds the off text from the on text: the position of " Is " plus 3 is the blank after
        // "Is", and that one character becomes " not ", giving "Is not active."
        std::string off = std::string(c.onLine).replace(std::string(c.onLine).find(" Is ") + 3, 1, " not ");
        EXPECT_EQ(lines, (std::vector<std::string>{off, off, c.onLine})) << c.what;
    }
}

TEST_F(Ads, TheTestFlagTakesOnlyABoolean) {
    launch("android");
    EXPECT_EQ(iAds::testFlag(), false);  // start-up sets it
    iAds::isTest(true);
    EXPECT_EQ(iAds::testFlag(), true);
    // Unlike the switches above, a non-boolean here is not a query: a text or a missing argument
    // clears the flag to no value.
    iAds::isTest("true");
    EXPECT_EQ(iAds::testFlag(), std::nullopt);
    iAds::isTest(true);
    iAds::isTest();
    EXPECT_EQ(iAds::testFlag(), std::nullopt);
}

// Each placement on each kind of store, with the switches as given.
TEST_F(Ads, PlacementsMapPerStoreAndSwitch) {
    // The global switch stops the placements except click_more_games, which ignores both switches.
    // CacheNet's own switch matters where CacheNet serves the placement, such as pause_screen on
    // android or game_launch on kindle. The kindle answers just those two, game_launch and
    // click_more_games.
    struct Case {
        const char* device;
        bool global, cacheNet;
        const char* placement;
        std::vector<std::string> done;
    } cases[] = {
        {"android", true, true, "game_launch", {"PushNet.showBanner360"}},
        {"android", true, true, "game_result", {"PushNet.showSmartWall"}},
        {"android", true, true, "game_exit", {"PushNet.showSmartWall"}},
        {"android", true, true, "pause_screen", {"CacheNet.show"}},
        {"android", true, false, "pause_screen", {}},
        {"android", true, true, "click_more_games", {"CacheNet.moregames"}},
        {"android", false, true, "game_launch", {}},
        {"android", false, true, "pause_screen", {}},
        {"android", false, false, "click_more_games", {"CacheNet.moregames"}},
        {"iphone", true, true, "game_launch", {"PushNet.showBanner360"}},
        {"samsung", true, true, "game_result", {"PushNet.showSmartWall"}},
        {"nook", true, true, "pause_screen", {"CacheNet.show"}},
        {"kindle", true, true, "game_launch", {"CacheNet.show"}},
        {"kindle", true, false, "game_launch", {}},
        {"kindle", true, true, "click_more_games", {"CacheNet.moregames"}},
        {"kindle", true, true, "pause_screen", {}},
        {"kindle", true, true, "game_result", {}},
        {"kindle", true, true, "game_exit", {}},
        {"desktop", true, true, "game_exit", {"PushNet.showSmartWall"}},
    };
    const char* nothing[] = {"click_settings", "click_play_again", "click_main_menu", "no_such_place"};
    std::string device;
    for (const Case& c : cases) {
        // Start-up runs once per group of equal devices, so rows for one device should stay
        // together in the table. Switches carry over between rows, which is why both are set again
        // for each one.
        if (c.device != device) {
            device = c.device;
            app::resetAll();
            eng::resetEngine();
            // The reset empties the recorded actions, so the old position would point past the end
            // of the new list.
            seenActions = 0;
            RuntimeEnvironment::load(*eng::platformPreset(device));
            initAds::load();
            initAds::init(true);
            for (const char* p : nothing) iAds::InterstitialAds::show(p);
        }
        // Set before forget(), because flipping a switch logs a line that must not mix with those
        // of the placement.
        iAds::activate(c.global);
        iAds::CacheNet::activate(c.cacheNet);
        forget();
        iAds::InterstitialAds::show(c.placement);
        std::vector<std::string> got = done();
        EXPECT_EQ(got, c.done) << c.device << " " << c.placement << " global=" << c.global;
        if (device == "kindle") {
            EXPECT_TRUE(contains(h.logLines(), c.placement)) << "the Amazon store logs the name";
        }
    }
    // A placement is recorded as requested even when no network serves it, so these names appear
    // in requests though they cause no action.
    for (const char* p : nothing) EXPECT_TRUE(contains(iAds::requests(), p));
    EXPECT_TRUE(done().empty()) << "those map to nothing";
}

TEST_F(Ads, CacheNetReadsAsTheServerRoadWithEmptyCaches) {
    launch("android");
    forget();
    iAds::InterstitialAds::show("pause_screen");
    iAds::InterstitialAds::show("click_more_games");
    // The failures arrive after both show calls have returned: the two loading lines come first,
    // then the two failures in the order asked. Without the wait they would be missing.
    h.wait(50);
    auto lines = h.logLines();
    EXPECT_EQ(services_test::onlyThese(
                  lines, {"CacheNet: Loading Interstitial From Server", "CacheNet: Loading MoreApps From Server",
                          "name:didFailToShow", "location:interstitial", "location:moreApps"}),
              (std::vector<std::string>{"CacheNet: Loading Interstitial From Server",
                                        "CacheNet: Loading MoreApps From Server", "name:didFailToShow",
                                        "location:interstitial", "name:didFailToShow", "location:moreApps"}));
    EXPECT_TRUE(h.must("dump urls")["urls"].empty()) << "the stand-in opens nothing";
}

TEST_F(Ads, TheWallsFollowTheirGates) {
    launch("android");
    forget();
    iAds::activate(false);
    iAds::WallNet::AppWall::show();
    EXPECT_EQ(done(), std::vector<std::string>{"WallNet.AppWall.show"}) << "the global switch is not asked";
    iAds::WallNet::activate(false);
    iAds::WallNet::AppWall::show();
    // Turned on again so that the next call is stopped by the app wall's own switch alone. The
    // single check at the end covers both refused calls.
    iAds::WallNet::activate(true);
    iAds::WallNet::AppWall::activate(false);
    iAds::WallNet::AppWall::show();
    EXPECT_TRUE(done().empty());

    // The switch being on is not enough: the offer wall also needs OfferNet to have been started,
    // so show does nothing.
    EXPECT_TRUE(iAds::OfferNet::activate());
    iAds::OfferNet::OfferWall::show();
    EXPECT_TRUE(done().empty()) << "nothing starts OfferNet";
    EXPECT_TRUE(iAds::WallNet::isInited());
    EXPECT_TRUE(iAds::BannerAds::isInited());
}

TEST_F(Ads, IdsAndKeysNeverReachTheLog) {
    launch("android");
    for (const auto& line : h.logLines()) {
        // Looks for runs of 20 equal letters from a to e. Ids and keys in the test settings need
        // to contain such a run, or a leak would go unnoticed.
        for (char c : {'a', 'b', 'c', 'd', 'e'}) EXPECT_EQ(line.find(std::string(20, c)), std::string::npos) << line;
    }
}

TEST(NativePluginParams, AreEmptySettings) { EXPECT_EQ(NativePluginParams::key("anything"), ""); }

}  // namespace
