#include "app/app.h"

#include "app/modules.h"
#include "app/startup.h"
#include "game/gameView.h"
#include "kernel/display_setup.h"
#include "kernel/screens.h"
#include "progress/database.h"

namespace app {

void configureDisplay(const eng::PlatformInfo& info) { display_setup::configure(info); }

void start() {
    registerScreens();
    main_::start();
}

void resetAll() {
    for (const Module& m : modules()) m.reset();
}

nlohmann::json dumpState() {
    nlohmann::json out = nlohmann::json::object();
    out["screen"] = screens::currentScreen();
    out["overlay"] = screens::currentOverlay() ? nlohmann::json(*screens::currentOverlay()) : nlohmann::json(nullptr);
    if (screens::currentScreen() == "gameView") {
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
