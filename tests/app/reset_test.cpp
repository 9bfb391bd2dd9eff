#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/automation_hooks.h"
#include "app/modules.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "engine/native/native.h"

namespace {

std::vector<std::string> modulesNotAtRest() {
    std::vector<std::string> names;
    for (const app::Module& m : app::modules())
        if (!m.atRest()) names.push_back(m.name);
    return names;
}

// After a played run, one reset puts every module and the engine back as a
// fresh process has them, so tests can start the whole app afresh.
TEST(AppReset, PuttingEveryModuleBackAfterAPlayedRun) {
    {
        eng::headless::Harness h(app::automationHooks());
        h.must("seed 3");
        h.start();
        h.wait(100);
        h.must("tap-image assets/main_play.png");
        for (int i = 0; i < 400; ++i) {
            app::autoplayTick();
            h.wait(17);
        }
        ASSERT_EQ(h.state()["screen"], "gameView");
        ASSERT_GT(h.state()["height"].get<double>(), 0) << "the bot should have climbed";
        h.run("key back");  // leaves the exit alert open

        // Nearly every module holds something now; the reset below must reach them.
        std::vector<std::string> dirty = modulesNotAtRest();
        for (const char* name : {"gameView", "androidizing", "screens", "main", "globals", "RuntimeEnvironment",
                                 "autoscreen", "iAds", "googleCall", "database", "autoplay"})
            EXPECT_NE(std::find(dirty.begin(), dirty.end(), name), dirty.end()) << name << " was never touched";
    }
    EXPECT_EQ(modulesNotAtRest(), std::vector<std::string>{});
    EXPECT_EQ(eng::scene().stage().numChildren(), 0u);
    EXPECT_EQ(eng::timers().size(), 0u);
    EXPECT_EQ(eng::tweens().size(), 0u);
    EXPECT_EQ(eng::ticks().size(), 0u);
    EXPECT_EQ(eng::frameCount(), 0u);
    EXPECT_TRUE(eng::openAlerts().empty());
}

}  // namespace
