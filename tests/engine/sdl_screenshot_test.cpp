/*
 * Draws small scenes through the SDL backend and checks single pixels of the result against
 * expected colours. A test configures the display, adds objects to the engine's global scene, then
 * either saves a screenshot and reads the PNG back or draws one frame into a surface in memory.
 * The display is configured before images and sheets are created, because a sheet's file is
 * already resolved when it is returned. Probes sit a few pixels inside or outside an expected
 * edge, so rounding at the border does not decide a test.
 */
#include <gtest/gtest.h>

#include "engine/backend/sdl/scene_renderer.h"
#include "engine/backend/sdl/screenshot.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/paths.h"
#include "tests/engine/sdl_test_support.h"

namespace {
using sdltest::near;
using sdltest::Picture;

constexpr SDL_Color kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255},
    kCyan{0, 255, 255, 255}, kBlack{0, 0, 0, 255}, kMagenta{255, 0, 255, 255};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::useDummyDrivers();
        eng::resetEngine();
        // Tests that reset the engine again inside a loop do not repeat this call, so they rely on
        // the resource folder outliving a reset.
        eng::setResourceDir(dir.path);
        shot = (dir.path / "shot.png").string();
    }
    // Runs before the fixture's members are destroyed, so the engine is reset while the folder
    // still exists.
    void TearDown() override { eng::resetEngine(); }
    void configure(float cw, float ch, eng::ScaleMode mode, int pw, int ph, std::vector<eng::ImageVariant> v = {}) {
        eng::display().configure({cw, ch, mode, std::move(v)}, pw, ph);
    }
    Picture take() {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns a Picture.
        EXPECT_TRUE(eng::sdl::renderScreenshot(shot));
        return Picture(shot);
    }
    sdltest::TempDir dir;
    std::string shot;
};

TEST_F(ScreenshotTest, RectLandsWhereTheContentSaysAtTheDisplaysPixelSize) {
    struct Case {
        int pw, ph;
    };
    for (Case c : {Case{320, 480}, Case{640, 960}}) {
        // The scene is global, so without this the rect of the previous round would carry over
        // into the next.
        eng::resetEngine();
        configure(320, 480, eng::ScaleMode::Letterbox, c.pw, c.ph);
        // Positions are centres: this rect spans x 80 to 120 and y 190 to 210, which is what the
        // probes below are measured from.
        auto& r = eng::scene().newRect(nullptr, 100, 200, 40, 20);
        r.fill = {1, 0, 0, 1};
        Picture p = take();
        ASSERT_EQ(p.w, c.pw);
        ASSERT_EQ(p.h, c.ph);
        // Both sizes keep the content's 2:3 shape, so there are no bars and one factor serves both
        // axes: at 640 wide it is 2, and content (83, 193) is read at pixel (166, 386).
        float s = static_cast<float>(c.pw) / 320;
        auto at = [&](float x, float y) { return p.at(static_cast<int>(x * s), static_cast<int>(y * s)); };
        EXPECT_TRUE(near(at(100, 200), kRed));
        EXPECT_TRUE(near(at(83, 193), kRed));     // inside the corner
        EXPECT_TRUE(near(at(78, 200), kBlack));   // just left of it
        EXPECT_TRUE(near(at(100, 213), kBlack));  // just below
    }
}

TEST_F(ScreenshotTest, ImageGroupTransformAndAnchor) {
    configure(320, 480, eng::ScaleMode::Letterbox, 320, 480);
    sdltest::writePng(dir.path / "assets/g.png", 10, 10, kGreen);
    auto& g = eng::scene().newGroup(nullptr);
    g.x = 100;
    g.y = 100;
    auto& img = eng::scene().newImageRect(&g, "assets/g.png", 20, 20);
    img.anchorX = 0;
    img.anchorY = 0;
    img.x = 10;
    img.xScale = 2;  // top-left at (110, 100), 40 x 20
    Picture p = take();
    // With the anchor at the left edge, doubling the width grows the image to the right only, to x
    // 150. A centred anchor would give 90 to 130 and fail the probes at 147 and 107.
    EXPECT_TRUE(near(p.at(112, 102), kGreen));
    EXPECT_TRUE(near(p.at(147, 117), kGreen));
    EXPECT_TRUE(near(p.at(107, 110), kBlack));
    EXPECT_TRUE(near(p.at(153, 110), kBlack));
    EXPECT_TRUE(near(p.at(130, 123), kBlack));
}

TEST_F(ScreenshotTest, SheetFrameIsCutFromTheRealPixelsOfAVariant) {
    // Two 10 x 10 frames side by side; the @2x file holds other colours at twice the pixels.
    sdltest::writePng(dir.path / "assets/s.png", 20, 10, kRed, {{10, 0, 10, 10, kBlue}});
    sdltest::writePng(dir.path / "assets/s@2x.png", 40, 20, kYellow, {{20, 0, 20, 20, kCyan}});
    configure(320, 480, eng::ScaleMode::Letterbox, 640, 960, {{"@2x", 2}});
    // Frames are given in the plain file's pixels. In the 40-wide variant they must be doubled, so
    // frame 2 at {10, 0, 10, 10} is cut from {20, 0, 20, 20}; unscaled it would come out yellow.
    auto sheet = eng::newImageSheet("assets/s.png", {{0, 0, 10, 10}, {10, 0, 10, 10}}, 20, 10);
    ASSERT_EQ(sheet->resolvedFile, "assets/s@2x.png");
    // Frame numbers start at 1, so 2 is the right-hand frame.
    auto& second = eng::scene().newImageFromSheet(nullptr, sheet, 2, 20, 20);
    second.x = 50;
    second.y = 50;
    auto& first = eng::scene().newImageFromSheet(nullptr, sheet, 1, 20, 20);
    first.x = 150;
    first.y = 50;
    Picture p = take();
    // (50, 50) content is (100, 100) in pixels; frame 2 covers 40 x 40 pixels there.
    EXPECT_TRUE(near(p.at(100, 100), kCyan));
    EXPECT_TRUE(near(p.at(83, 83), kCyan));
    EXPECT_TRUE(near(p.at(300, 100), kYellow));
}

TEST_F(ScreenshotTest, MissingImageDrawsACheckerOfItsSize) {
    configure(320, 480, eng::ScaleMode::Letterbox, 320, 480);
    auto& img = eng::scene().newImageRect(nullptr, "assets/not_there.png", 48, 48);
    img.x = 100;
    img.y = 100;
    EXPECT_TRUE(img.missing);
    Picture p = take();
    int magenta = 0, black = 0;
    // Stays 2 pixels inside the image's 76 to 124 square, giving 44 x 44 = 1936 samples. An even
    // checker has about 968 of each colour, so the limit of 400 leaves room for uneven cells.
    for (int y = 78; y < 122; ++y)
        for (int x = 78; x < 122; ++x) {
            magenta += near(p.at(x, y), kMagenta);
            black += near(p.at(x, y), kBlack);
        }
    EXPECT_GT(magenta, 400);
    EXPECT_GT(black, 400);
    EXPECT_TRUE(near(p.at(60, 100), kBlack));
    EXPECT_FALSE(near(p.at(140, 100), kMagenta));
}

TEST_F(ScreenshotTest, LetterboxBarsStayBlackAndStretchFills) {
    struct Case {
        eng::ScaleMode mode;
        bool barsBlack;
    };
    for (Case c : {Case{eng::ScaleMode::Letterbox, true}, Case{eng::ScaleMode::Stretch, false}}) {
        eng::resetEngine();
        configure(320, 480, c.mode, 480, 480);  // square screen: letterbox leaves 80-pixel bars left and right
        // Reaches far past the content on both sides, from x -240 to 560, so the bars are black
        // only if the overflow is kept out of them.
        auto& r = eng::scene().newRect(nullptr, 160, 240, 800, 800);
        r.fill = {1, 0, 0, 1};
        Picture p = take();
        EXPECT_TRUE(near(p.at(240, 240), kRed));
        EXPECT_EQ(near(p.at(40, 240), kBlack), c.barsBlack);
        EXPECT_EQ(near(p.at(440, 240), kBlack), c.barsBlack);
    }
}

TEST_F(ScreenshotTest, HiddenAndTransparentObjectsAreNotDrawn) {
    configure(320, 480, eng::ScaleMode::Letterbox, 320, 480);
    auto& g = eng::scene().newGroup(nullptr);
    // Visible and opaque itself; only its group hides it.
    auto& a = eng::scene().newRect(&g, 50, 50, 20, 20);
    a.fill = {1, 0, 0, 1};
    g.isVisible = false;
    auto& b = eng::scene().newRect(nullptr, 150, 50, 20, 20);
    b.fill = {1, 0, 0, 1};
    b.alpha = 0;
    auto& half = eng::scene().newGroup(nullptr);
    half.alpha = 0.5f;
    auto& c = eng::scene().newRect(&half, 250, 50, 20, 20);
    c.fill = {1, 1, 1, 1};
    Picture p = take();
    EXPECT_TRUE(near(p.at(50, 50), kBlack));
    EXPECT_TRUE(near(p.at(150, 50), kBlack));
    // White at half alpha over black: 255 x 0.5 is about 128.
    EXPECT_TRUE(near(p.at(250, 50), SDL_Color{128, 128, 128, 255}));
}

TEST_F(ScreenshotTest, OpenAlertIsDrawnOverTheScene) {
    configure(320, 480, eng::ScaleMode::Letterbox, 320, 480);
    auto& r = eng::scene().newRect(nullptr, 160, 240, 320, 480);
    r.fill = {1, 0, 0, 1};
    eng::showAlert("Title", "A message", {"OK"});
    Picture p = take();
    EXPECT_TRUE(near(p.at(35, 235), SDL_Color{246, 246, 248, 255}, 20));  // the box, left of its text
    SDL_Color shaded = p.at(5, 5);                                        // the scene, dimmed
    // The bounds reject both an undimmed scene, with red at 255, and a fully covered one, without
    // fixing the exact shade.
    EXPECT_GT(shaded.r, 100);
    EXPECT_LT(shaded.r, 230);
}

}  // namespace

namespace {

// The colour at the middle of the scene drawn into an output of w x h.
SDL_Color middleOfOutput(int w, int h) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    {
        // The inner block ends the scene renderer's life before the SDL renderer it draws with is
        // destroyed.
        eng::sdl::SceneRenderer scene(r);
        scene.drawFrame({});
        // SDL may queue draw commands, so the surface is complete only after a flush.
        SDL_RenderFlush(r);
    }
    // Rows are pitch bytes apart, which may exceed w * 4. RGBA32 keeps the bytes in R, G, B, A
    // order on any endianness.
    const auto* px = static_cast<const Uint8*>(surface->pixels) + (h / 2) * surface->pitch + (w / 2) * 4;
    SDL_Color c{px[0], px[1], px[2], px[3]};
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    return c;
}

// On an output of another size than the device's screen (a desktop window),
// pictures come from the variant nearest the output's pixels per unit,
// whatever the display chose for the device; on the device's own size, from
// the display's choice.
TEST_F(ScreenshotTest, PicturesComeFromTheVariantNearestTheOutputsScale) {
    const std::vector<eng::ImageVariant> desktop{{"@0.5x", 0.5f}, {"@1.5x", 1.5f}, {"@2x", 2}},
        halfOnly{{"@0.5x", 0.5f}};
    struct Case {
        const char* what;
        int w, h;
        const std::vector<eng::ImageVariant>& variants;
        bool with15;  // an @1.5x file lies beside the others
        SDL_Color want;
    };
    // Nearness goes by ratio, not difference: at 1.44, @2x is off by 2 / 1.44 = 1.39 and the plain
    // file by 1.44, so @2x wins although 1 is closer by subtraction.
    const Case cases[] = {
        {"1.44: @1.5x", 461, 691, desktop, true, kGreen},
        {"2.25: @2x", 720, 1080, desktop, true, kBlue},
        {"1.1: the plain file", 352, 528, desktop, true, kRed},
        {"1.44 without @1.5x: @2x, nearer than 1x", 461, 691, desktop, false, kBlue},
        {"0.6: @0.5x", 192, 288, desktop, true, kYellow},
        {"the device's own size: the display's choice", 640, 960, halfOnly, true, kYellow},
        {"1.44 where the display offers @0.5x alone: the plain file", 461, 691, halfOnly, true, kRed},
    };
    for (const Case& c : cases) {
        eng::resetEngine();
        std::error_code ec;
        // The rounds share one folder, so an @1.5x file from an earlier round must go before the
        // round that expects none.
        std::filesystem::remove(dir.path / "assets/v@1.5x.png", ec);
        sdltest::writePng(dir.path / "assets/v.png", 20, 20, kRed);
        sdltest::writePng(dir.path / "assets/v@0.5x.png", 10, 10, kYellow);
        if (c.with15) sdltest::writePng(dir.path / "assets/v@1.5x.png", 30, 30, kGreen);
        sdltest::writePng(dir.path / "assets/v@2x.png", 40, 40, kBlue);
        // The device stays at 640 x 960 in every round; only the output size passed to
        // middleOfOutput changes.
        configure(320, 480, eng::ScaleMode::Letterbox, 640, 960, c.variants);
        auto& img = eng::scene().newImageRect(nullptr, "assets/v.png", 100, 100);
        img.x = 160;
        img.y = 240;
        EXPECT_TRUE(near(middleOfOutput(c.w, c.h), c.want)) << c.what;
    }
}

}  // namespace
