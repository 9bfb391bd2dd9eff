/*
 * Feeds synthetic SDL events to the backend and checks what the engine makes of them: touches,
 * keys, wheel turns, text, alert answers, movie endings and system events. The fixture lays one
 * pad over the whole content area that logs touches as short strings, and a lifecycle listener
 * that logs system events. Tests queue events with the small helpers, and the engine sees them
 * when pump() lets the backend drain the queue. Content x is window x minus 160 and y is the same
 * in both, which gives the expected coordinates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/alert_box.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/native/text_field.h"
#include "engine/system/log.h"
#include "tests/engine/sdl_test_support.h"

namespace {

// A 640 x 480 window on SDL's dummy driver showing a 320 x 480 letterboxed
// content area: one pixel per unit, 160-pixel bars left and right.
class SdlInputTest : public ::testing::Test {
protected:
    // The order counts: dummy drivers are chosen before SDL starts video, the engine is reset
    // before its display is configured, and the backend is installed only once it reports ok. A
    // failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        sdltest::useDummyDrivers();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        eng::resetEngine();
        eng::display().configure({320, 480, eng::ScaleMode::Letterbox, {}}, 320, 480);
        backend = std::make_unique<eng::sdl::SdlBackend>(eng::sdl::BackendOptions{640, 480, true});
        ASSERT_TRUE(backend->ok());
        eng::setBackend(backend.get());
        // Opening a window can queue events of its own; they are dropped so that the first pump
        // sees only what the test pushed.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Rectangles are placed by their centre, so 160, 240 with a size of 320 x 480 covers the
        // content area exactly.
        auto& pad = eng::scene().newRect(nullptr, 160, 240, 320, 480);
        pad.setTouchListener([this](eng::TouchEvent& e) {
            // The focus ties this finger to the pad, so that its later phases still arrive here
            // when the pointer has left the content area.
            if (e.phase == eng::TouchPhase::Began) eng::input().setFocus(e.id, e.target);
            touches.push_back(std::string(eng::touchPhaseName(e.phase)) + " " + std::to_string(int(e.x)) + "," +
                              std::to_string(int(e.y)));
            return true;
        });
        eng::lifecycle().add([this](eng::SystemEvent e) { system.push_back(eng::systemEventName(e)); });
    }
    // The engine gets a bare pointer to the backend, so it must let go before the backend is
    // destroyed; the backend in turn goes while SDL's video is still up.
    void TearDown() override {
        eng::setBackend(nullptr);
        backend.reset();
        eng::resetEngine();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    // Motion events report the left button as held whatever came before, so a test that expects no
    // touch from them shows that the backend goes by the press it saw, not by this state.
    void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.which = which;
        }
        // SDL copies the event into its queue, so the local may go out of scope.
        SDL_PushEvent(&e);
    }
    void window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    // Only keycode and modifiers are filled in. Scancode, state and repeat stay 0, so down and up
    // differ by the event type alone.
    void key(Uint32 type, SDL_Keycode k, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void pump() { backend->pumpEvents(); }

    std::unique_ptr<eng::sdl::SdlBackend> backend;
    std::vector<std::string> touches, system;
};

TEST_F(SdlInputTest, LeftButtonIsTheFingerInContentUnits) {
    mouse(SDL_MOUSEBUTTONDOWN, 320, 240);
    mouse(SDL_MOUSEMOTION, 330, 250);
    mouse(SDL_MOUSEBUTTONUP, 340, 260);
    mouse(SDL_MOUSEMOTION, 350, 270);  // no button held: nothing
    pump();
    EXPECT_EQ(touches, (std::vector<std::string>{"began 160,240", "moved 170,250", "ended 180,260"}));
}

// With 320 pixels of content between the bars, x 50 lies in the left bar (0 to 159) and x 600 in
// the right one (480 to 639). The motion to the middle is dropped too, because its press began
// outside.
TEST_F(SdlInputTest, PressOnTheBarsIsIgnoredWithItsMotionAndRelease) {
    mouse(SDL_MOUSEBUTTONDOWN, 50, 240);
    mouse(SDL_MOUSEMOTION, 320, 240);
    mouse(SDL_MOUSEBUTTONUP, 320, 240);
    mouse(SDL_MOUSEBUTTONDOWN, 600, 10);
    mouse(SDL_MOUSEBUTTONUP, 600, 10);
    pump();
    EXPECT_TRUE(touches.empty());
    // A drag that starts inside and leaves over a bar still ends (the pad holds the finger).
    mouse(SDL_MOUSEBUTTONDOWN, 200, 100);
    // Window x 100 becomes content x 100 - 160 = -60: positions outside the content are passed on,
    // not clamped.
    mouse(SDL_MOUSEBUTTONUP, 100, 100);
    pump();
    EXPECT_EQ(touches, (std::vector<std::string>{"began 40,100", "ended -60,100"}));
}

TEST_F(SdlInputTest, EscapeIsTheBackKeyDownAndUp) {
    std::vector<std::string> keys;
    // The listener holds a reference to a local. No events are pumped after the test body returns,
    // so it is not used once the local is gone.
    eng::input().addKeyListener([&](const eng::KeyEvent& k) {
        keys.push_back(k.keyName + (k.down ? " down" : " up"));
        return true;
    });
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_ESCAPE);
    pump();
    EXPECT_EQ(keys, (std::vector<std::string>{"back down", "back up"}));
}

// Five window events make two system events: minimizing and losing focus count as one suspend, the
// restore and both focus gains as one resume. The backend therefore has to remember whether it is
// suspended.
TEST_F(SdlInputTest, WindowStateGivesSuspendResumeOnceAndCloseEnds) {
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    EXPECT_EQ(system, (std::vector<std::string>{"applicationSuspend", "applicationResume"}));
    EXPECT_FALSE(backend->closeRequested());
    // The memory warning is queued before the close and is still the last entry afterwards, so
    // closing raises the flag without adding a system event.
    SDL_Event e{};
    e.type = SDL_APP_LOWMEMORY;
    SDL_PushEvent(&e);
    window(SDL_WINDOWEVENT_CLOSE);
    pump();
    EXPECT_EQ(system.back(), "memoryWarning");
    EXPECT_TRUE(backend->closeRequested());
}

// Answers count from 1 while the layout's buttons count from 0: "Yes" is buttons[1] and answers 2.
// The initial -1 means no answer yet. A frame is stepped after each pump, so the test holds
// whether the callback runs in the pump or in the frame.
TEST_F(SdlInputTest, AlertTakesTheClicksAndAnswersItsButton) {
    int answer = -1;
    eng::showAlert("Sure?", "Really go?", {"No", "Yes"}, [&](int i) { answer = i; });
    mouse(SDL_MOUSEBUTTONDOWN, 320, 20);  // outside the box: nothing
    mouse(SDL_MOUSEBUTTONUP, 320, 20);
    pump();
    eng::stepFrame(1);
    EXPECT_EQ(answer, -1);
    EXPECT_TRUE(touches.empty());
    auto l = eng::sdl::layoutAlert(eng::openAlerts().back(), 320, 480, eng::display().pixelsPerUnit());
    ASSERT_EQ(l.buttons.size(), 2u);
    // The layout is in content units, so the left bar's 160 pixels are added back to x to get a
    // window position.
    int bx = static_cast<int>(l.buttons[1].centerX()) + 160, by = static_cast<int>(l.buttons[1].centerY());
    mouse(SDL_MOUSEBUTTONDOWN, bx, by);  // pressed, then slid off: no answer
    mouse(SDL_MOUSEMOTION, bx, 5);
    mouse(SDL_MOUSEBUTTONUP, bx, 5);
    pump();
    eng::stepFrame(2);
    EXPECT_EQ(answer, -1);
    mouse(SDL_MOUSEBUTTONDOWN, bx, by);
    mouse(SDL_MOUSEBUTTONUP, bx, by);
    pump();
    eng::stepFrame(3);
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(touches.empty());
    EXPECT_TRUE(eng::openAlerts().empty());
}

TEST_F(SdlInputTest, TextFieldTakesTypedUtf8BackspaceAndReturn) {
    // Centred at 160, 100 with 200 x 30 units, the field spans window x 220 to 420 and y 85 to
    // 115, so the click at 320, 100 hits its middle.
    auto& f = eng::newTextField(nullptr, 160, 100, 200, 30);
    std::vector<std::string> seen;
    f.listener = [&](const eng::TextFieldEvent& e) {
        if (e.phase == eng::TextFieldPhase::Submitted) seen.push_back("submitted " + e.text);
    };
    mouse(SDL_MOUSEBUTTONDOWN, 320, 100);  // a click on the field focuses it
    mouse(SDL_MOUSEBUTTONUP, 320, 100);
    pump();
    ASSERT_TRUE(f.hasFocus());
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    SDL_strlcpy(t.text.text, "Zo\xc3\xab", sizeof t.text.text);  // "Zoë"
    SDL_PushEvent(&t);
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    pump();
    EXPECT_EQ(f.text, "Zo");  // the whole two-byte letter went
    key(SDL_KEYDOWN, SDLK_RETURN);
    pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"submitted Zo"}));
}

TEST_F(SdlInputTest, TextFieldPastesOneLineAndWaitsForAnInputMethodsText) {
    auto& f = eng::newTextField(nullptr, 160, 100, 200, 30);
    std::vector<std::string> submitted;
    f.listener = [&](const eng::TextFieldEvent& e) {
        if (e.phase == eng::TextFieldPhase::Submitted) submitted.push_back(e.text);
    };
    f.focus();
    pump();
    // The clipboard text exercises the clean-up: CR LF becomes one space, the tab becomes another,
    // the control byte vanishes and the final line break leaves nothing.
    ASSERT_EQ(SDL_SetClipboardText("two\r\nlines\tand\x01 more\n"), 0) << SDL_GetError();
    // Ctrl+V and Shift+Insert both paste, each at the end of the text, so the cleaned line appears
    // twice with nothing between.
    key(SDL_KEYDOWN, SDLK_v, KMOD_LCTRL);
    key(SDL_KEYDOWN, SDLK_INSERT, KMOD_LSHIFT);
    pump();
    EXPECT_EQ(f.text, "two lines and moretwo lines and more");

    f.edit("ab");
    // A non-empty editing event means that a composition is under way. Until it is committed,
    // Backspace and Return belong to the input method, so the field keeps "ab" and submits
    // nothing.
    SDL_Event compose{};
    compose.type = SDL_TEXTEDITING;
    SDL_strlcpy(compose.edit.text, "\xE3\x81\x8B", sizeof compose.edit.text);  // a kana being composed
    SDL_PushEvent(&compose);
    key(SDL_KEYDOWN, SDLK_BACKSPACE);  // the input method's own keys
    key(SDL_KEYDOWN, SDLK_RETURN);
    pump();
    EXPECT_EQ(f.text, "ab");
    EXPECT_TRUE(submitted.empty());
    // The committed text arrives as ordinary text input and ends the composition; the Return after
    // it reaches the field again and submits.
    SDL_Event commit{};
    commit.type = SDL_TEXTINPUT;
    SDL_strlcpy(commit.text.text, "\xE6\x98\xA5", sizeof commit.text.text);
    SDL_PushEvent(&commit);
    key(SDL_KEYDOWN, SDLK_RETURN);
    pump();
    EXPECT_EQ(submitted, (std::vector<std::string>{"ab\xE6\x98\xA5"}));

    // An open alert is modal: neither typing nor return reach the field beneath.
    eng::showAlert("Attention!", "", {"OK"});
    SDL_PushEvent(&commit);
    key(SDL_KEYDOWN, SDLK_RETURN);
    pump();
    EXPECT_EQ(f.text, "ab\xE6\x98\xA5");
    EXPECT_EQ(submitted.size(), 1u);
}

TEST_F(SdlInputTest, AMovieEndsOnAClickOrEscapeWithoutTouchingTheGame) {
    std::vector<std::string> keys;
    eng::input().addKeyListener([&](const eng::KeyEvent& k) {
        keys.push_back(k.keyName);
        return true;
    });
    for (Uint32 how : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_KEYDOWN)}) {
        int ended = 0;
        backend->playVideo(std::string(ZZ_BINARY_DIR) + "/music/movies.mov", false, [&] { ++ended; });
        // A movie that cannot play ends in the next pump, so a count of 0 after this one shows
        // that playback has really begun.
        pump();
        EXPECT_EQ(ended, 0);
        if (how == SDL_MOUSEBUTTONDOWN) {
            mouse(SDL_MOUSEBUTTONDOWN, 320, 240);
            mouse(SDL_MOUSEBUTTONUP, 320, 240);
        } else {
            key(SDL_KEYDOWN, SDLK_ESCAPE);
            key(SDL_KEYUP, SDLK_ESCAPE);
        }
        pump();
        // Both the press and the release, or key down and up, arrive in that one pump. The movie
        // must end once, and the second event of the pair must not slip through to the game.
        EXPECT_EQ(ended, 1);
    }
    EXPECT_TRUE(touches.empty());
    EXPECT_TRUE(keys.empty());
}

TEST_F(SdlInputTest, TheWheelTurnsTowardsTheBottomAsPositive) {
    std::vector<std::string> turns;
    eng::input().addWheelListener([&](const eng::WheelEvent& w) {
        turns.push_back(std::to_string(int(w.x)) + "," + std::to_string(int(w.y)) + " " + std::to_string(w.dx) + " " +
                        std::to_string(w.dy));
        return true;
    });
    auto wheel = [&](int x, int y, float dx, float dy, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseX = dx;
        e.wheel.preciseY = dy;
        e.wheel.direction = direction;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        SDL_PushEvent(&e);
        pump();
    };
    wheel(320, 240, 0, -1);  // a notch towards the player
    wheel(200, 100, 0.5f, 0, SDL_MOUSEWHEEL_FLIPPED);
    wheel(20, 240, 0, 1);  // over the bars
    eng::showAlert("t", "m", {"OK"});
    wheel(320, 240, 0, 1);  // under an alert
    // SDL counts a turn away from the player as positive y, so -1 comes out as 1. The flipped 0.5
    // comes out as -0.5, and its other axis must be a plain zero, as a negative zero would print
    // with a minus sign.
    EXPECT_EQ(turns, (std::vector<std::string>{"160,240 0.000000 1.000000", "40,100 -0.500000 0.000000"}));
}

TEST_F(SdlInputTest, AMovieThatWillNotPlayEndsAtOnceWithALogLine) {
    int ended = 0;
    // Recording is a global switch, so it is turned off again at the end; old lines are taken out
    // first so that only this playback's line is counted.
    eng::setLogRecording(true);
    eng::takeLogLines();
    backend->playVideo((std::filesystem::temp_directory_path() / "no_such_movie.mov").string(), false,
                       [&] { ++ended; });
    EXPECT_EQ(ended, 0);  // not inside the call that asked for it
    pump();
    EXPECT_EQ(ended, 1);
    auto lines = eng::takeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 is a starts-with test. The line names the file without its directory,
    // and the reason after the colon is left open.
    EXPECT_EQ(lines[0].rfind("video: cannot play no_such_movie.mov: ", 0), 0u) << lines[0];
    eng::setLogRecording(false);
}

}  // namespace
