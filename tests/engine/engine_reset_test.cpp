/*
 * Proves that one engine reset returns the global services to their starting state. A table pairs
 * a function that disturbs a service with one that tells whether it looks new again. All the
 * disturbances run first, then a single reset, then the checks in table order. Checks may
 * themselves change state, as when they draw random numbers, take log lines or step a frame, so
 * the order of the rows matters.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/native/native.h"
#include "engine/native/text_field.h"
#include "engine/system/missing_files.h"
#include "engine/system/random.h"
#include "engine/system/system_state.h"
#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::EngineTest;

class EngineResetTest : public EngineTest {};

// Eight draws over a wide range make it very unlikely that two different seeds give the same list.
std::vector<int> draws() {
    std::vector<int> out;
    for (int i = 0; i < 8; ++i) out.push_back(eng::randomInt(1, 1000000));
    return out;
}

// Every service is dirtied, one reset follows, then each must look as a fresh
// process has it. The checks run in order; the last one steps a frame.
TEST_F(EngineResetTest, OneResetPutsEveryServiceBackAsAtProcessStart) {
    // The expected sequence is taken from the start seed before anything is disturbed. The
    // "random" row later draws again without seeding, so it matches only if the reset restored
    // this seed.
    eng::seedRandom(eng::kRandomStartSeed);
    const std::vector<int> firstDraws = draws();
    // Shared by the listener and task rows, which should leave it at 0. A callback that survives
    // the reset raises it, and later rows that test it then fail too, so look at the first failing
    // name.
    int heard = 0;
    // A default-built display supplies the expected values, so the row needs no copy of the
    // default sizes.
    const eng::Display freshDisplay;
    // Differs from a plain display in size, scale mode and image variants, so the fields compared
    // below have something to lose.
    const eng::ContentConfig tall{640, 960, eng::ScaleMode::Stretch, {{"@2x", 2}}};

    struct Service {
        const char* name;
        std::function<void()> dirty;
        std::function<bool()> atStart;
    };
    const Service services[] = {
        // First: the frame it steps would undo the dirt of the others.
        {"clock and frames", [] { eng::stepFrame(500); }, [] { return eng::nowMs() == 0 && eng::frameCount() == 0; }},
        {"scene", [] { eng::scene().newRect(&eng::scene().newGroup(), 0, 0, 1, 1); },
         [] { return eng::scene().stage().numChildren() == 0 && eng::scene().liveObjects() == 0; }},
        {"display", [&] { eng::display().configure(tall, 1280, 1920); },
         [&] {
             const eng::Display& d = eng::display();
             return d.contentWidth() == freshDisplay.contentWidth() && d.pixelWidth() == freshDisplay.pixelWidth() &&
                    d.config().variants.empty() && d.config().scale == freshDisplay.config().scale;
         }},
        {"tweens", [] { eng::tweens().to({}, eng::TweenSpec{}); }, [] { return eng::tweens().size() == 0; }},
        {"timers", [] { eng::timers().after(100, [] {}); }, [] { return eng::timers().size() == 0; }},
        {"ticks", [] { eng::ticks().add([](const eng::FrameEvent&) {}); }, [] { return eng::ticks().size() == 0; }},
        {"events", [&] { eng::events().add("e", [&](const eng::AppEvent&) { ++heard; }); },
         [&] {
             // An empty listener list cannot be seen from here, so the event is sent again: a
             // listener that was kept would count it.
             eng::events().dispatch({"e", {}});
             return heard == 0;
         }},
        {"lifecycle", [&] { eng::lifecycle().add([&](eng::SystemEvent) { ++heard; }); },
         [&] {
             eng::lifecycle().notify(eng::SystemEvent::LowMemory);
             return heard == 0;
         }},
        {"input",
         [] {
             // This listener claims every key, so if it survived, the key call in the check would
             // return true. The touch and the focus both use id 1, which the check asks about
             // again.
             eng::input().addKeyListener([](const eng::KeyEvent&) { return true; });
             eng::input().touch(eng::TouchPhase::Began, 1, 1, 1);
             eng::input().setFocus(1, eng::scene().newRect(nullptr, 0, 0, 5, 5).handle());
         },
         [] {
             return !eng::input().key({"back", true}) && !eng::input().isDown(1) && !eng::input().focusOf(1).valid();
         }},
        {"mixer",
         [] {
             eng::audio().load("music/a.mp3");
             eng::audio().setVolume(5, 0.5f);
         },
         [] { return eng::audio().volume(5) == 1.0f && eng::audio().fileOf(1).empty(); }},
        {"alerts", [] { eng::showAlert("t", "m", {"OK"}); }, [] { return eng::openAlerts().empty(); }},
        {"stand-ins",
         [] {
             eng::setIdleTimer(false);
             eng::setStatusBarHidden(true);
             eng::setIconBadge(3);
         },
         [] { return eng::idleTimerEnabled() && !eng::statusBarHidden() && eng::iconBadge() == 0; }},
        {"notifications",
         [&] {
             eng::scheduleNotification(100, {});
             eng::addNotificationListener([&](const eng::LocalNotification&) {
                 ++heard;
                 return true;
             });
         },
         [&] {
             eng::deliverNotification({});
             return eng::scheduledNotifications().empty() && heard == 0;
         }},
        {"launch args",
         [] {
             eng::LaunchArgs fromANotification;
             fromANotification.hasNotification = true;
             eng::setLaunchArgs(fromANotification);
         },
         [] { return !eng::launchArgs().hasNotification; }},
        {"exit request", [] { eng::requestExit(); }, [] { return !eng::exitRequested(); }},
        {"text field focus", [] { eng::newTextField(nullptr, 0, 0, 10, 10).focus(); },
         [] { return eng::focusedTextField() == nullptr; }},
        {"random", [] { eng::seedRandom(99); }, [&] { return draws() == firstDraws; }},
        {"log lines", [] { eng::log("a line"); }, [] { return eng::takeLogLines().empty(); }},
        {"missing files", [] { eng::logMissingOnce("image", "gone.png"); },
         [] {
             // The same file was already reported while disturbing the services. A new line
             // appears only if the reset forgot that, and the count of 1 relies on the "log lines"
             // row having emptied the log just before.
             eng::logMissingOnce("image", "gone.png");
             return eng::takeLogLines().size() == 1;  // reported again
         }},
        {"posted tasks", [&] { eng::postToEventThread([&] { ++heard; }); },
         [&] {
             // A posted task waits for a frame, so a surviving one shows only after a step. The
             // step also moves the clock, which is why this row must stay behind the "clock and
             // frames" one.
             eng::stepFrame(1);
             return heard == 0;
         }},
    };
    // Disturbing everything before the one reset also shows that resetting one service does not
    // dirty another again.
    for (const Service& s : services) s.dirty();
    eng::resetEngine();
    for (const Service& s : services) EXPECT_TRUE(s.atStart()) << s.name;
}

}  // namespace
