#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/sdl_backend.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "tests/engine/sdl_test_support.h"

namespace {

// A 640 x 480 window on SDL's dummy driver showing a 320 x 480 letterboxed
// content area: one pixel per unit, 160-pixel bars left and right. Every
// touch that reaches the content is written down with its id.
class SdlTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::useDummyDrivers();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        eng::resetEngine();
        eng::display().configure({320, 480, eng::ScaleMode::Letterbox, {}}, 320, 480);
        backend = std::make_unique<eng::sdl::SdlBackend>(eng::sdl::BackendOptions{640, 480, true});
        ASSERT_TRUE(backend->ok());
        eng::setBackend(backend.get());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        auto& pad = eng::scene().newRect(nullptr, 160, 240, 320, 480);
        pad.setTouchListener([this](eng::TouchEvent& e) {
            if (e.phase == eng::TouchPhase::Began) eng::input().setFocus(e.id, e.target);
            touches.push_back(std::to_string(e.id) + " " + eng::touchPhaseName(e.phase) + " " +
                              std::to_string(int(e.x)) + "," + std::to_string(int(e.y)));
            return true;
        });
    }
    void TearDown() override {
        eng::setBackend(nullptr);
        backend.reset();
        eng::resetEngine();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    // A finger at window pixel (x, y).
    void finger(Uint32 type, SDL_FingerID id, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = float(x) / 640;
        e.tfinger.y = float(y) / 480;
        SDL_PushEvent(&e);
    }
    void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        SDL_PushEvent(&e);
    }
    void pump() { backend->pumpEvents(); }

    std::unique_ptr<eng::sdl::SdlBackend> backend;
    std::vector<std::string> touches;
};

TEST_F(SdlTouchTest, EachFingerIsATouchOfItsOwn) {
    finger(SDL_FINGERDOWN, 100, 200, 100);
    finger(SDL_FINGERDOWN, 101, 300, 200);
    finger(SDL_FINGERMOTION, 101, 310, 220);
    finger(SDL_FINGERUP, 100, 210, 110);
    finger(SDL_FINGERDOWN, 102, 400, 300);  // the first is up: the next takes a free id
    finger(SDL_FINGERUP, 101, 320, 230);
    finger(SDL_FINGERUP, 102, 400, 300);
    pump();
    EXPECT_EQ(touches,
              (std::vector<std::string>{"1 began 40,100", "2 began 140,200", "2 moved 150,220", "1 ended 50,110",
                                        "1 began 240,300", "2 ended 160,230", "1 ended 240,300"}));
}

TEST_F(SdlTouchTest, MouseEventsMadeFromFingersAndFingersOnTheBarsAreDropped) {
    finger(SDL_FINGERDOWN, 1, 200, 100);
    mouse(SDL_MOUSEBUTTONDOWN, 200, 100, SDL_TOUCH_MOUSEID);  // the same touch, as the system's mouse
    mouse(SDL_MOUSEBUTTONDOWN, 300, 100);                     // a mouse while a finger leads: not a second touch 1
    mouse(SDL_MOUSEBUTTONUP, 300, 100);
    finger(SDL_FINGERDOWN, 2, 50, 100);  // on the bar
    finger(SDL_FINGERUP, 2, 50, 100);
    finger(SDL_FINGERUP, 1, 200, 100);
    mouse(SDL_MOUSEBUTTONUP, 200, 100, SDL_TOUCH_MOUSEID);
    mouse(SDL_MOUSEBUTTONDOWN, 250, 50);  // the mouse alone is the finger again
    mouse(SDL_MOUSEBUTTONUP, 250, 50);
    pump();
    EXPECT_EQ(touches,
              (std::vector<std::string>{"1 began 40,100", "1 ended 40,100", "1 began 90,50", "1 ended 90,50"}));
}

TEST_F(SdlTouchTest, AnAlertOrASuspendCancelsTheFurtherFingers) {
    finger(SDL_FINGERDOWN, 1, 200, 100);
    finger(SDL_FINGERDOWN, 2, 300, 200);
    pump();
    eng::showAlert("Title", "Message", {"OK"});
    finger(SDL_FINGERMOTION, 2, 310, 200);
    finger(SDL_FINGERDOWN, 3, 320, 200);  // refused while the alert is open
    finger(SDL_FINGERUP, 3, 320, 200);
    pump();
    EXPECT_EQ(touches, (std::vector<std::string>{"1 began 40,100", "2 began 140,200", "2 cancelled 140,200"}));
    eng::cancelAlert(eng::openAlerts().back().id);
    touches.clear();
    finger(SDL_FINGERDOWN, 4, 300, 300);
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    finger(SDL_FINGERUP, 4, 300, 300);
    pump();
    EXPECT_EQ(touches, (std::vector<std::string>{"2 began 140,300", "2 cancelled 140,300", "1 cancelled 40,100"}));
}

}  // namespace
