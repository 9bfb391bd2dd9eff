/*
 * Drives the main menu through touches on a headless app and checks what a player would see and
 * hear. The tests locate buttons by image file, press them, and then read the scene, the audio
 * events, the advert requests, the stored settings or the current screen. Reading the audio also
 * empties its list of events, so where a test reads it decides which sounds it sees. Waits are in
 * milliseconds and give the sliding buttons time to arrive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "game/gameView.h"
#include "kernel/RuntimeEnvironment.h"
#include "kernel/globals.h"
#include "progress/database.h"
#include "screens/mainView.h"
#include "services/googleCall.h"
#include "services/iAds.h"

namespace {

// Runs parallel to kFanX: entry i here stands at kFanX[i] on a layout 640 wide. The more-games
// button must stay last, because the Android test stops one short of the end and taps at kFanX[4].
const std::vector<std::string> kFan = {"assets/main_ranking.png", "assets/main_help.png", "assets/main_facebook.png",
                                       "assets/btn_freegame.png", "assets/btn_moregames.png"};
const std::vector<float> kFanX = {202, 299, 396, 493, 590};

class MainView : public testing::Test {
protected:
    eng::headless::Harness h{app::automationHooks()};

    // The device has to be chosen before start(), since the menu is built for it during the
    // launch. An empty name keeps the harness's default.
    void launch(const std::string& device = "") {
        if (!device.empty()) h.must("device " + device);
        h.start();
        h.must("dump audio");  // forget the start-up's events
    }
    float W() { return eng::display().contentWidth(); }
    float H() { return eng::display().contentHeight(); }
    bool shown(const std::string& file) { return h.findImage(file).has_value(); }
    void tapImage(const std::string& file) { h.must("tap-image " + file); }
    // "X Y" of the centre of the topmost image showing that file, for touch commands.
    std::string centreOf(const std::string& file) {
        auto o = h.findImage(file);
        if (!o) return "nowhere";
        return std::to_string((*o)["x"].get<float>()) + " " + std::to_string((*o)["y"].get<float>());
    }
    nlohmann::json audio() { return h.must("dump audio"); }
    // Drops other kinds of event, such as volume changes, so a test can demand an exact number of
    // sounds.
    std::vector<nlohmann::json> plays(const nlohmann::json& dump) {
        std::vector<nlohmann::json> out;
        for (const auto& e : dump["events"])
            if (e["op"] == "play") out.push_back(e);
        return out;
    }
    // Counts over the whole recorded list, not since the last call, so tests compare running
    // totals.
    long count(const std::string& placement) {
        return std::count(iAds::requests().begin(), iAds::requests().end(), placement);
    }
    // Leaves for a run and comes back, as the pause overlay's menu button does.
    void roundTripThroughAGame() {
        tapImage("assets/main_play.png");
        ASSERT_EQ(h.state()["screen"], "gameView");
        // Calls the game's own way out instead of tapping through the pause overlay; the short
        // wait lets the change of screen happen before the state is read.
        gameView::gotoMenu();
        h.wait(20);
        ASSERT_EQ(h.state()["screen"], "mainView");
    }
};

TEST_F(MainView, PlacesEveryButtonAtItsPlaceAndSize) {
    launch();
    struct Place {
        const char* file;
        float x, y, w, h;
    };
    // The height is called hh because h is the fixture's harness.
    const float w = W(), hh = H();
    // Positions scale with the content area while button sizes stay fixed: on a width of 320, 582
    // / 640 puts the sound button at x = 291, still 44.5 wide. The background alone takes its size
    // from the screen. The store button sits 62 units above the settings button, and as both are
    // 60 high, a gap of 2 remains.
    for (Place p : {Place{"assets/btn_music.png", 582 / 640.f * w, 56 / 960.f * hh, 44.5f, 44.5f},
                    Place{"assets/btn_movie.png", 88 / 640.f * w, 40, 60, 60},
                    Place{"assets/main_play.png", w / 2 + 2, hh / 2 + 60, 122.5f, 121.5f},
                    Place{"assets/333_06.png", 520 / 640.f * w, 798 / 960.f * hh, 80, 80},
                    Place{"assets/main_setting.png", 88 / 640.f * w, 798 / 960.f * hh, 60, 60},
                    Place{"assets/main_store.png", 88 / 640.f * w, 798 / 960.f * hh - 62, 60, 60},
                    Place{"assets/main_bg.png", w / 2, hh / 2, w, hh}}) {
        auto o = h.findImage(p.file);
        ASSERT_TRUE(o) << p.file;
        EXPECT_NEAR((*o)["x"].get<float>(), p.x, 1e-3) << p.file;
        EXPECT_NEAR((*o)["y"].get<float>(), p.y, 1e-3) << p.file;
        EXPECT_NEAR((*o)["w"].get<float>(), p.w, 1e-3) << p.file;
        EXPECT_NEAR((*o)["h"].get<float>(), p.h, 1e-3) << p.file;
    }
    EXPECT_FALSE(shown("assets/btn_music_1.png"));
    for (const auto& f : kFan) EXPECT_FALSE(shown(f)) << f;
}

TEST_F(MainView, DrawsTheButtonsInTheOrderTheyWereMade) {
    // An iPhone, because the fan's fifth button stays hidden on Android and would be missing from
    // the list.
    launch("iphone");
    auto imagesInDrawingOrder = [&] {
        std::vector<std::string> out;
        for (const auto& o : h.scene())
            if (o["kind"] == "image") out.push_back(o["file"]);
        return out;
    };
    tapImage("assets/btn_music.png");  // the sound-off image shows, in the sound-on one's place
    tapImage("assets/main_setting.png");
    h.wait(400);
    // The order is that of creation, not of position: help comes before ranking although it stands
    // to its right. The sound-off image takes the slot of the sound-on image, third from the back,
    // rather than moving to the front.
    EXPECT_EQ(
        imagesInDrawingOrder(),
        (std::vector<std::string>{"assets/main_bg.png", "assets/btn_movie.png", "assets/btn_music_1.png",
                                  "assets/main_play.png", "assets/333_06.png", "assets/main_setting.png",
                                  "assets/main_store.png", "assets/main_help.png", "assets/main_ranking.png",
                                  "assets/btn_freegame.png", "assets/main_facebook.png", "assets/btn_moregames.png"}));
}

TEST_F(MainView, EveryButtonShowsItsPressedLookWhileHeld) {
    launch();
    struct Look {
        const char* normal;
        const char* pressed;
        float pressedSize;
    };
    // The pressed look has a size of its own: 333_06 is 80 high at rest, but its pressed image is
    // 60.
    for (Look l : {Look{"assets/btn_movie.png", "assets/btn_movie_1.png", 60},
                   Look{"assets/main_play.png", "assets/main_play_1.png", 121.5f},
                   Look{"assets/333_06.png", "assets/333_08.png", 60},
                   Look{"assets/main_setting.png", "assets/main_setting_1.png", 60},
                   Look{"assets/main_store.png", "assets/main_store_1.png", 60}}) {
        std::string at = centreOf(l.normal);
        h.must("down " + at);
        auto over = h.findImage(l.pressed);
        ASSERT_TRUE(over) << l.pressed;
        EXPECT_NEAR((*over)["h"].get<float>(), l.pressedSize, 1e-3) << l.pressed;
        EXPECT_FALSE(shown(l.normal)) << l.normal;
        // Cancelling instead of lifting keeps the button from acting, so the menu is still there
        // for the next one.
        h.must("cancel " + at);
        EXPECT_TRUE(shown(l.normal)) << l.normal;
    }
}

TEST_F(MainView, StartsTheMenuMusicLoopingOnChannelTwo) {
    // Calls start() directly, because launch() would throw away the very event this test looks
    // for.
    h.start();
    auto dump = audio();
    auto p = plays(dump);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]["channel"], 2);
    EXPECT_EQ(p[0]["file"], "music/background_all.mp3");
    EXPECT_EQ(p[0]["loops"], -1);
    h.wait(10000);  // longer than the track: it loops
    // The channels array counts from 0, so index 1 is channel 2.
    EXPECT_TRUE(audio()["channels"][1]["playing"]);
}

TEST_F(MainView, SettingsUnfoldsTheFanAndFoldsItBack) {
    launch("iphone");
    tapImage("assets/main_setting.png");
    EXPECT_EQ(count("click_settings"), 1);
    h.wait(400);
    // The unfolded buttons share the settings button's row, 798 of 960, and differ in x alone.
    for (size_t i = 0; i < kFan.size(); ++i) {
        auto o = h.findImage(kFan[i]);
        ASSERT_TRUE(o) << kFan[i];
        EXPECT_NEAR((*o)["x"].get<float>(), kFanX[i] / 640 * W(), 1e-3) << kFan[i];
        EXPECT_NEAR((*o)["y"].get<float>(), 798 / 960.f * H(), 1e-3) << kFan[i];
    }
    tapImage("assets/main_setting.png");
    EXPECT_EQ(count("click_settings"), 1);  // folding asks for no advert
    h.wait(50);
    EXPECT_TRUE(shown(kFan[0]));  // still sliding home
    h.wait(100);
    for (const auto& f : kFan) EXPECT_FALSE(shown(f)) << f;
    // This press comes about 150 ms after the last one and is accepted, while the next test has a
    // press after 50 ms ignored. The guard's length must stay between the two.
    tapImage("assets/main_setting.png");
    EXPECT_EQ(count("click_settings"), 2);  // every unfolding asks again
}

TEST_F(MainView, TwoSettingsPressesWithinTheGuardChangeTheFanOnce) {
    launch("iphone");
    std::string at = centreOf("assets/main_setting.png");
    h.must("tap " + at);
    h.wait(50);
    // Lands on the same point 50 ms later. Were it accepted, the fan would fold again and be gone
    // after the wait.
    h.must("tap " + at);
    h.wait(400);
    EXPECT_TRUE(shown(kFan[0]));
    EXPECT_EQ(count("click_settings"), 1);
}

TEST_F(MainView, OnAndroidTheMoreGamesButtonMovesButStaysHidden) {
    launch("android");
    ASSERT_TRUE(RE.isAndroid);
    h.must("alert 2");  // the game-services sign-in question of a Google first launch
    tapImage("assets/main_setting.png");
    h.wait(400);
    // Stops before the last entry, the more-games button, which is checked separately below.
    for (size_t i = 0; i + 1 < kFan.size(); ++i) EXPECT_TRUE(shown(kFan[i])) << kFan[i];
    EXPECT_FALSE(shown("assets/btn_moregames.png"));
    // Hidden, yet at its unfolded place: a tap there reaches nothing of it.
    h.tap(kFanX[4] / 640 * W(), 798 / 960.f * H());
    h.wait(100);
    EXPECT_EQ(h.state()["screen"], "mainView");
}

TEST_F(MainView, ReturningShowsTheFanFolded) {
    launch("iphone");
    // Leaves with the fan open, so a fold on return can't be a mere leftover of the state before.
    tapImage("assets/main_setting.png");
    h.wait(400);
    roundTripThroughAGame();
    for (const auto& f : kFan) EXPECT_FALSE(shown(f)) << f;
    EXPECT_TRUE(shown("assets/main_setting.png"));
}

TEST_F(MainView, TheSoundSwitchWorksOnAllChannelsAndIsStored) {
    launch();
    tapImage("assets/btn_music.png");
    auto off = audio();
    // Switching off both mutes and stops: volume 0 alone would leave the music running unheard.
    for (const auto& c : off["channels"]) {
        EXPECT_EQ(c["volume"], 0.0);
        EXPECT_FALSE(c["playing"]);
    }
    EXPECT_EQ(database::getSoundControl().state, "off");
    EXPECT_TRUE(shown("assets/btn_music_1.png"));
    EXPECT_FALSE(shown("assets/btn_music.png"));

    tapImage("assets/btn_music_1.png");
    auto on = audio();
    for (const auto& c : on["channels"]) EXPECT_EQ(c["volume"], 1.0);
    // The music was stopped by switching off, so switching on has to start it again as well as
    // restore the volume.
    EXPECT_TRUE(on["channels"][1]["playing"]);
    EXPECT_EQ(database::getSoundControl().state, "on");
    EXPECT_TRUE(shown("assets/btn_music.png"));
    EXPECT_FALSE(shown("assets/btn_music_1.png"));
}

TEST_F(MainView, EnteringWithTheSoundOffShowsItAndStillStartsTheMusic) {
    launch();
    tapImage("assets/btn_music.png");
    roundTripThroughAGame();
    EXPECT_TRUE(shown("assets/btn_music_1.png"));
    EXPECT_FALSE(shown("assets/btn_music.png"));
    auto dump = audio();
    // Unlike switching off while on the menu, which stops the music, entering with the sound off
    // starts it at volume 0.
    EXPECT_TRUE(dump["channels"][1]["playing"]);
    EXPECT_EQ(dump["channels"][1]["volume"], 0.0);

    // Switching on leaves the silent music playing and makes it audible.
    tapImage("assets/btn_music_1.png");
    dump = audio();
    // The dump taken above already removed the event that started the music, so a play on channel
    // 2 here would mean the track was restarted.
    for (const auto& e : plays(dump)) EXPECT_NE(e["channel"], 2);
    EXPECT_TRUE(dump["channels"][1]["playing"]);
    EXPECT_EQ(dump["channels"][1]["volume"], 1.0);
}

TEST_F(MainView, ButtonsClickOnChannel32AndActOnRelease) {
    launch();
    struct Case {
        const char* file;
        const char* placement;  // what the button asks of the facade, or nullptr
    };
    // The store button comes last because it leaves the menu, where the other button has to be
    // found.
    for (Case c : {Case{"assets/333_06.png", "click_more_games"}, Case{"assets/main_store.png", nullptr}}) {
        std::string at = centreOf(c.file);
        // Requests pile up across the cases, so the new one is recognised by the list growing by
        // one.
        size_t before = iAds::requests().size();
        h.must("down " + at);
        // Looking at the audio here also empties it, so the single play found after the release
        // belongs to the release.
        EXPECT_TRUE(plays(audio()).empty()) << c.file << ": a press does nothing";
        h.must("up " + at);
        auto p = plays(audio());
        ASSERT_EQ(p.size(), 1u) << c.file;
        EXPECT_EQ(p[0]["channel"], 32);
        EXPECT_EQ(p[0]["file"], "music/buttton_others.mp3");
        if (c.placement) {
            ASSERT_EQ(iAds::requests().size(), before + 1);
            EXPECT_EQ(iAds::requests().back(), c.placement);
        }
    }
    EXPECT_EQ(h.state()["screen"], "skillLevelUpView");  // the last one, the store button, opened the shop
}

TEST_F(MainView, PlayStartsARunWithTheStartClick) {
    launch();
    tapImage("assets/main_play.png");
    auto p = plays(audio());
    // The run may add sounds of its own, so the click is required to be the first sound, not the
    // sole one.
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0]["channel"], 32);
    EXPECT_EQ(p[0]["file"], "music/button_start.mp3");
    EXPECT_EQ(h.state()["screen"], "gameView");
    EXPECT_FALSE(shown("assets/main_bg.png"));
}

TEST_F(MainView, TheMovieButtonPlaysTheMovieWithoutAClick) {
    launch();
    tapImage("assets/btn_movie.png");
    ASSERT_EQ(h.backend().videos().size(), 1u);
    // Searches within the path, as the directory in front of it depends on where the assets lie.
    EXPECT_NE(h.backend().videos()[0].path.find("music/movies.mov"), std::string::npos);
    EXPECT_FALSE(h.backend().videos()[0].showControls);
    EXPECT_TRUE(plays(audio()).empty());
    EXPECT_EQ(h.state()["screen"], "mainView");
}

TEST_F(MainView, TheFanLinksOpenTheSocialPageAndTheAppWall) {
    launch("iphone");
    tapImage("assets/main_setting.png");
    h.wait(400);
    tapImage("assets/main_facebook.png");
    EXPECT_EQ(h.must("dump urls")["urls"], (nlohmann::json{"https://www.facebook.com/zubzubsgame"}));
    // The fan stays open after a link was followed, so it needs no second unfolding. The ranking
    // button goes last because it leaves the menu.
    tapImage("assets/btn_freegame.png");
    EXPECT_EQ(iAds::requests().back(), "WallNet.AppWall");
    tapImage("assets/main_ranking.png");
    EXPECT_EQ(h.state()["screen"], "rankingView");
    EXPECT_EQ(h.state()["mode"], "main");
}

}  // namespace
