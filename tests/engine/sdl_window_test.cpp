#include <gtest/gtest.h>

#include <sched.h>

#include "engine/backend/sdl/cpus.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "tests/engine/sdl_test_support.h"

namespace {

// The dummy driver's one display is 1024 x 768.
TEST(DesktopWindow, OpensWhereItWasOrInTheDevicesShapeCentred) {
    sdltest::useDummyDrivers();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    using Place = eng::sdl::DesktopSettings::Place;
    struct Case {
        const char* what;
        int pixelW, pixelH;
        std::optional<Place> remembered;
        Place want;
    };
    const Case cases[] = {
        {"a phone, 90% of the height", 640, 960, std::nullopt, {281, 38, 461, 691}},
        {"remembered on the display", 640, 960, Place{10, 20, 300, 450}, {10, 20, 300, 450}},
        {"remembered off every display", 640, 960, Place{5000, 20, 300, 450}, {281, 38, 461, 691}},
        {"wider than the display: 95% of its width", 2048, 1024, std::nullopt, {25, 141, 973, 486}},
    };
    for (const Case& c : cases) {
        eng::sdl::DesktopWindow w = eng::sdl::desktopWindow(c.pixelW, c.pixelH, true, c.remembered);
        EXPECT_TRUE(w.fullscreen) << c.what;
        EXPECT_EQ(w.place.x, c.want.x) << c.what;
        EXPECT_EQ(w.place.y, c.want.y) << c.what;
        EXPECT_EQ(w.place.width, c.want.width) << c.what;
        EXPECT_EQ(w.place.height, c.want.height) << c.what;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(UsableCpus, AreTheOnesTheProcessMayRunOn) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(eng::sdl::usableCpus(), CPU_COUNT(&all));
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(eng::sdl::usableCpus(), 1);
    sched_setaffinity(0, sizeof all, &all);
}

}  // namespace
