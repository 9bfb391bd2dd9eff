#include <gtest/gtest.h>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "game/runState.h"

namespace {

struct Climb {
    double height;
    bool ended;
    std::string screen;
};

// The bot starts from the menu and plays for a minute of virtual time.
Climb climb(int seed) {
    eng::headless::Harness h{app::automationHooks()};
    h.must("seed " + std::to_string(seed));
    h.session().setAutoplay(true);
    h.start();
    bool ended = false;
    for (int second = 0; second < 60; ++second) {
        h.wait(1000);
        for (const auto& line : h.logLines())
            if (line == "[gameView] countdownOver") ended = true;
    }
    return {gameView::run().height, ended, h.state()["screen"]};
}

TEST(Autoplay, PressesPlayAndKeepsClimbing) {
    const Climb c = climb(5);
    EXPECT_EQ(c.screen, "gameView");
    EXPECT_GT(c.height, 3000);
    EXPECT_FALSE(c.ended);
}

TEST(Autoplay, SameSeedSameClimb) {
    const Climb a = climb(21), b = climb(21);
    EXPECT_EQ(a.height, b.height);
    EXPECT_GT(a.height, 0);
}

}  // namespace

// An alert blocks the screen for the bot as for a player: on every preset it
// answers it and goes on playing game after game (the rate prompt on iOS, the
// sign-in question on Google).
TEST(Autoplay, AnswersAlertsAndPlaysOnOnEveryStore) {
    for (const char* device : {"iphone", "google", "desktop"}) {
        SCOPED_TRACE(device);
        eng::headless::Harness h{app::automationHooks()};
        h.must("seed 5");
        h.must(std::string("device ") + device);
        h.session().setAutoplay(true);
        h.start();
        int ends = 0;
        for (int second = 0; second < 600; ++second) {
            h.wait(1000);
            for (const auto& line : h.logLines())
                if (line == "[gameView] countdownOver") ++ends;
        }
        EXPECT_GE(ends, 4) << "the bot should have played several games";
        EXPECT_TRUE(h.must("dump alerts")["alerts"].empty());
    }
}
