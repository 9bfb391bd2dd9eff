/*
 * Checks signing in, scores, achievements and views of the game services on each kind of store,
 * and the local score board that the desktop uses in their place. The fixture starts the game
 * repeatedly on one data folder, so an answer given in one launch is still known in the next.
 * Tests call gameCenter directly, then read the recorded platform calls, preferences, alerts and
 * log through the harness. The last test works on localBoard alone, without starting the game.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/files.h"
#include "services/gameCenter.h"
#include "services/localBoard.h"
#include "tests/services/services_fixture.h"

namespace {

using services_test::contains;

// The question is recognised by this exact text, so a change of wording in the game must be
// repeated here or asked() turns false.
constexpr const char* kQuestion =
    "Do you want to login to the Google Play Game Services for leaderboards and achievements?";

// Launches on one data folder, as the same player would, one launch at a time.
class GameServices : public testing::Test {
protected:
    // Declared before the harness so that it is destroyed after it: the test settings stay in
    // force for as long as a game is running.
    services_test::ScopedSettings settings{services_test::serviceSettings()};
    std::filesystem::path dir = eng::headless::makeTempDir("zubzubs-gc");
    std::optional<eng::headless::Harness> h;

    // Members are destroyed after this body runs, so the harness is closed by hand first.
    // Otherwise the folder would be removed under a game that still uses it.
    ~GameServices() override {
        h.reset();
        eng::headless::removeTempDir(dir);
    }
    // The old game is closed before a new one is made, so two never share the folder. Folder,
    // device and the extra commands must come before start, because start-up already reads the
    // preferences and may sign in. The wait at the end lets answers that arrive later come in.
    void launch(const std::string& device, const std::vector<std::string>& before = {}) {
        h.reset();
        h.emplace(app::automationHooks());
        h->must("datadir " + dir.string());
        h->must("device " + device);
        for (const auto& c : before) h->must(c);
        h->start();
        h->wait(50);
    }
    nlohmann::json alerts() { return h->must("dump alerts")["alerts"]; }
    bool asked() {
        for (const auto& a : alerts())
            if (a["message"] == kQuestion) return true;
        return false;
    }
    nlohmann::json gc() { return h->must("dump services")["gameCenter"]; }
    // The platform calls of one kind ("init", "login", "request", "show").
    std::vector<nlohmann::json> platformCalls(const std::string& call) {
        std::vector<nlohmann::json> out;
        // Kept in a named value because gc() returns a temporary. Looping straight over
        // gc()["platform"] would walk a reference into an object that may already be destroyed.
        const nlohmann::json all = gc()["platform"];
        for (const auto& c : all)
            if (c["call"] == call) out.push_back(c);
        return out;
    }
    // Of the three ids, the second is the one sent on an iPhone and the third the one sent on
    // Google, as the payload cases show.
    void submit(double score) { gameCenter::request("setHighScore", {"", "TotalScore", "CgkTEST"}, score); }
};

TEST_F(GameServices, GoogleFirstLaunchNoThenNothingUntilAViewIsAsked) {
    launch("google");
    ASSERT_TRUE(asked());
    auto question = alerts()[0];
    EXPECT_EQ(question["title"], "");
    EXPECT_EQ(question["buttons"], (nlohmann::json{"Yes", "No"}));
    h->must("alert 2");
    h->wait(50);
    EXPECT_FALSE(gameCenter::isLoggedToGC());
    EXPECT_TRUE(platformCalls("init").empty());

    // A second launch on the same folder finds the stored No: isInited says the question was
    // answered, and GGC holds the answer.
    launch("google");
    EXPECT_FALSE(asked()) << "the next launch asks nothing";
    EXPECT_EQ(gc()["preferences"], (nlohmann::json{{"isInited", true}, {"GGC", false}, {"inMemory", false}}));
    submit(10);
    EXPECT_TRUE(platformCalls("request").empty()) << "dropped while not signed in";
    // Asking for a view is the way back after a No: the question returns, whereas a submitted
    // score is dropped without a word.
    gameCenter::show("leaderboards");
    EXPECT_TRUE(asked()) << "a view asks again";
}

TEST_F(GameServices, GoogleYesSignsInNowAndAtEveryLaterLaunch) {
    launch("google");
    h->must("alert 1");
    h->wait(50);
    EXPECT_TRUE(gameCenter::isLoggedToGC());
    EXPECT_EQ(platformCalls("login").size(), 1u);
    auto lines = h->logLines();
    auto at = std::find(lines.begin(), lines.end(), "requestCallback(event)");
    // Both checks stop the test before at[1] is read, which needs an entry after the one found.
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    // The event is logged as one entry with line breaks inside. The alias is indented by five
    // spaces, the width of ".data", so that it lines up under playerId.
    EXPECT_EQ(at[1], ".type [login]\n.isError [false]\n.data.playerId [local-player]\n     .alias [Player]");

    launch("google");
    EXPECT_FALSE(asked());
    EXPECT_TRUE(gameCenter::isLoggedToGC());
    gameCenter::show("achievements");
    EXPECT_EQ(platformCalls("show").at(0)["view"], "achievements");
}

TEST_F(GameServices, AFailedSignInSaysSoAndTheNextViewTriesAgain) {
    // The iPhone signs in at start-up with no question first, so the failure has to be set before
    // start and its alert is already open when launch returns.
    launch("iphone", {"set gc-login fail"});
    EXPECT_FALSE(h->run("set gc-login maybe")["ok"]) << "fail or ok only";
    auto open = alerts();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]["title"], "Error");
    EXPECT_EQ(open[0]["message"], "Fail to login to Game Center.");
    EXPECT_EQ(open[0]["buttons"], nlohmann::json{"OK"});
    h->must("alert 1");
    submit(5);
    EXPECT_TRUE(platformCalls("request").empty());
    // Nothing sets the outcome back to ok, so the scripted failure covers one sign-in. This
    // request signs in again and succeeds, but it is used up by doing so and opens no view.
    gameCenter::show("leaderboards");
    h->wait(50);
    EXPECT_TRUE(gameCenter::isLoggedToGC());
    EXPECT_TRUE(platformCalls("show").empty()) << "the view opens at the next asking, not this one";
}

TEST_F(GameServices, TheGoogleSignInFailureHasItsOwnText) {
    launch("google", {"set gc-login fail"});
    h->must("alert 1");  // yes
    h->wait(50);
    // Index 0 is the failure alert because the question was closed by pressing Yes.
    EXPECT_EQ(alerts().at(0)["message"], "Fail to login to Google Play game services.");
    EXPECT_FALSE(gameCenter::isLoggedToGC());
}

TEST_F(GameServices, PayloadsPerPlatform) {
    // An absent value leaves percentComplete out instead of sending zero, and Google gets the
    // identifier alone even when a value of 50 is given.
    struct Case {
        const char* device;
        const char* kind;
        std::optional<double> value;
        nlohmann::json payload;
    } cases[] = {
        {"iphone", "setHighScore", 1234, {{"localPlayerScore", {{"category", "TotalScore"}, {"value", 1234.0}}}}},
        {"iphone",
         "unlockAchievement",
         50,
         {{"achievement", {{"identifier", "TotalScore"}, {"percentComplete", 50.0}, {"showsCompletionBanner", true}}}}},
        {"iphone",
         "unlockAchievement",
         std::nullopt,
         {{"achievement", {{"identifier", "TotalScore"}, {"showsCompletionBanner", true}}}}},
        {"google", "unlockAchievement", 50, {{"achievement", {{"identifier", "CgkTEST"}}}}},
        {"google", "setHighScore", 7, {{"localPlayerScore", {{"category", "CgkTEST"}, {"value", 7.0}}}}},
    };
    for (const Case& c : cases) {
        launch(c.device);
        // Whether the question appears depends on the device and on what earlier cases stored in
        // the shared folder, so Yes is pressed only when it is open.
        if (asked()) h->must("alert 1");
        h->wait(50);
        // The callback counts through a reference to this local, so the wait below has to deliver
        // the answer before the count is read.
        int answers = 0;
        gameCenter::request(c.kind, {"", "TotalScore", "CgkTEST"}, c.value,
                            [&](const services::EventTable&) { ++answers; });
        h->wait(50);
        auto sent = platformCalls("request");
        ASSERT_EQ(sent.size(), 1u) << c.device << " " << c.kind;
        EXPECT_EQ(sent[0]["payload"], c.payload) << c.device << " " << c.kind;
        EXPECT_EQ(answers, 1);
        gameCenter::request("resetAchievements", {"", "TotalScore", "CgkTEST"});
        EXPECT_EQ(platformCalls("request").size(), 1u) << "other kinds send nothing";
    }
}

TEST_F(GameServices, AnAnswerIsPrintedBetweenItsKindLines) {
    launch("iphone");
    // Reading the log also empties it, so this call throws away the start-up lines.
    h->logLines();
    submit(99);
    h->wait(50);
    auto lines = h->logLines();
    // One answer makes four entries: the opening kind line, the callback line, the whole dump as a
    // single entry, and the closing kind line.
    std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"----- setHighScore -----", "requestCallback(event)",
                                              ".type [setHighScore]\n.isError [false]\n.data.category [TotalScore]\n"
                                              "     .value [99]",
                                              "----- setHighScore -----"}));
}

TEST_F(GameServices, UnknownViewsAreRefusedEverywhere) {
    // The kindle has no game services, yet it logs this error too, while a known view logs nothing
    // there. The view name is therefore checked before the store.
    for (const char* device : {"iphone", "kindle", "desktop"}) {
        launch(device);
        h->logLines();
        gameCenter::show("dashboard");
        EXPECT_EQ(h->logLines(), std::vector<std::string>{"error, unknown game center request."}) << device;
    }
}

TEST_F(GameServices, StoresWithoutGameServicesDoNothingAtAll) {
    for (const char* device : {"kindle", "nook", "samsung"}) {
        launch(device);
        h->logLines();
        submit(10);
        gameCenter::show("leaderboards");
        h->wait(50);
        EXPECT_TRUE(gc()["platform"].empty()) << device;
        EXPECT_TRUE(alerts().empty()) << device;
        EXPECT_TRUE(h->logLines().empty()) << device;
    }
}

TEST_F(GameServices, ADamagedPreferencesFileSignsInWithoutAsking) {
    launch("google");
    h->must("alert 1");
    h->wait(50);
    h->must("suspend");  // saves the file
    // The game is closed before its files are changed, so the damage happens between two launches
    // and is met when the next one loads them.
    h.reset();
    eng::removeFile(dir / "gctest.hash");
    eng::writeFileAtomic(dir / "gctest.json", "{}");
    launch("google");
    EXPECT_FALSE(asked());
    // With the file unusable the preferences fall back to defaults that count as a Yes, and
    // inMemory turns true to mark that they did not come from the file. That is why the sign-in
    // goes ahead unasked.
    EXPECT_EQ(gc()["preferences"], (nlohmann::json{{"isInited", true}, {"GGC", true}, {"inMemory", true}}));
    EXPECT_TRUE(gameCenter::isLoggedToGC());
}

TEST_F(GameServices, TheDesktopAsksNothingAndBoardsItsScores) {
    launch("desktop");
    EXPECT_FALSE(asked());
    EXPECT_TRUE(gameCenter::isLoggedToGC());
    // Handed in out of order on purpose: the board has to sort them, not show them as they came.
    for (double s : {120.0, 4500.0, 980.0}) submit(s);
    gameCenter::show("leaderboards");
    ASSERT_TRUE(localBoard::isOpen());
    EXPECT_TRUE(h->findText("Leaderboard"));
    EXPECT_TRUE(h->findText("4500"));
    auto first = h->findText("1.");
    auto best = h->findText("4500");
    ASSERT_TRUE(first && best);
    // Equal heights mean that the rank "1." and the score 4500 stand on the same row.
    EXPECT_FLOAT_EQ((*first)["y"].get<float>(), (*best)["y"].get<float>()) << "the best score comes first";

    h->tap(10, 10);
    EXPECT_FALSE(localBoard::isOpen()) << "a click closes it";

    launch("desktop");  // the scores stay on this machine
    EXPECT_EQ(gc()["board"]["scores"].size(), 3u);
    gameCenter::show("leaderboards");
    // The open board takes the back key before the exit question can, so the first press closes
    // the board and the second raises the question.
    h->must("key back");
    EXPECT_FALSE(localBoard::isOpen()) << "the back key closes it";
    EXPECT_TRUE(alerts().empty()) << "and does not ask to exit";
    h->must("key back");
    EXPECT_EQ(alerts().size(), 1u) << "the next one does";
}

TEST(LocalBoard, KeepsTheBestTenPerBoardAndSurvivesABadFile) {
    eng::headless::Harness h(app::automationHooks());
    // Twelve scores from 10 to 120 go in and ten stay, so 10 and 20 fall out and the lowest kept
    // is 30. Board b has its own quota, which makes eleven in all.
    for (int i = 1; i <= 12; ++i) localBoard::submit("a", i * 10);
    localBoard::submit("b", 5);
    auto scores = localBoard::scores();
    ASSERT_EQ(scores.size(), localBoard::kKeptPerBoard + 1);
    EXPECT_EQ(scores.front().value, 120);
    EXPECT_EQ(scores[localBoard::kKeptPerBoard - 1].value, 30);
    EXPECT_EQ(scores.back().board, "b");

    // The array is never closed, so the file cannot be parsed and reads as no scores. A later
    // submit still works.
    eng::writeFileAtomic(h.dataDir() / "leaderboard.json", "{\"scores\": [1, {\"board\": 2}, \"x\"");
    EXPECT_TRUE(localBoard::scores().empty());
    // A score that is not a number is dropped, and 7.6 is rounded to 8, so one entry remains.
    localBoard::submit("a", std::nan(""));
    localBoard::submit("a", 7.6);
    ASSERT_EQ(localBoard::scores().size(), 1u);
    EXPECT_EQ(localBoard::scores()[0].value, 8);

    // The leaderboard button pressed again hands in the same run again: listed once.
    localBoard::submit("a", 8);
    EXPECT_EQ(localBoard::scores().size(), 1u);
    // The repeat check looks at the latest score, not at the whole list: 8 after 8 is dropped, but
    // 8 after 9 is kept, giving 8, 9 and 8.
    localBoard::submit("a", 9);
    localBoard::submit("a", 8);
    EXPECT_EQ(localBoard::scores().size(), 3u) << "a later run of the same score counts";
}

}  // namespace
