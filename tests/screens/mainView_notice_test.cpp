/*
 * Starts the whole app headless and checks the menu's message about progress that can't be saved.
 * One test plants junk where the store belongs, then follows the message from its appearance
 * through its fading to a second visit to the menu; the other starts normally and expects none.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"

namespace {

constexpr const char* kNotice = "Progress can't be saved this time: see the log";

TEST(MainViewNotice, AnUnusableStoreIsToldOnTheMenuForAFewSecondsAndTouchesGoThrough) {
    eng::headless::Harness h(app::automationHooks());
    // Written before start(), so the launch finds a file it can't open as a database.
    std::ofstream(h.dataDir() / "ovradatabase.db") << "not a database, and never overwritten";
    h.start();
    h.wait(500);
    ASSERT_TRUE(h.findText(kNotice));
    bool warned = false;
    for (const std::string& line : h.logLines())
        warned = warned || line.rfind("[mainView] Progress can't be saved", 0) == 0;
    EXPECT_TRUE(warned);
    // Nothing else changes: a press where the notice lies still reaches the menu beneath.
    EXPECT_FALSE(h.findText(kNotice)->value("hit", false));
    // About 5.5 seconds after the start the text must be gone.
    h.wait(5000);
    EXPECT_FALSE(h.findText(kNotice));
    // Once a session: back on the menu, it stays away.
    h.tapImage("assets/main_play.png");
    h.wait(1500);
    h.tapImage("assets/game_pause.png");
    h.wait(800);
    h.tapImage("assets/pause_menu.png");
    h.wait(1500);
    ASSERT_EQ(h.state()["screen"], "mainView");
    EXPECT_FALSE(h.findText(kNotice));
}

TEST(MainViewNotice, AUsableStoreShowsNoNotice) {
    eng::headless::Harness h(app::automationHooks());
    h.start();
    h.wait(500);
    EXPECT_FALSE(h.findText(kNotice));
}

}  // namespace
