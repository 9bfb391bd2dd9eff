// What the services log and record at start-up on each store preset, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/googleCall.h"
#include "tests/services/services_fixture.h"

namespace {

// Keeps the lines that start with one of the tags, since rfind from position 0 matches at the
// start alone. The placement name is logged bare and so is compared whole. A service with a new
// tag must be added here, or the test will not see its lines.
bool serviceLine(const std::string& l) {
    for (const char* tag : {"[VersionControl]", "[CacheNet client]", "[WallNet client]", "[googleCall]", "[AD]",
                            "[gameCenter]", "[gcPlatform]", "CacheNet: ", "name:", "location:", "reason:"})
        if (l.rfind(tag, 0) == 0) return true;
    return l == "game_launch";
}

// The advertising part is the same on each preset except for the app id. The argument picks its
// wording, because the test spoils the Android id alone and leaves the iOS one at 24 hex digits.
const std::vector<std::string> kAds(bool iosPair) {
    return {
        "[CacheNet client] loaded (the desktop stand-in: no adverts, empty caches)",
        "[CacheNet client] automatic caching on",
        std::string("[CacheNet client] started: app id ") + (iosPair ? "24 hex digits" : "not 24 hex digits") +
            ", app signature 40 hex digits",
        std::string("[CacheNet client] session started: app id ") + (iosPair ? "24 hex digits" : "not 24 hex digits") +
            ", app signature 40 hex digits",
        "[googleCall] adsInit (a phone starts PushNet; the desktop has none)",
        "[googleCall] ads cache (a phone caches adverts; the desktop has none)",
        "[WallNet client] loaded (the desktop stand-in: no adverts)",
        "[WallNet client] started: API key 32 hex digits",
        "[WallNet client] app wall prepared (empty)",
        "[WallNet client] interstitial prepared (empty)",
        "[AD][WARNING][AD] Is active.",
    };
}

TEST(ServicesAtStartUp, LogInTheOrderOfTheStartUpOnEveryPreset) {
    const std::string justForIos = "[VersionControl]: Just for iOS.";
    const std::string banner = "[googleCall] ads banner360 (a phone shows a 360 banner; the desktop has none)";
    const std::string iosSignIn = "[gcPlatform] init gamecenter: signed in";
    const std::string noReply =
        "[VersionControl]: the store lookup failed (no scripted reply for https://lookup.test/lookup?id=284417350).";
    // On kindle the launch placement goes to CacheNet, which has nothing to show, so a failed
    // interstitial takes the place of the banner line that the other presets end with.
    const std::vector<std::string> amazonLaunch = {
        "game_launch",
        "CacheNet: Loading Interstitial From Server",
        "[CacheNet client] a phone would show its interstitial page here; the desktop has none",
        "name:didFailToShow",
        "location:interstitial",
        "reason:no adverts on the desktop",
    };
    // Expected lines are first, then the advertising block, then last. On iPhone and iPad the
    // failed store lookup comes at the very end, because its reply arrives after start-up has gone
    // on.
    struct Case {
        const char* device;
        std::vector<std::string> first, last;  // around the advertising start-up
        bool question;
    } cases[] = {
        {"desktop",
         {justForIos},
         {"[gameCenter] the desktop keeps its scores on this machine: signed in to the local board", banner},
         false},
        {"android", {justForIos}, {banner}, true},
        {"google", {justForIos}, {banner}, true},
        {"samsung", {justForIos}, {banner}, false},
        {"nook", {justForIos}, {banner}, false},
        {"kindle", {justForIos}, amazonLaunch, false},
        {"iphone", {}, {iosSignIn, banner, noReply}, false},
        {"ipad", {}, {iosSignIn, banner, noReply}, false},
    };
    auto settings = services_test::serviceSettings();
    settings["ads"]["cacheNet"]["android"]["appId"] = "not-hex";  // tells the pairs apart
    for (const Case& c : cases) {
        // Made anew for each case and before the harness, so that start-up already reads the
        // changed settings and they outlast the game that uses them.
        services_test::ScopedSettings s(settings);
        eng::headless::Harness h(app::automationHooks());
        h.must("device " + std::string(c.device));
        h.start();
        // Gives the lookup failure and the CacheNet failure time to be logged before the lines are
        // collected.
        h.wait(50);
        std::vector<std::string> lines;
        for (const auto& l : h.logLines())
            if (serviceLine(l)) lines.push_back(l);
        const bool ios = std::string(c.device) == "iphone" || std::string(c.device) == "ipad";
        std::vector<std::string> expected = c.first;
        for (const auto& l : kAds(ios)) expected.push_back(l);
        for (const auto& l : c.last) expected.push_back(l);
        // Compares whole lists, so a missing, extra or reordered service line fails, while lines
        // from other parts of the game are ignored.
        EXPECT_EQ(lines, expected) << c.device;
        const auto alerts = h.must("dump alerts")["alerts"];
        // On android and google the sign-in question is the one open alert. The other presets must
        // show none, and that includes an error from a failed sign-in.
        EXPECT_EQ(alerts.size(), c.question ? 1u : 0u) << c.device << ": the sign-in question";
    }
}

}  // namespace
