#include "app/modules.h"

#include "app/app.h"
#include "app/startup.h"
#include "game/gameView.h"
#include "kernel/RuntimeEnvironment.h"
#include "kernel/globals.h"
#include "kernel/screens.h"
#include "progress/SafeData.h"
#include "progress/database.h"
#include "screens/mainView.h"
#include "services/androidizing.h"
#include "services/googleCall.h"
#include "services/iAds.h"
#include "ui/autoscreen.h"

namespace app {

void registerScreens() {
    screens::add("mainView", [](const screens::Args&) { mainView::new_(); });
    screens::add("gameView", [](const screens::Args&) { gameView::new_(); });
}

const std::vector<Module>& modules() {
    // Screens first: their resets may still reach the services below them.
    static const std::vector<Module> table = {
        {"gameView", gameView::reset, gameView::atRest},
        {"mainView", mainView::reset, mainView::atRest},
        {"androidizing", androidizing::reset, androidizing::atRest},
        {"screens", screens::reset, screens::atRest},
        {"main", main_::reset, main_::atRest},
        {"globals", resetGlobals, globalsAtRest},
        {"RuntimeEnvironment", RuntimeEnvironment::reset, RuntimeEnvironment::atRest},
        {"autoscreen", autoscreen::reset, autoscreen::atRest},
        {"iAds", iAds::reset, iAds::atRest},
        {"googleCall", googleCall::reset, googleCall::atRest},
        {"database", database::reset, database::atRest},
        {"SafeData", SafeData::reset, SafeData::atRest},
        {"autoplay", resetAutoplay, autoplayAtRest},
    };
    return table;
}

}  // namespace app
