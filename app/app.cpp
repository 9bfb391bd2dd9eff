#include "app/app.h"

#include "app/androidizing.h"
#include "app/display_setup.h"
#include "app/globals.h"
#include "app/screens.h"
#include "app/startup.h"
#include "game/gameView.h"
#include "progress/SafeData.h"
#include "screens/mainView.h"

namespace app {

void configureDisplay(const eng::PlatformInfo& info) { display_setup::configure(info); }

void start() { main_::start(); }

void resetAll() {
    gameView::reset();
    mainView::reset();
    androidizing::reset();
    resetScreens();
    main_::reset();
    resetGlobals();
    RuntimeEnvironment::reset();
    autoscreen::reset();
    iAds::reset();
    googleCall::reset();
    database::reset();
    SafeData::reset();
}

nlohmann::json dumpState() {
    nlohmann::json out = nlohmann::json::object();
    out["screen"] = currentScreen();
    out["overlay"] = currentOverlay() ? nlohmann::json(*currentOverlay()) : nlohmann::json(nullptr);
    if (currentScreen() == "gameView") {
        nlohmann::json run = gameView::dumpState();
        if (run.is_object()) {
            // The shell's own two fields stay as they are.
            for (auto& [key, value] : run.items())
                if (key != "screen" && key != "overlay") out[key] = value;
        }
    }
    return out;
}

nlohmann::json dumpStore() { return database::dumpTables(); }

}  // namespace app
