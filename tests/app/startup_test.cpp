/*
 * Starts the whole app in a headless harness and checks what a launch leaves behind: the recorded
 * steps, the calls to the services, the log, the sound state and the screen. The device and the
 * data folder are set through harness commands before start(), so that they hold for the launch
 * itself. Two launches in one test are two harnesses in separate blocks that share a data folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/automation_hooks.h"
#include "app/startup.h"
#include "engine/backend/headless/harness.h"
#include "engine/backend/headless/temp_dir.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "kernel/RuntimeEnvironment.h"
#include "kernel/globals.h"
#include "kernel/screens.h"
#include "progress/database.h"
#include "services/googleCall.h"
#include "services/iAds.h"

namespace {

// Matches a whole line, not a part of one.
bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The ASSERT on the channel count leaves only this helper, not the test that called it. It also
// keeps an empty list from passing the loop unchecked.
void expectSoundOnAtFullVolume(eng::headless::Harness& h) {
    EXPECT_EQ(database::getSoundControl().state, "on");
    auto channels = h.must("dump audio")["channels"];
    ASSERT_EQ(channels.size(), 32u);
    for (const auto& c : channels) EXPECT_EQ(c["volume"], 1.0);
}

TEST(Startup, RunsItsStepsInTheFixedOrderAndOpensTheMenu) {
    eng::headless::Harness h(app::automationHooks());
    h.start();
    // The whole list is compared, so a step that is added, lost or moved fails here and the list
    // must be changed with it.
    EXPECT_EQ(main_::steps(),
              (std::vector<std::string>{"statusBar", "RE", "androidizing", "VersionControl", "nps", "iAds", "mainView",
                                        "database", "as", "ui", "idleTimer", "gameCenter", "random", "PLAYER_NAME",
                                        "sound", "createTable", "goble_music", "game_launch", "mainView.new"}));
    EXPECT_TRUE(eng::statusBarHidden());
    EXPECT_FALSE(eng::idleTimerEnabled());
    EXPECT_EQ(PLAYER_NAME, "PLAYER");
    EXPECT_EQ(eng::audio().fileOf(goble_music), "music/background_all.mp3");
    EXPECT_TRUE(RE.isAndroid);  // the desktop reports no Apple model
    // The banner section starts PushNet; "game_launch" then shows its 360 banner.
    EXPECT_EQ(googleCall::calls(), (std::vector<std::string>{"adsInit", "ads cache", "ads banner360"}));
    EXPECT_EQ(iAds::requests(), std::vector<std::string>{"game_launch"});
    EXPECT_EQ(h.state()["screen"], "mainView");
    EXPECT_TRUE(h.state()["overlay"].is_null());

    auto lines = h.logLines();
    EXPECT_TRUE(hasLine(lines, "[VersionControl]: Just for iOS."));
    EXPECT_TRUE(hasLine(lines, "[AD][WARNING][AD] Is active."));
}

TEST(Startup, EveryLaunchStartsWithSoundOnAtFullVolume) {
    // Made outside both blocks, because the folder must outlive the first harness for the second
    // launch to find its data.
    auto dir = eng::headless::makeTempDir("zubzubs-startup");
    ASSERT_FALSE(dir.empty());
    {
        eng::headless::Harness h(app::automationHooks());
        h.must("datadir " + dir.string());
        h.start();
        expectSoundOnAtFullVolume(h);
        h.must("tap-image assets/btn_music.png");  // the player switches the sound off
        // Confirms that "off" was really recorded; otherwise the second launch would have nothing
        // to overturn.
        EXPECT_EQ(database::getSoundControl().state, "off");
    }
    {
        eng::headless::Harness h(app::automationHooks());
        h.must("datadir " + dir.string());
        h.start();
        expectSoundOnAtFullVolume(h);
    }
    eng::headless::removeTempDir(dir);
}

TEST(Startup, TheIosDeviceAsksTheStoreInsteadOfLoggingJustForIos) {
    eng::headless::Harness h(app::automationHooks());
    h.must("device iphone");
    h.start();
    EXPECT_TRUE(RE.isIOS);
    // Works by absence: the line that the first test expects on the desktop must not appear.
    EXPECT_FALSE(hasLine(h.logLines(), "[VersionControl]: Just for iOS."));
}

TEST(AppState, DumpsTheScreenAndOverlay) {
    eng::headless::Harness h(app::automationHooks());
    // Building the harness does not start the app, so the screen name is still empty.
    EXPECT_EQ(app::dumpState()["screen"], "");
    h.start();
    screens::setOverlay("pauseView");
    EXPECT_EQ(app::dumpState()["overlay"], "pauseView");
    // Setting a screen also takes the overlay away, with no separate call.
    screens::setScreen("mainView");
    EXPECT_TRUE(app::dumpState()["overlay"].is_null());
}

}  // namespace
