/*
 * Passes the program's calls on to the game's modules and collects their state as JSON for the
 * automation. The screens are registered before the main menu starts, and a reset runs through the
 * module table in its own order. The state dump joins the current screen and overlay, the engine's
 * live counts and, if the current screen has a row in the table, that screen's own fields.
 */
#include "app/app.h"

#include "app/modules.h"
#include "app/startup.h"
#include "engine/engine.h"
#include "game/gameView.h"
#include "kernel/display_setup.h"
#include "kernel/screens.h"
#include "progress/database.h"
#include "screens/rankingView.h"
#include "screens/skillLevelUpView.h"
#include "services/services_automation.h"

namespace app {

void configureDisplay(const eng::PlatformInfo& info) { display_setup::configure(info); }

void start() {
    registerScreens();
    main_::start();
}

void startAhead() { database::openAhead(); }

void resetAll() {
    for (const Module& m : modules()) m.reset();
}

nlohmann::json dumpState() {
    nlohmann::json out = nlohmann::json::object();
    out["screen"] = screens::currentScreen();
    // With no overlay the key is still written, as JSON null.
    out["overlay"] = screens::currentOverlay() ? nlohmann::json(*screens::currentOverlay()) : nlohmann::json(nullptr);
    // What the engine holds alive: a screen that leaves must give all of it back.
    out["engine"] = {
        {"objects", eng::scene().liveObjects()},   {"timers", eng::timers().size()},
        {"tweens", eng::tweens().size()},          {"ticks", eng::ticks().size()},
        {"events", eng::events().size()},          {"lifecycle", eng::lifecycle().size()},
        {"keys", eng::input().keyListenerCount()}, {"captures", eng::input().captureCount()},
    };
    // The screens with fields of their own, one row each.
    static const std::pair<const char*, nlohmann::json (*)()> kScreenFields[] = {
        {"gameView", gameView::dumpState},
        {"rankingView", rankingView::dumpState},
        {"skillLevelUpView", skillLevelUpView::dumpState},
    };
    for (const auto& [name, fields] : kScreenFields) {
        // The rows have different names, so at most one matches; on a screen without a row, such
        // as mainView, the shared fields are the whole answer.
        if (screens::currentScreen() != name) continue;
        nlohmann::json more = fields();
        // An answer that is not a JSON object has no keys to merge.
        if (!more.is_object()) continue;
        // The shell's own two fields stay as they are.
        for (auto& [key, value] : more.items())
            if (key != "screen" && key != "overlay") out[key] = value;
    }
    return out;
}

nlohmann::json dumpStore() { return database::dumpTables(); }

nlohmann::json dumpServices() { return services::dump(); }
bool setOption(const std::string& key, const std::string& value) { return services::setOption(key, value); }

}  // namespace app
