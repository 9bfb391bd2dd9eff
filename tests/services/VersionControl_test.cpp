/*
 * Checks what the game does at launch about a newer version in the store: which lookup it sends,
 * what it logs, and whether it shows an alert, schedules a notification or opens the store page.
 * The fixture builds a new game per launch and sets the device, the app version and a canned
 * lookup reply before start(), because the check runs during the launch. Results are then read
 * from the harness's log, alerts, urls and services dumps. The last tests call readAppVersion()
 * directly to see where the app's own version comes from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/native/native.h"
#include "engine/system/files.h"
#include "engine/system/paths.h"
#include "engine/system/platform.h"
#include "kernel/RuntimeEnvironment.h"
#include "services/VersionControl.h"
#include "tests/services/services_fixture.h"

namespace {

using services_test::contains;

constexpr const char* kLookup = "https://lookup.test/lookup?id=284417350";
constexpr const char* kStorePage = "https://apps.apple.com/app/id284417350";

// Builds a lookup answer with a single result. An empty link leaves the field out altogether,
// which is how the case of a missing store link is made.
std::string reply(const std::string& version, const std::string& link = kStorePage) {
    nlohmann::json first = {{"version", version}};
    if (!link.empty()) first["trackViewUrl"] = link;
    return nlohmann::json{{"resultCount", 1}, {"results", {first}}}.dump();
}

// One launch at a time, each on a fresh game with the services' settings.
class VersionCheck : public testing::Test {
protected:
    // Declared before the game so that it is destroyed after it, the same order fresh() keeps by
    // hand.
    std::optional<services_test::ScopedSettings> settings;
    std::optional<eng::headless::Harness> game;
    // Valid only after fresh(), since until then there is no game to refer to.
    eng::headless::Harness& h() { return *game; }

    void fresh(const std::string& device) {
        // The old game goes before the settings it ran under, and the new settings are in place
        // before the new game is built.
        game.reset();
        settings.reset();
        settings.emplace(services_test::serviceSettings());
        game.emplace(app::automationHooks());
        h().must("device " + device);
    }
    // An iPhone of app version `app` whose store answers `body`.
    void launchAgainst(const std::string& app, const std::string& body, int status = 200) {
        fresh("iphone");
        h().must("set app-version " + nlohmann::json(app).dump());
        // The body is already text, so it is wrapped once more as a JSON string; its quotes and
        // spaces then stay within one argument of the command, and even a malformed body can be
        // passed.
        h().must("http-reply https://lookup.test/ " + std::to_string(status) + " " + nlohmann::json(body).dump());
        start();
    }
    void start() {
        h().start();
        h().wait(50);
    }
    std::vector<std::string> checkLines() {
        std::vector<std::string> out;
        for (const auto& l : h().logLines())
            if (l.rfind("[VersionControl]: ", 0) == 0) out.push_back(l);
        return out;
    }
    nlohmann::json alerts() { return h().must("dump alerts")["alerts"]; }
    nlohmann::json services() { return h().must("dump services"); }
    bool upgradeAlertOpen() {
        auto open = alerts();
        // The size is checked first, so a second alert makes this false, and open[0] is not read
        // when there is none.
        return open.size() == 1 && open[0]["title"] == "Upgrade" &&
               open[0]["message"] == "There's a major upgrade, you must upgrade now!" &&
               open[0]["buttons"] == nlohmann::json{"OK"};
    }
    nlohmann::json urls() { return h().must("dump urls")["urls"]; }
};

TEST_F(VersionCheck, OtherPlatformsOnlyLogJustForIos) {
    for (const char* device : {"android", "kindle", "desktop"}) {
        fresh(device);
        start();
        EXPECT_EQ(checkLines(), std::vector<std::string>{"[VersionControl]: Just for iOS."}) << device;
        EXPECT_TRUE(services()["http"].empty()) << device;
    }
}

TEST_F(VersionCheck, AsksTheStoreOnceWithAPostAndNoBody) {
    launchAgainst("1.2", reply("1.2"));
    auto http = services()["http"];
    ASSERT_EQ(http.size(), 1u);
    EXPECT_EQ(http[0], (nlohmann::json{{"method", "POST"}, {"url", kLookup}, {"body", ""}}));
}

TEST_F(VersionCheck, LogsTheVerdictOnlyWhereTheVersionsDiffer) {
    struct Case {
        const char* app;
        const char* store;
        std::vector<std::string> lines;
    } cases[] = {
        {"1.2", "1.2.0", {}},
        {"1.0.0", "1.0.0.1", {}},
        {"1.2.9", "1.3", {"[VersionControl]: [1.2.9][1.3] Minor Upgrade!"}},
        {"2.0", "1.9.9", {"[VersionControl]: [2.0][1.9.9] Major Downgrade?"}},
        {"1.0.1", "1.0.2", {"[VersionControl]: [1.0.1][1.0.2] Revision Upgrade!"}},
    };
    for (const Case& c : cases) {
        fresh("iphone");
        h().must("set app-version " + std::string(c.app));
        h().must("http-reply https://lookup.test/ 200 " + nlohmann::json(reply(c.store)).dump());
        start();
        std::vector<std::string> lines;
        for (const auto& l : h().logLines())
            if (l.rfind("[VersionControl]: ", 0) == 0) lines.push_back(l);
        EXPECT_EQ(lines, c.lines) << c.app << " vs " << c.store;
        EXPECT_TRUE(h().must("dump alerts")["alerts"].empty()) << "nothing shows at once but a major upgrade";
    }
}

TEST_F(VersionCheck, AMajorUpgradeAlertsNowAndAtEveryResumeButNeverTwice) {
    launchAgainst("1.0", reply("2.0"));
    EXPECT_EQ(checkLines(), std::vector<std::string>{"[VersionControl]: [1.0][2.0] Major Upgrade!"});
    ASSERT_TRUE(upgradeAlertOpen());
    h().must("suspend");
    h().must("resume");
    EXPECT_EQ(alerts().size(), 1u) << "still the one alert";
    h().must("alert 1");
    // The braces make an array of one string, so this also checks that the page was opened just
    // once.
    EXPECT_EQ(urls(), nlohmann::json{kStorePage});
    EXPECT_TRUE(alerts().empty());
    h().must("suspend");
    h().must("resume");
    // Answering the alert does not settle the matter: the version is still too old, so the next
    // resume asks again.
    EXPECT_TRUE(upgradeAlertOpen());
}

TEST_F(VersionCheck, AMinorUpgradeWaitsForThePlayerToLeave) {
    // The log calls this step a revision upgrade, yet it takes the same path, with the same
    // message, as a minor one.
    launchAgainst("1.0.1", reply("1.0.2"));
    h().wait(5000);
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(services()["notifications"].empty());

    h().must("suspend");
    auto scheduled = services()["notifications"];
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0]["alert"], "There's a minor upgrade, you can upgrade now!");
    EXPECT_EQ(scheduled[0]["badge"], 1);
    EXPECT_EQ(scheduled[0]["custom"], (nlohmann::json{{"url", kStorePage}}));
    // Due 1000 ms after the suspend; the clock does not move between the suspend and this reading,
    // so the times can be compared exactly.
    EXPECT_EQ(scheduled[0]["fireAt"].get<uint64_t>(), h().state()["t"].get<uint64_t>() + 1000);

    h().wait(1500);  // due while the game is away: the badge, nothing more
    EXPECT_EQ(services()["badge"], 1);
    EXPECT_TRUE(urls().empty());
    h().must("suspend");
    h().wait(2000);
    EXPECT_TRUE(services()["notifications"].empty()) << "scheduled once, at the first suspend only";

    h().must("resume");
    h().must("notify " + nlohmann::json{{"url", kStorePage}}.dump());
    EXPECT_EQ(urls(), nlohmann::json{kStorePage});
    EXPECT_EQ(services()["badge"], 0);
    // The handler is gone after its first use, which is why the second notification below opens
    // nothing.
    EXPECT_FALSE(services()["versionCheck"]["notificationHandler"]);
    h().must("notify " + nlohmann::json{{"url", kStorePage}}.dump());
    EXPECT_EQ(urls().size(), 1u) << "handled once";
}

TEST_F(VersionCheck, OpenedFromTheNotificationItGoesToTheStoreAndAsksNothing) {
    fresh("iphone");
    h().must("launch-notification " + nlohmann::json{{"url", kStorePage}}.dump());
    // The reply offers a major upgrade, so a lookup made by mistake would show up as an alert as
    // well as a request.
    h().must("http-reply https://lookup.test/ 200 " + nlohmann::json(reply("9.0")).dump());
    start();
    EXPECT_EQ(urls(), nlohmann::json{kStorePage});
    EXPECT_EQ(services()["badge"], 0);
    EXPECT_TRUE(services()["http"].empty());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(VersionCheck, ANotificationWithoutAnOpenableLinkIsNotOurs) {
    // A link with a scheme that is not accepted, a link that is not a string, and no link at all:
    // each is passed over and the launch goes on as usual.
    for (const nlohmann::json& custom :
         {nlohmann::json{{"url", "javascript:alert(1)"}}, nlohmann::json{{"url", 3}}, nlohmann::json{{"other", "x"}}}) {
        fresh("iphone");
        h().must("launch-notification " + custom.dump());
        h().must("http-reply https://lookup.test/ 200 " + nlohmann::json(reply("1.0.0")).dump());
        start();
        EXPECT_TRUE(h().must("dump urls")["urls"].empty()) << custom;
        EXPECT_EQ(h().must("dump services")["http"].size(), 1u) << custom << ": the lookup goes ahead";
    }
}

TEST_F(VersionCheck, AMissingOrUnsafeStoreLinkFallsBack) {
    // A major upgrade is used because its alert opens the link at once when answered, so the
    // address chosen can be read from the urls.
    for (const std::string& link : {std::string(), std::string("javascript:alert(1)")}) {
        fresh("iphone");
        h().must("set app-version 1.0");
        h().must("http-reply https://lookup.test/ 200 " + nlohmann::json(reply("2.0", link)).dump());
        start();
        h().must("alert 1");
        EXPECT_EQ(h().must("dump urls")["urls"], nlohmann::json{"https://store.test/fallback"}) << link;
    }
}

TEST_F(VersionCheck, ABadReplyEndsTheCheckWithOneLine) {
    struct Case {
        int status;
        std::string body;
        const char* line;
    } cases[] = {
        {200, "{not json", "[VersionControl]: no store version: the reply is not JSON."},
        {200, R"({"results":[]})", "[VersionControl]: no store version: the reply has no results."},
        {200, R"([1,2])", "[VersionControl]: no store version: the reply is not an object."},
        {200, R"({"results":[7]})", "[VersionControl]: no store version: the first result is not an object."},
        {200, R"({"results":[{"version":""}]})",
         "[VersionControl]: no store version: the first result has no version."},
        {500, reply("9.0"), "[VersionControl]: the store lookup failed (status 500)."},
    };
    for (const Case& c : cases) {
        fresh("iphone");
        h().must("set app-version 1.0");
        h().must("http-reply https://lookup.test/ " + std::to_string(c.status) + " " + nlohmann::json(c.body).dump());
        start();
        std::vector<std::string> lines;
        for (const auto& l : h().logLines())
            if (l.rfind("[VersionControl]: ", 0) == 0) lines.push_back(l);
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.body;
        EXPECT_TRUE(h().must("dump alerts")["alerts"].empty()) << c.body;
    }
}

TEST(AppVersion, ThePlatformsStringElseThePlistOnIos) {
    eng::headless::Harness h(app::automationHooks());
    auto resources = eng::headless::makeTempDir("zubzubs-res");
    eng::setResourceDir(resources);
    eng::PlatformInfo info = *eng::platformPreset("iphone");
    // Starts each case from a known state: the old plist is removed first, so that nullopt really
    // means no file, and the environment is loaded after the platform info is set. `info` is
    // captured by reference, so assigning another preset to it changes the device for later calls.
    auto versionWith = [&](const std::string& platformVersion, const std::optional<std::string>& plist) {
        eng::removeFile(resources / "Info.plist");
        if (plist) eng::writeFileAtomic(resources / "Info.plist", *plist);
        info.appVersion = platformVersion;
        eng::setPlatformInfo(info);
        RuntimeEnvironment::load(info);
        return VersionControl::readAppVersion();
    };
    const std::string plist = "<plist><dict><key>CFBundleVersion</key><string>3.1</string></dict></plist>";
    EXPECT_EQ(versionWith("2.0", plist), "2.0");
    EXPECT_EQ(versionWith("", plist), "3.1");
    EXPECT_EQ(versionWith("", std::nullopt), std::nullopt);
    // An empty version in the plist counts as none, just as an empty platform string does.
    EXPECT_EQ(versionWith("", "<plist><dict><key>CFBundleVersion</key><string/></dict></plist>"), std::nullopt);
    EXPECT_EQ(versionWith("", "not a plist"), std::nullopt);
    info = *eng::platformPreset("android");
    EXPECT_EQ(versionWith("", plist), std::nullopt) << "only iOS reads the plist";
    eng::headless::removeTempDir(resources);
}

TEST(AppVersion, TheBuildTreeCarriesThePlist) {
    eng::headless::Harness h(app::automationHooks());
    eng::PlatformInfo info = *eng::platformPreset("iphone");
    info.appVersion = "";
    eng::setPlatformInfo(info);
    RuntimeEnvironment::load(info);
    // With the platform's string blanked, the version can come only from the plist, and it has to
    // equal the desktop preset's. Changing one without the other fails here.
    EXPECT_EQ(VersionControl::readAppVersion(), eng::platformPreset("desktop")->appVersion);
}

}  // namespace
