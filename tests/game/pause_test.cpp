/*
 * Checks that pausing holds a run still and that it can be resumed, restarted or left from the
 * overlay without anything being lost or left behind. The first fixture covers single behaviours:
 * the ring, delayed actions, touch listeners, sound and the scrolling strip. The second crosses
 * points of a run with ways to pause, then plays on until the results screen to show that the run
 * can still end. The third leaves through the overlay while a tool is active and looks for remains
 * of it in the next run.
 */
#include <algorithm>

#include "game/pauseView.h"
#include "game_fixture.h"
#include "progress/database.h"
#include "services/iAds.h"

namespace {

class Pause : public GameRun {
protected:
    void SetUp() override { enterRun(); }

    // A plain landing 60 above the centre. It is what starts the countdown, so tests that need a
    // shrinking ring call it first.
    void jump() { ASSERT_TRUE(touch(make(Kind::Normal, W() / 2 + 20, H() / 2 - 60))); }
    void pressPause() { h.must("tap-image assets/game_pause.png"); }
    size_t shown(const std::string& file) { return h.findAllImages(file).size(); }
    // Counts overlays by their resume button, which appears once per overlay; the background strip
    // would not do, as one overlay shows it twice.
    size_t overlays() { return shown("assets/pause_resume.png"); }
    static bool requested(const std::string& placement) {
        // Searches the whole list, so it tells that a placement was asked for at some point, not
        // when or how often.
        const auto& r = iAds::requests();
        return std::find(r.begin(), r.end(), placement) != r.end();
    }
    // The ring's scale is 1 when full and 0.1 when the countdown runs out.
    float ring() { return run().ring->xScale; }
};

TEST_F(Pause, ThePauseButtonOpensTheOverlayOverAStillRun) {
    jump();
    // 200 ms to refill the ring and 1000 ms of shrinking, so the pause catches the countdown in
    // motion and a ring that kept moving would show.
    h.wait(1200);
    // Empties the list of audio events, so that the first event in the next dump comes from
    // pressing the button.
    h.must("dump audio");
    pressPause();
    const auto s = h.state();
    EXPECT_EQ(s["overlay"], "pauseView");
    EXPECT_EQ(s["paused"], true);
    EXPECT_EQ(s["pausedBySuspend"], false);
    EXPECT_EQ(s["pauseButton"], false);
    EXPECT_EQ(s["countdown"], false);
    EXPECT_TRUE(requested("pause_screen"));
    const auto events = h.must("dump audio")["events"];
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0]["channel"], 32);
    EXPECT_EQ(events[0]["file"], "music/buttton_others.mp3");

    EXPECT_EQ(shown("assets/pause_bg.png"), 2u);
    EXPECT_EQ(shown("assets/pause_layer.png"), 2u);
    EXPECT_EQ(shown("assets/pause_music.png"), 1u);  // the sound is on: the switch turns it off
    EXPECT_EQ(shown("assets/pause_music_1.png"), 0u);
    const auto resume = h.findImage("assets/pause_resume.png");
    ASSERT_TRUE(resume);
    EXPECT_FLOAT_EQ((*resume)["x"].get<float>(), W() * 290 / 640);
    EXPECT_FLOAT_EQ((*resume)["y"].get<float>(), H() * 211 / 960);
    for (const auto& ref : run().field.nodes()) EXPECT_FALSE(ref->hasTouchListener());

    const float held = ring();
    h.wait(3000);
    EXPECT_FLOAT_EQ(ring(), held);
}

TEST_F(Pause, ResumeShrinksTheRingFromWhereItStoodOverAFull5000ms) {
    jump();
    // Half of the way from 1 to 0.1 is 1 - 0.45 = 0.55.
    h.wait(2700);  // 200 ms back to full, then half of the shrink
    pressPause();
    const float held = ring();
    EXPECT_NEAR(held, 0.55, 0.01);
    h.wait(4000);
    h.must("tap-image assets/pause_resume.png");
    EXPECT_TRUE(h.state()["overlay"].is_null());
    EXPECT_EQ(shown("assets/pause_bg.png"), 0u);
    // The shrink is spread anew over 5000 ms, from 0.55 to 0.1. After 2500 ms the ring stands near
    // 0.325, whereas a resume that kept the old speed would have ended the run by now.
    h.wait(2500);
    EXPECT_NEAR(ring(), held - (held - 0.1) / 2, 0.01);
    EXPECT_FALSE(logged("[gameView] countdownOver"));
    // 5050 ms since the resume, just past the full length.
    h.wait(2550);
    EXPECT_TRUE(logged("[gameView] countdownOver"));
}

// Before the first plain landing the ring must stay whole, however the run began.
TEST_F(Pause, ResumeKeepsTheFullRingWhenTheCountdownNeverStarted) {
    struct Case {
        const char* name;
        double height;
        bool continued;
    };
    for (const Case& c : {Case{"fresh", 0, false}, Case{"continued", 480, true}}) {
        SCOPED_TRACE(c.name);
        // Written before restart, so that the run restart builds finds the flag in place. The
        // second case starts from the run the first one left.
        run().continued = c.continued;
        gameView::restart(c.height);
        pressPause();
        h.wait(500);
        h.must("tap-image assets/pause_resume.png");
        // About twice the length of a whole countdown, so one started by mistake at the resume
        // would have ended.
        h.wait(10000);
        EXPECT_FLOAT_EQ(ring(), 1);
        EXPECT_EQ(h.state()["countdown"], false);
        EXPECT_FALSE(logged("[gameView] countdownOver"));
    }
}

TEST_F(Pause, ASuspendPausesOnceAndTheOverlayWaitsThroughTheReturn) {
    jump();
    // The second suspend and the button press both meet a run that is already paused, and neither
    // may add another overlay.
    h.must("suspend");
    h.must("suspend");
    pressPause();  // disabled by the pause
    EXPECT_EQ(overlays(), 1u);
    EXPECT_EQ(h.state()["pausedBySuspend"], true);
    // Coming back to the app does not resume the run; that takes the resume button, which also
    // clears pausedBySuspend.
    h.must("resume");
    h.wait(3000);
    EXPECT_EQ(overlays(), 1u);
    EXPECT_EQ(h.state()["paused"], true);
    h.must("tap-image assets/pause_resume.png");
    const auto s = h.state();
    EXPECT_EQ(s["paused"], false);
    EXPECT_EQ(s["pausedBySuspend"], false);
    EXPECT_EQ(s["pauseButton"], true);
    EXPECT_EQ(overlays(), 0u);
}

TEST_F(Pause, NoDelayedActionOfTheRunFiresWhilePaused) {
    jump();  // the guide words go 3000 ms after the first plain landing
    // Each callback adds a different power of ten, so the sum tells which ones fired and how
    // often: 11 means the first two ran once each.
    int fired = 0;
    gameView::slotTimer(5, 100, [&] { fired += 1; });
    gameView::slotTimer(5, 300, [&] { fired += 10; });  // the same kind: the slot holds both
    h.wait(1000);
    EXPECT_EQ(fired, 11);
    // Due 100 and 200 ms from now but paused at once, so both must keep their whole delay until
    // the resume.
    gameView::slotTimer(7, 100, [&] { fired += 100; });
    gameView::slotTimer(7, 200, [&] { fired += 1000; });
    pressPause();
    gameView::slotTimer(8, 10, [&] { fired += 10000; });  // started while paused
    // Longer than every delay involved. The guide words are still there afterwards, with 1000 of
    // their 3000 ms used, so paused time does not count.
    h.wait(5000);
    EXPECT_EQ(fired, 11);
    EXPECT_TRUE(h.findImage("assets/guide_words.png"));
    h.must("tap-image assets/pause_resume.png");
    // Enough for the delays of 100, 200 and 10 ms: 11 + 100 + 1000 + 10000 = 11111. The words have
    // had 1250 ms by now.
    h.wait(250);
    EXPECT_EQ(fired, 11111);
    EXPECT_TRUE(h.findImage("assets/guide_words.png"));
    // 1000 + 250 + 2000 = 3250 ms of unpaused time, past the 3000 the words stay.
    h.wait(2000);
    EXPECT_FALSE(h.findImage("assets/guide_words.png"));
}

TEST_F(Pause, ResumeGivesTheListenerBackAboveTheCentreAndNeverToABlackNode) {
    // y grows downwards, so H() / 2 - 40 lies above the centre. The three nodes differ in side and
    // kind, and the first is the one that may get its listener back.
    game::Node& above = make(Kind::Normal, W() / 2 + 30, H() / 2 - 40);
    game::Node& below = make(Kind::Normal, W() / 2 + 30, H() / 2 + 40);
    game::Node& black = make(Kind::Black, W() / 2 - 30, H() / 2 - 40);
    pressPause();
    EXPECT_FALSE(above.hasTouchListener());
    EXPECT_FALSE(touch(above));
    // The refused touch must leave the height alone as well, not merely return false.
    EXPECT_DOUBLE_EQ(run().height, 0);
    h.must("tap-image assets/pause_resume.png");
    EXPECT_TRUE(above.hasTouchListener());
    EXPECT_FALSE(below.hasTouchListener());
    EXPECT_FALSE(black.hasTouchListener());
    EXPECT_TRUE(touch(above));
}

TEST_F(Pause, TheSoundSwitchWorksWhilePaused) {
    // Switches the sound off by hand before the overlay opens, so that it is built in the off
    // state. Stopping channel 1 would not be enough, since a run gives an idle track channel a new
    // track.
    database::updateSound("off");
    eng::audio().stop(1);
    gameView::removeChangeMusic();
    pressPause();
    EXPECT_EQ(shown("assets/pause_music.png"), 0u);
    EXPECT_EQ(shown("assets/pause_music_1.png"), 1u);

    h.must("tap-image assets/pause_music_1.png");
    EXPECT_EQ(database::getSoundControl().state, "on");
    h.wait(50);
    EXPECT_TRUE(eng::audio().isPlaying(1));  // a game track, before the run resumes
    EXPECT_FLOAT_EQ(eng::audio().volume(1), 1);
    EXPECT_EQ(shown("assets/pause_music.png"), 1u);

    h.must("tap-image assets/pause_music.png");
    EXPECT_EQ(database::getSoundControl().state, "off");
    h.wait(500);
    // Goes through all the channels from 1 to 32, the last being the one the overlay's button
    // sound plays on, so the tap that turns the sound off must end up silent too.
    for (int ch = 1; ch <= 32; ++ch) {
        EXPECT_FALSE(eng::audio().isPlaying(ch)) << ch;
        EXPECT_FLOAT_EQ(eng::audio().volume(ch), 0) << ch;
    }
    EXPECT_EQ(shown("assets/pause_music_1.png"), 1u);
}

TEST_F(Pause, TheStripScrollsLeftWithoutEnd) {
    pressPause();
    auto stripX = [&] {
        // The strip is made of two images and the leftmost one gives its position. If none is
        // found, the huge start value stays and the checks fail.
        float x = 1e9f;
        for (const auto& o : h.findAllImages("assets/pause_bg.png")) x = std::min(x, o["x"].get<float>());
        return x;
    };
    EXPECT_FLOAT_EQ(stripX(), W() / 2);
    // The strip moves W() / 2 in 1000 ms. One loop is therefore W() in 2000 ms, after which the
    // images are back where they began.
    h.wait(1000);
    EXPECT_NEAR(stripX(), 0, 3);
    h.wait(2000);
    EXPECT_NEAR(stripX(), 0, 3);  // one loop later, the same place
    h.must("tap-image assets/pause_resume.png");
    EXPECT_EQ(shown("assets/pause_bg.png"), 0u);
}

TEST_F(Pause, RestartFromTheOverlayGivesAFreshRunAtZeroWithTheGuide) {
    jump();
    h.wait(300);
    pressPause();
    h.must("tap-image assets/pause_restart.png");
    EXPECT_TRUE(requested("click_play_again"));
    const auto s = h.state();
    EXPECT_EQ(s["screen"], "gameView");
    EXPECT_TRUE(s["overlay"].is_null());
    EXPECT_EQ(s["paused"], false);
    EXPECT_EQ(s["pauseButton"], true);
    EXPECT_EQ(s["score"], "0");
    // Counts rather than mere presence: no strip left from the overlay, and one background, so the
    // old run's screen went before the new one was built.
    EXPECT_EQ(shown("assets/pause_bg.png"), 0u);
    EXPECT_EQ(shown("assets/guide_hand.png"), 1u);
    EXPECT_EQ(shown("assets/game_bg.png"), 1u);
}

TEST_F(Pause, MenuFromTheOverlayLeavesNothingOfTheRun) {
    jump();
    h.wait(300);
    pressPause();
    h.must("tap-image assets/pause_menu.png");
    EXPECT_TRUE(requested("click_main_menu"));
    h.wait(500);
    const auto s = h.state();
    EXPECT_EQ(s["screen"], "mainView");
    EXPECT_TRUE(s["overlay"].is_null());
    EXPECT_FALSE(eng::audio().isPlaying(1));
    // The height is cleared on the way to the menu, not first when the next run starts.
    EXPECT_DOUBLE_EQ(run().height, 0);
    for (const char* file : {"assets/guide_words.png", "assets/guide_hand.png", "assets/game_bg.png",
                             "assets/pause_bg.png", "assets/game_pause.png"})
        EXPECT_EQ(shown(file), 0u) << file;
    // A new run from the menu must not inherit the pause that was on when the old one was left.
    h.must("tap-image assets/main_play.png");
    EXPECT_EQ(h.state()["paused"], false);
    EXPECT_EQ(h.state()["pauseButton"], true);
}

}  // namespace

namespace {

// Where in a run the player tries to pause, and whether a pause may happen there.
enum class Moment {
    BeforeFirstJump,
    DuringScroll,
    DuringCountdown,
    Sprint,
    Bolted,
    Freeze,
    Whale,
    Offer,
    GameOverWait
};
// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores. pausable is the expected outcome, not a setting.
struct MomentCase {
    const char* name;
    Moment moment;
    bool pausable;
};
const MomentCase kMoments[] = {
    {"BeforeFirstJump", Moment::BeforeFirstJump, true},
    {"DuringScroll", Moment::DuringScroll, true},
    {"DuringCountdown", Moment::DuringCountdown, true},
    {"Sprint", Moment::Sprint, true},
    {"Bolted", Moment::Bolted, true},
    {"Freeze", Moment::Freeze, true},
    {"Whale", Moment::Whale, true},
    {"Offer", Moment::Offer, false},
    {"GameOverWait", Moment::GameOverWait, false},
};

// The commands are sent to the harness in this order, with no waiting between them.
struct WayCase {
    const char* name;
    std::vector<const char*> commands;
};
// The ways that use "suspend" all end with it, so the test goes on from a suspended app. With nine
// moments this makes 36 tests.
const WayCase kWays[] = {
    {"Button", {"tap-image assets/game_pause.png"}},
    {"Suspend", {"suspend"}},
    {"ButtonThenSuspend", {"tap-image assets/game_pause.png", "suspend"}},
    {"SuspendTwice", {"suspend", "resume", "suspend"}},
};

Kind toolKind(Moment m) {
    // Meant for the four tool moments. Any other moment would get Purple as well, so reach calls
    // it from their cases alone.
    switch (m) {
        case Moment::Sprint: return Kind::Green;
        case Moment::Bolted: return Kind::Yellow;
        case Moment::Freeze: return Kind::Blue;
        default: return Kind::Purple;
    }
}

class PauseAt : public GameRun, public testing::WithParamInterface<std::tuple<MomentCase, WayCase>> {
protected:
    void SetUp() override { enterRun(); }

    // Brings a fresh run to the given moment. Its asserts return from this method, not from the
    // test that called it.
    void reach(Moment m) {
        const float x = W() / 2 + 20, y = H() / 2 - 60;
        switch (m) {
            case Moment::BeforeFirstJump: break;
            case Moment::DuringScroll:
                ASSERT_TRUE(touch(make(Kind::Normal, x, y)));
                // With no wait after the landing the scroll is still going, which jumpLock
                // confirms.
                ASSERT_TRUE(run().jumpLock);
                break;
            case Moment::DuringCountdown:
                ASSERT_TRUE(touch(make(Kind::Normal, x, y)));
                // 200 ms for the ring to fill, then 800 ms into the shrink.
                h.wait(1000);
                break;
            case Moment::Sprint:
            case Moment::Bolted:
            case Moment::Freeze:
            case Moment::Whale:
                ASSERT_TRUE(touch(make(toolKind(m), x, y)));
                h.wait(100);
                ASSERT_FALSE(h.state()["tool"].is_null());
                break;
            case Moment::Offer:
            case Moment::GameOverWait:
                // The filled slot is all that separates the two moments: with it the end of the
                // countdown brings the offer, without it the wait for the results.
                if (m == Moment::Offer) database::updateAlive("one", "true");
                ASSERT_TRUE(touch(make(Kind::Normal, x, y)));
                // About 100 ms past the end at 5200, which leaves some 1700 ms of the game over
                // wait for the commands under test.
                h.wait(5300);
                ASSERT_EQ(h.state()["over"], true);
                break;
        }
    }

    // Plays on as a player who does nothing but what it takes for the run to end.
    void playToTheEnd() {
        // At 500 ms a round this gives up after 120 seconds of game time, so a run that hangs
        // fails the screen check instead of looping forever.
        for (int i = 0; i < 240 && h.state()["screen"] == "gameView"; ++i) {
            const auto s = h.state();
            // An offer waits without a limit, so it has to be declined. Likewise a run whose
            // countdown has not started would go on for good, so it gets a landing, but not while
            // a tool is active or the run is over.
            if (!s["offer"].is_null())
                h.must("tap-image assets/save_me_no.png");
            else if (!run().countdownStarted && s["tool"].is_null() && !run().over)
                touch(make(Kind::Normal, W() / 2 + 20, H() / 2 - 60));
            h.wait(500);
        }
    }

    size_t overlays() { return h.findAllImages("assets/pause_resume.png").size(); }
};

TEST_P(PauseAt, LeavesOneOverlayAtMostAndARunThatStillEnds) {
    const auto& [moment, way] = GetParam();
    reach(moment.moment);
    for (const char* command : way.commands) h.must(command);
    EXPECT_EQ(overlays(), moment.pausable ? 1u : 0u);
    EXPECT_EQ(h.state()["paused"], moment.pausable);

    // The back key asks about leaving the app; answering "Return" changes nothing.
    h.must("key back");
    // Exactly one dialog, whether or not the overlay is open underneath.
    ASSERT_EQ(h.must("dump alerts")["alerts"].size(), 1u);
    h.must("alert 1");
    EXPECT_EQ(overlays(), moment.pausable ? 1u : 0u);

    if (moment.pausable) h.must("tap-image assets/pause_resume.png");
    playToTheEnd();
    const auto s = h.state();
    EXPECT_EQ(s["screen"], "rankingView");
    EXPECT_TRUE(s["overlay"].is_null());
    for (const char* file : {"assets/pause_resume.png", "assets/save_me.png", "assets/combo.png"})
        EXPECT_TRUE(h.findAllImages(file).empty()) << file;
    // No delayed action may stay queued once the run has given way to the results.
    EXPECT_TRUE(run().slotPending.empty());
}

INSTANTIATE_TEST_SUITE_P(Moments, PauseAt, testing::Combine(testing::ValuesIn(kMoments), testing::ValuesIn(kWays)),
                         [](const auto& info) {
                             // Gives names such as BeforeFirstJump_Button.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

struct LeaveCase {
    const char* name;
    Kind tool;
    const char* button;
};
const LeaveCase kLeaves[] = {
    {"SprintRestart", Kind::Green, "assets/pause_restart.png"},
    {"BoltedRestart", Kind::Yellow, "assets/pause_restart.png"},
    {"FreezeRestart", Kind::Blue, "assets/pause_restart.png"},
    {"WhaleRestart", Kind::Purple, "assets/pause_restart.png"},
    {"SprintMenu", Kind::Green, "assets/pause_menu.png"},
    {"BoltedMenu", Kind::Yellow, "assets/pause_menu.png"},
    {"FreezeMenu", Kind::Blue, "assets/pause_menu.png"},
    {"WhaleMenu", Kind::Purple, "assets/pause_menu.png"},
};

class LeaveDuringTool : public GameRun, public testing::WithParamInterface<LeaveCase> {
protected:
    void SetUp() override { enterRun(); }
};

TEST_P(LeaveDuringTool, TakesTheToolWithTheRun) {
    const LeaveCase& c = GetParam();
    ASSERT_TRUE(touch(make(c.tool, W() / 2 + 20, H() / 2 - 60)));
    // Well inside the length of any tool, so the run is left while the tool is still working.
    h.wait(300);
    h.must("tap-image assets/game_pause.png");
    h.must("tap-image " + std::string(c.button));
    h.wait(500);
    const bool toMenu = std::string(c.button) == "assets/pause_menu.png";
    // The menu cases start a new run here, so that the checks below apply to both ways of leaving.
    if (toMenu) {
        EXPECT_EQ(h.state()["screen"], "mainView");
        EXPECT_FALSE(eng::audio().isPlaying(1));
        h.must("tap-image assets/main_play.png");
    }
    const auto s = h.state();
    EXPECT_EQ(s["screen"], "gameView");
    EXPECT_TRUE(s["overlay"].is_null());
    EXPECT_EQ(s["paused"], false);
    EXPECT_TRUE(s["tool"].is_null());
    EXPECT_EQ(s["score"], "0");
    for (const char* file :
         {"assets/combo.png", "assets/game_guide_boom.png", "assets/game_guide_hand.png",
          "assets/specialEffects_green.png", "assets/specialEffects_yellow.png", "assets/pause_resume.png"})
        EXPECT_TRUE(h.findAllImages(file).empty()) << file;
    EXPECT_FALSE(run().boltedLayer);
    EXPECT_EQ(run().autoJumps, 0);
    // Nearly four times the 5200 ms of a whole countdown, so one left behind by the old tool would
    // have ended the new run.
    h.wait(20000);
    EXPECT_FALSE(run().over);  // a fresh run, whole ring until its first landing
}

INSTANTIATE_TEST_SUITE_P(Tools, LeaveDuringTool, testing::ValuesIn(kLeaves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
