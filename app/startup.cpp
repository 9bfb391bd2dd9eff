#include "app/startup.h"

#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/random.h"
#include "engine/system/settings.h"
#include "kernel/RuntimeEnvironment.h"
#include "kernel/audio_channels.h"
#include "kernel/globals.h"
#include "kernel/screens.h"
#include "progress/database.h"
#include "services/NativePlugins.h"
#include "services/VersionControl.h"
#include "services/androidizing.h"
#include "services/gameCenter.h"
#include "services/iAds.h"
#include "services/initAds.h"
#include "ui/autoscreen.h"

namespace main_ {
namespace {
std::vector<std::string>& trace() {
    static std::vector<std::string> t;
    return t;
}
void step(const char* name) { trace().emplace_back(name); }
}  // namespace

void start() {
    trace().clear();
    eng::setStatusBarHidden(true);
    step("statusBar");

    RuntimeEnvironment::load(eng::platformInfo());
    step("RE");

    androidizing::load();
    step("androidizing");

    VersionControl::check(eng::settingInt("store.appleId", 0), eng::launchArgs());
    step("VersionControl");

    // The facade reads the bridge while it loads, so the bridge comes first.
    nps::load();
    step("nps");
    initAds::load();
    initAds::init(true);
    step("iAds");

    step("mainView");  // the module needs no loading of its own

    database::load();
    step("database");

    as::load();  // reads the content size the display set-up fixed
    step("as");
    step("ui");

    eng::setIdleTimer(false);
    step("idleTimer");

    gameCenter::load();  // its preferences file
    gameCenter::init(true, true);
    step("gameCenter");

    eng::seedRandomAtStart();
    step("random");

    PLAYER_NAME = "PLAYER";
    step("PLAYER_NAME");

    // Every launch starts with sound on. On a first launch the row does not
    // exist yet; createTable then seeds it with "on".
    database::updateSound("on");
    step("sound");

    database::createTable();
    step("createTable");

    goble_music = eng::audio().load(channels::kMenuMusicFile);
    step("goble_music");

    // The first-launch movie road is not taken: the movie plays from the menu's button.
    iAds::InterstitialAds::show("game_launch");
    step("game_launch");

    screens::open("mainView");
    step("mainView.new");
}

const std::vector<std::string>& steps() { return trace(); }
void reset() { trace().clear(); }

bool atRest() { return trace().empty(); }

}  // namespace main_
