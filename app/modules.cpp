/*
 * Ties screen names to the calls that open them, and lists the modules' reset and at-rest
 * functions in one ordered table. registerScreens() hands screens::add a small callback for each
 * name, so a caller with the string and a screens::Args needs no header of the screen it asks for.
 * modules() only hands out the table: its caller runs the functions, and the row order is the
 * order the resets are meant to run in.
 */
#include "app/modules.h"

#include "app/app.h"
#include "app/startup.h"
#include "game/gameView.h"
#include "kernel/RuntimeEnvironment.h"
#include "kernel/globals.h"
#include "kernel/screens.h"
#include "progress/SafeData.h"
#include "progress/database.h"
#include "screens/helpView.h"
#include "screens/mainView.h"
#include "screens/moreGameView.h"
#include "screens/rankingView.h"
#include "screens/skillLevelUpView.h"
#include "services/VersionControl.h"
#include "services/androidizing.h"
#include "services/gameCenter.h"
#include "services/googleCall.h"
#include "services/iAds.h"
#include "services/ratePrompt.h"
#include "ui/autoscreen.h"

namespace app {

void registerScreens() {
    // Callbacks with an unnamed Args drop whatever the caller passed; rankingView takes mode and
    // score, gameView.restart the score alone.
    screens::add("mainView", [](const screens::Args&) { mainView::new_(); });
    screens::add("gameView", [](const screens::Args&) { gameView::new_(); });
    screens::add("helpView", [](const screens::Args&) { helpView::new_(); });
    screens::add("moreGameView", [](const screens::Args&) { moreGameView::new_(); });
    screens::add("rankingView", [](const screens::Args& a) { rankingView::new_(a.mode, a.score); });
    screens::add("skillLevelUpView", [](const screens::Args&) { skillLevelUpView::new_(); });
    // The game screen's two operations the results screen asks for by name.
    screens::add("gameView.restart", [](const screens::Args& a) { gameView::restart(a.score); });
    screens::add("gameView.setHeight", [](const screens::Args&) { gameView::setHeight(); });
}

// The table is built on the first call and lives until the process ends, so the returned reference
// stays valid. A module that gains process state needs a row here, placed before the modules its
// reset still calls into; without one, a walk of the table passes it by.
const std::vector<Module>& modules() {
    // Screens first: their resets may still reach the services below them.
    static const std::vector<Module> table = {
        {"gameView", gameView::reset, gameView::atRest},
        {"mainView", mainView::reset, mainView::atRest},
        {"rankingView", rankingView::reset, rankingView::atRest},
        {"skillLevelUpView", skillLevelUpView::reset, skillLevelUpView::atRest},
        {"ratePrompt", ratePrompt::reset, ratePrompt::atRest},
        {"helpView", helpView::reset, helpView::atRest},
        {"moreGameView", moreGameView::reset, moreGameView::atRest},
        {"androidizing", androidizing::reset, androidizing::atRest},
        {"screens", screens::reset, screens::atRest},
        {"main", main_::reset, main_::atRest},
        {"globals", resetGlobals, globalsAtRest},
        {"RuntimeEnvironment", RuntimeEnvironment::reset, RuntimeEnvironment::atRest},
        {"autoscreen", autoscreen::reset, autoscreen::atRest},
        {"iAds", iAds::reset, iAds::atRest},
        {"googleCall", googleCall::reset, googleCall::atRest},
        {"gameCenter", gameCenter::reset, gameCenter::atRest},  // before SafeData: it holds a file of it
        {"VersionControl", VersionControl::reset, VersionControl::atRest},
        {"database", database::reset, database::atRest},
        {"SafeData", SafeData::reset, SafeData::atRest},
        {"autoplay", resetAutoplay, autoplayAtRest},
    };
    return table;
}

}  // namespace app
