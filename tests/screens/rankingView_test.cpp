/*
 * Checks the results screen, both after a run and as the ranking list opened from the menu. After
 * a run the order is fixed: the reward is stored at once, the score counts up, the reward appears,
 * and then either a name is asked for or the buttons come alive. Many tests first fill the store
 * with five higher or equal scores, which keeps the name entry away. The reward curve and the
 * trimming of names are tested directly, without the app. The other tests read the state, the
 * scene and the store of a headless app.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "engine/native/text_field.h"
#include "game/gameView.h"
#include "game/runState.h"
#include "kernel/globals.h"
#include "kernel/screens.h"
#include "progress/database.h"
#include "screens/rankingView.h"
#include "services/gameCenter.h"
#include "services/iAds.h"

namespace {

// The count takes 30 steps of 50 ms, 1500 ms in all, with 20 ms added so that the last step has
// surely run.
constexpr uint64_t kCountUpMs = 30 * 50 + 20;

class Results : public testing::Test {
protected:
    eng::headless::Harness h{app::automationHooks()};

    void launch(const std::string& device = "") {
        if (!device.empty()) h.must("device " + device);
        h.start();
        h.wait(100);
    }
    // As a run's end does it: the run is taken down, then the results open.
    void finishRun(double score) {
        // Needs the menu on screen, because it starts from the play button there.
        h.must("tap-image assets/main_play.png");
        ASSERT_EQ(h.state()["screen"], "gameView");
        gameView::removeAll();
        screens::open("rankingView", {"gameOver", score});
        ASSERT_EQ(h.state()["screen"], "rankingView");
    }
    // Adds rows straight to the store. Do it before the results open if the new score is to be
    // ranked against them.
    static void store(const std::vector<int64_t>& scores) {
        for (int64_t s : scores) database::updateScores("OLD", s);
    }
    std::string text(const std::string& field) { return h.state()[field].dump(); }
    bool shown(const std::string& file) { return h.findImage(file).has_value(); }
    // Null while no text field has the focus, as during the overlay's slide.
    eng::TextField* field() { return eng::focusedTextField(); }
    void enterName(const std::string& typed) {
        ASSERT_TRUE(h.state()["nameEntry"]);
        h.wait(400);  // the overlay's slide
        h.must("type " + nlohmann::json(typed).dump());
        h.must("submit");
    }
    long requested(const std::string& placement) {
        return std::count(iAds::requests().begin(), iAds::requests().end(), placement);
    }
    // Reading empties the harness's list, so a bare plays() in the tests discards what was heard
    // up to there.
    std::vector<nlohmann::json> plays() {
        std::vector<nlohmann::json> out;
        const nlohmann::json dump = h.must("dump audio");
        for (const auto& e : dump["events"])
            if (e["op"] == "play") out.push_back(e);
        return out;
    }
};

TEST(Reward, FollowsTheArctangentCurve) {
    struct Case {
        int64_t score, gold;
    };
    // Even a score of 0 earns 1 gold. The curve is nearly flat at first, steepest a little above a
    // million (3'806 at 1'000'000, 14'877 at 1'200'000), and then levels off, so a huge score
    // can't earn much more than 30'585.
    for (Case c : {Case{0, 1}, Case{29, 1}, Case{10'000, 8}, Case{100'000, 76}, Case{1'000'000, 3'806},
                   Case{1'200'000, 14'877}, Case{2'000'000, 29'342}, Case{9'000'000'000'000'000, 30'585}})
        EXPECT_EQ(rankingView::rewardFor(c.score), c.gold) << c.score;
}

TEST(EntryName, KeepsSixBytesOfWholeCharacters) {
    struct Case {
        std::string typed, recorded;
    };
    // At most six bytes are kept, and "..." is added when valid text had to be cut. In "abcde"
    // plus é the é would fill bytes 6 and 7, so all of it goes and five bytes remain. Control
    // characters and broken bytes are removed without leaving dots, and a name with nothing left
    // becomes "PLAYER".
    const std::vector<Case> cases = {
        {"", "PLAYER"},
        {"ABCDEF", "ABCDEF"},
        {"ABCDEFG", "ABCDEF..."},
        {"ABCDEFGH", "ABCDEF..."},
        {"ABCDEF...", "ABCDEF..."},        // the remembered name, submitted again, stays as it is
        {"abcd\xC3\xA9", "abcd\xC3\xA9"},  // 6 bytes, é last
        {"abcde\xC3\xA9", "abcde..."},     // é would be cut in two
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE6\x97\xA5\xE6\x9C\xAC..."},  // three CJK characters
        {"ab\xF0\x9F\x98\x80", "ab\xF0\x9F\x98\x80"},                             // an emoji fills bytes 3 to 6
        {"abc\xF0\x9F\x98\x80", "abc..."},
        {"O'B\"r", "O'B\"r"},
        {"x'); DROP TABLE scores;--", "x'); D..."},
        {std::string(10'000, 'z'), "zzzzzz..."},
        {"\xFF\xFE"
         "AB\xC3",
         "AB"},  // bytes that are not UTF-8 are left out
        {"A\nB\tC", "ABC"},
        {"\n", "PLAYER"},
    };
    // The message quotes 40 bytes at most, because one case is 10'000 characters long.
    for (const Case& c : cases) EXPECT_EQ(rankingView::entryName(c.typed), c.recorded) << c.typed.substr(0, 40);
}

TEST_F(Results, PaysTheRewardAtOnceAndShowsItWhenTheCountEnds) {
    launch();
    database::updateGolds(50);
    finishRun(100'000);
    // 50 + 76 = 126 is in the store before the count has begun, so leaving during the count loses
    // nothing. The screen goes on showing 50 until the count ends.
    EXPECT_EQ(database::getMyGolds().number, 126);
    EXPECT_EQ(database::getLastScore(), 100'000);
    auto st = h.state();
    EXPECT_EQ(st["mode"], "gameOver");
    EXPECT_EQ(st["gold"], 50);
    EXPECT_TRUE(st["reward"].is_null());
    EXPECT_TRUE(h.findText("50"));
    EXPECT_FALSE(st["buttonsLive"]);
    h.wait(kCountUpMs);
    st = h.state();
    EXPECT_EQ(st["score"], 100'000);
    EXPECT_EQ(st["reward"], 76);
    EXPECT_EQ(st["gold"], 126);
    EXPECT_TRUE(h.findText("126"));
    EXPECT_TRUE(h.findText("76"));
    EXPECT_EQ(database::getMyGolds().number, 126);  // paid once
}

TEST_F(Results, GoldAtTheLargestNumberStaysThereInsteadOfWrapping) {
    launch();
    database::updateGolds(std::numeric_limits<int64_t>::max());  // a hand-edited store
    // The reward of 76 would overflow a signed 64-bit sum, so the addition has to stop at the
    // limit.
    finishRun(100'000);
    EXPECT_EQ(database::getMyGolds().number, std::numeric_limits<int64_t>::max());
}

TEST_F(Results, CountsUpInThirtySteps) {
    struct Case {
        double score;
        uint64_t afterMs;
        int64_t shown;
    };
    launch();
    // A step is the score divided by 30 and rounded down: 100'000 gives 3'333, so 29 steps show
    // 96'657. The last step sets the full score, since 30 steps would reach only 99'990. With 29
    // the step is 0 and nothing moves until the end. A fraction rounds up: 99.2 ends as 100.
    for (Case c :
         {Case{100'000, 60, 3'333}, Case{100'000, 29 * 50 + 10, 29 * 3'333}, Case{100'000, kCountUpMs, 100'000},
          Case{29, 29 * 50 + 10, 0}, Case{29, kCountUpMs, 29}, Case{99.2, kCountUpMs, 100}}) {
        SCOPED_TRACE(std::to_string(c.score) + " after " + std::to_string(c.afterMs) + " ms");
        // Opens the results over those of the case before, which must start the count afresh.
        screens::open("rankingView", {"gameOver", c.score});
        h.wait(c.afterMs);
        EXPECT_EQ(h.state()["score"], c.shown);
        EXPECT_TRUE(h.findText(std::to_string(c.shown)));
    }
}

TEST_F(Results, PlacesTheScreenAndTheRewardLayer) {
    launch("iphone");
    finishRun(10);
    struct Place {
        const char* file;
        float x, y, w, h;
    };
    const float W = eng::display().contentWidth(), H = eng::display().contentHeight();
    const float row = 769 / 960.f * H, panel = 595 / 960.f * H;
    // Positions follow the screen's size, but the images keep theirs, apart from the background.
    // The top plate is 173 by 41.5 with its centre at half of each, so it fits into the upper left
    // corner.
    for (Place p : {Place{"assets/shop_bg.png", W / 2, H / 2, W, H},
                    Place{"assets/score_restart.png", 85 / 640.f * W, row, 68, 81.5f},
                    Place{"assets/score_score.png", 242 / 640.f * W, row, 68, 81.5f},
                    Place{"assets/score_menu.png", 398 / 640.f * W, row, 68, 81.5f},
                    Place{"assets/score_OPENFEINT.png", 545 / 640.f * W, row, 90.5f, 81.5f},
                    Place{"assets/scores_list.png", W / 2, 289 / 960.f * H, 282.5f, 201},
                    Place{"assets/shop_top.png", 86.5f, 20.75f, 173, 41.5f},
                    Place{"assets/score_reward.png", W / 2, panel, 285, 92.5f}}) {
        auto o = h.findImage(p.file);
        ASSERT_TRUE(o) << p.file;
        EXPECT_NEAR((*o)["x"].get<float>(), p.x, 1e-3) << p.file;
        EXPECT_NEAR((*o)["y"].get<float>(), p.y, 1e-3) << p.file;
        EXPECT_NEAR((*o)["w"].get<float>(), p.w, 1e-3) << p.file;
        EXPECT_NEAR((*o)["h"].get<float>(), p.h, 1e-3) << p.file;
    }
    h.wait(kCountUpMs);
    // With an empty store a score of 10 enters the list, so the name overlay follows the count. It
    // needs this time to slide in, and the field exists for the checks below once it has arrived.
    h.wait(400);
    auto entry = h.findImage("assets/ranking_input.png");
    ASSERT_TRUE(entry);
    EXPECT_NEAR((*entry)["y"].get<float>(), H / 2, 1e-3);
    ASSERT_TRUE(field());
    // The field covers 152 to 490 of 640 across and 393 to 452 of 960 down, matching the box drawn
    // on the overlay.
    const eng::Bounds b = field()->contentBounds();
    EXPECT_NEAR(b.xMin, 152 / 640.f * W, 1e-3);
    EXPECT_NEAR(b.yMin, 393 / 960.f * H, 1e-3);
    EXPECT_NEAR(b.width(), 338 / 640.f * W, 1e-3);
    EXPECT_NEAR(b.height(), 59 / 960.f * H, 1e-3);
}

TEST_F(Results, OnAndroidTheLeaderboardIsGooglesAndPlayAgainStartsAtOnceWithoutAClick) {
    launch("google");
    h.must("alert 2");  // no to the game services' sign-in question
    // A score equal to the fifth doesn't enter the list, so no name is asked for and the buttons
    // work right after the count.
    store({5, 5, 5, 5, 5});
    finishRun(5);
    h.wait(kCountUpMs);
    EXPECT_TRUE(shown("assets/googlePlayer.png"));
    EXPECT_FALSE(shown("assets/score_OPENFEINT.png"));
    plays();
    // Leaves a mark on the old run; the 0 expected below shows that playing again begins with a
    // fresh one.
    gameView::run().height = 77;
    h.must("tap-image assets/score_restart.png");
    for (const auto& p : plays()) EXPECT_NE(p["channel"], 32);
    EXPECT_EQ(requested("click_play_again"), 1);
    EXPECT_EQ(h.state()["screen"], "gameView");
    EXPECT_EQ(gameView::run().height, 0);
    EXPECT_FALSE(shown("assets/score_reward.png"));
    EXPECT_EQ(database::getRatePass().rateTimes, 0);
}

TEST_F(Results, TheLightTurnsOnceEveryThreeSecondsForAsLongAsTheScreenStands) {
    launch();
    // Higher scores keep the name overlay out of the way.
    store({9, 9, 9, 9, 9});
    finishRun(1);
    auto rotation = [&] { return (*h.findImage("assets/rangking_light.png"))["rotation"].get<float>(); };
    // Half of a 3000 ms turn is 180 degrees. The 12 seconds that follow are four whole turns, so
    // the angle is the same again unless the light has stopped or drifted.
    h.wait(1500);
    EXPECT_NEAR(rotation(), 180, 1);
    h.wait(3000 * 4);
    EXPECT_NEAR(rotation(), 180, 1);
}

TEST_F(Results, PlaysTheScoresSoundAndTheMenuMusic) {
    launch();
    finishRun(100);
    auto events = plays();
    // Reads events by reference, so after the second plays() it searches the newer sounds. A
    // channel without a sound gives an empty string.
    auto on = [&](int channel) {
        for (const auto& p : events)
            if (p["channel"] == channel) return p["file"].get<std::string>();
        return std::string();
    };
    EXPECT_EQ(on(2), "music/background_all.mp3");
    EXPECT_EQ(on(3), "music/scores.mp3");
    h.wait(kCountUpMs);
    // Channel 26 is looked for after the count, when the score has proved to be one for the list.
    events = plays();
    EXPECT_EQ(on(26), "music/new scores.mp3");
}

TEST(ResultsName, IsAskedOnlyForAScoreThatEntersTheTopFive) {
    struct Case {
        std::vector<int64_t> stored;
        double score;
        bool asks;
    };
    // With fewer than five rows even 0 gets in. With five or more the score must beat the fifth
    // highest: 60 against 60 isn't enough, 61 is. In the last case six rows are stored and the
    // fifth is 70, so another 70 stays out.
    const std::vector<Case> cases = {
        {{}, 0, true},
        {{100, 90, 80, 70}, 0, true},
        {{100, 90, 80, 70, 60}, 60, false},
        {{100, 90, 80, 70, 60}, 61, true},
        {{100, 90, 80, 70, 70, 70}, 70, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.size()) + " stored, score " + std::to_string(c.score));
        // A harness for each case, so the rows of one don't count in the next.
        eng::headless::Harness h{app::automationHooks()};
        h.start();
        for (int64_t s : c.stored) database::updateScores("OLD", s);
        screens::open("rankingView", {"gameOver", c.score});
        h.wait(kCountUpMs);
        EXPECT_EQ(h.state()["nameEntry"], c.asks);
        // The buttons and the name entry exclude each other: while a name is awaited, the buttons
        // stay dead.
        EXPECT_EQ(h.state()["buttonsLive"], !c.asks);
        h.wait(400);
        EXPECT_EQ(eng::focusedTextField() != nullptr, c.asks);
    }
}

TEST_F(Results, TheNameIsRecordedAndOfferedNextTime) {
    launch();
    finishRun(4321);
    h.wait(kCountUpMs);
    // The overlay is still on its way 100 ms after the count; at 400 ms it has arrived.
    h.wait(100);
    EXPECT_FALSE(field()) << "the field takes the focus when the overlay has arrived";
    h.wait(300);
    ASSERT_TRUE(field());
    EXPECT_EQ(field()->text, "PLAYER");
    h.must("type ABCDEFGH");
    h.must("submit");
    auto st = h.state();
    EXPECT_FALSE(st["nameEntry"]);
    EXPECT_TRUE(st["buttonsLive"]);
    EXPECT_EQ(st["list"], (nlohmann::json{{{"name", "ABCDEF..."}, {"score", 4321}}}));
    EXPECT_TRUE(h.findText("ABCDEF..."));
    EXPECT_FALSE(shown("assets/ranking_input.png"));
    EXPECT_FALSE(field());
    // The trimmed name is remembered, not the typed one, and is what the field offers after the
    // next run.
    EXPECT_EQ(PLAYER_NAME, "ABCDEF...");

    h.must("tap-image assets/score_restart.png");
    gameView::removeAll();
    screens::open("rankingView", {"gameOver", 99});
    h.wait(kCountUpMs + 400);
    ASSERT_TRUE(field());
    EXPECT_EQ(field()->text, "ABCDEF...");
    // Written as a JSON string, so the quote marks reach the field instead of ending the command's
    // argument.
    h.must("type " + nlohmann::json("O'B\"r").dump());
    h.must("submit");
    // Read from the table itself rather than the screen: both quote marks must come through the
    // database unchanged.
    auto rows = h.must("dump store")["tables"]["scores"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["name"], "O'B\"r");
    EXPECT_EQ(rows[1]["score"], 99);
}

TEST_F(Results, TheButtonsWaitForTheCountAndForTheName) {
    launch();
    finishRun(500);
    // About halfway through the count, when the button is visible but must not act.
    h.wait(700);
    h.must("tap-image assets/score_menu.png");
    EXPECT_EQ(h.state()["screen"], "rankingView");
    h.wait(kCountUpMs);
    ASSERT_TRUE(h.state()["nameEntry"]);
    h.must("tap-image assets/score_menu.png");
    EXPECT_EQ(h.state()["screen"], "rankingView");
    h.wait(400);
    // Submits the offered name as it stands; this alone brings the buttons to life.
    h.must("submit");
    h.must("tap-image assets/score_menu.png");
    EXPECT_EQ(h.state()["screen"], "mainView");
}

TEST_F(Results, EachButtonLeavesForItsScreen) {
    struct Case {
        const char* file;
        const char* next;
        std::string placement;  // the advert the button asks for, if any
    };
    launch();
    store({9, 9, 9, 9, 9});
    for (Case c : {Case{"assets/score_menu.png", "mainView", "click_main_menu"},
                   Case{"assets/score_restart.png", "gameView", "click_play_again"},
                   Case{"assets/score_score.png", "skillLevelUpView", ""}}) {
        SCOPED_TRACE(c.file);
        // The other buttons lead away from the menu, where finishRun() has to find the play
        // button.
        if (h.state()["screen"] != "mainView") screens::open("mainView");
        finishRun(1);
        h.wait(kCountUpMs);
        // A number no new run starts with, so the 0 below proves that leaving the results resets
        // the run.
        gameView::run().height = 1234;
        plays();
        ASSERT_EQ(requested(c.placement), 0);
        h.must("tap-image " + std::string(c.file));
        EXPECT_EQ(h.state()["screen"], c.next);
        EXPECT_EQ(gameView::run().height, 0);
        if (!c.placement.empty()) {
            EXPECT_EQ(requested(c.placement), 1);
        }
        // Both the reward layer and the list have to go with the screen, and nothing of it may
        // keep running.
        EXPECT_FALSE(shown("assets/score_reward.png"));
        EXPECT_FALSE(shown("assets/scores_list.png"));
        EXPECT_TRUE(rankingView::atRest());
        // Playing again is left out because it makes no click with the Android look, as the Google
        // test checks.
        if (c.next != std::string("gameView")) {
            auto p = plays();
            ASSERT_FALSE(p.empty());
            EXPECT_EQ(p[0]["channel"], 32);
            EXPECT_EQ(p[0]["file"], "music/buttton_others.mp3");
        }
        // Takes down the run that playing again has started, before the next case begins its own.
        gameView::removeAll();
    }
}

TEST_F(Results, TheLeaderboardButtonSubmitsTheScoreAndShowsTheBoardWhileTheScreenStays) {
    launch();
    // 321 doesn't make the local list, yet the leaderboard has to receive it.
    store({900, 900, 900, 900, 900});
    finishRun(321);
    h.wait(kCountUpMs);
    plays();
    h.must("tap-image assets/googlePlayer.png");  // the desktop takes Android's look
    const auto gc = gameCenter::dump();
    ASSERT_EQ(gc["board"]["scores"].size(), 1u);
    EXPECT_EQ(gc["board"]["scores"][0]["board"], "TotalScore");
    EXPECT_EQ(gc["board"]["scores"][0]["value"], 321);
    EXPECT_TRUE(gc["board"]["open"]);
    EXPECT_EQ(h.state()["screen"], "rankingView");
    auto p = plays();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0]["channel"], 32);
}

TEST_F(Results, TheMenuShowsTheListAndPaysNothing) {
    launch();
    store({300, 200});
    // Names no entry could have made show cut, and never spill out of the list.
    database::updateScores(std::string(50, 'L'), 500);
    database::updateScores(
        "\xFF"
        "BAD",
        400);
    h.must("tap-image assets/main_setting.png");
    h.wait(400);
    h.must("tap-image assets/main_ranking.png");
    auto st = h.state();
    EXPECT_EQ(st["screen"], "rankingView");
    EXPECT_EQ(st["mode"], "main");
    EXPECT_TRUE(st["buttonsLive"]);
    // Ordered by score, not by when the rows were added, and the names are trimmed for display by
    // the same rules as typed ones.
    EXPECT_EQ(st["list"], (nlohmann::json{{{"name", "LLLLLL..."}, {"score", 500}},
                                          {{"name", "BAD"}, {"score", 400}},
                                          {{"name", "OLD"}, {"score", 300}},
                                          {{"name", "OLD"}, {"score", 200}}}));
    EXPECT_TRUE(h.findText("LLLLLL..."));
    EXPECT_FALSE(shown("assets/main_bg.png"));
    for (const char* f : {"assets/score_restart.png", "assets/score_OPENFEINT.png", "assets/shop_top.png",
                          "assets/score_reward.png", "assets/rangking_light.png"})
        EXPECT_FALSE(shown(f)) << f;
    // Opened from the menu there is no score to reward, so neither the gold nor the last score may
    // change.
    EXPECT_EQ(database::getMyGolds().number, 0);
    EXPECT_EQ(database::getLastScore(), 0);
    h.must("tap-image assets/score_menu.png");
    EXPECT_EQ(h.state()["screen"], "mainView");
    EXPECT_EQ(requested("click_main_menu"), 1);
}

TEST_F(Results, TheBackKeyAndExitLeaveTheGoldPaidOnceAndTheNameUnwritten) {
    launch();
    finishRun(100'000);
    // The back key comes in the middle of the count, and again later during the name entry.
    // Returning from its question must neither pay a second time nor close the entry.
    h.wait(500);
    h.must("key back");
    h.must("alert 1");  // "Return"
    h.wait(kCountUpMs);
    // The store began with no gold, so 76 is the reward for 100'000 paid exactly once.
    EXPECT_EQ(h.state()["gold"], 76);
    h.wait(400);
    h.must("key back");
    h.must("alert 1");
    EXPECT_TRUE(h.state()["nameEntry"]);
    // Two return presses within one frame record one row.
    eng::TextField* f = field();
    ASSERT_TRUE(f);
    f->submit();
    f->submit();
    EXPECT_EQ(h.must("dump store")["tables"]["scores"].size(), 1u);
    h.must("exit");
    // Drops what is held in memory and reads the store again, so the checks below see what was
    // really saved at the exit.
    database::reset();
    database::load();
    EXPECT_EQ(database::getMyGolds().number, 76);
    EXPECT_EQ(database::getScores().list.size(), 1u);
}

}  // namespace
