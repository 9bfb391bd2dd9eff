/*
 * Checks how a device's model and pixel height become a content size, a scale mode and a list of
 * variants, and where that content lands in a window. The first table calls configFor alone and
 * compares the plain result, so it needs no harness. The window tests build a harness, apply a
 * preset through configure and then question the shared eng::display(), so configure has to come
 * before those reads.
 */
#include <gtest/gtest.h>

#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "kernel/display_setup.h"
#include "tests/test_names.h"

namespace {

struct DisplayCase {
    const char* model;
    int pixelH;
    float width, height;
    eng::ScaleMode scale;
    // Suffix and least pixels per unit, in the order the configuration must list them; empty means
    // no variant is expected.
    std::vector<std::pair<std::string, float>> variants;
};

class DisplayTable : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTable, ChoosesContentScalingAndVariantsByModel) {
    const DisplayCase& c = GetParam();
    eng::PlatformInfo info;
    info.model = c.model;
    info.pixelH = c.pixelH;
    eng::ContentConfig cfg = display_setup::configFor(info);
    EXPECT_EQ(cfg.width, c.width);
    EXPECT_EQ(cfg.height, c.height);
    EXPECT_EQ(cfg.scale, c.scale);
    std::vector<std::pair<std::string, float>> got;
    // Copied into pairs so that the whole lists compare by value: a missing, extra or reordered
    // variant fails as well as a wrong number.
    for (const auto& v : cfg.variants) got.emplace_back(v.suffix, v.minPixelsPerUnit);
    EXPECT_EQ(got, c.variants);
}

using enum eng::ScaleMode;
// The iPhone rows show that height matters too: 1136 gives 320 x 568 units and no variants, while
// 480 gives 320 x 480 and one variant.
INSTANTIATE_TEST_SUITE_P(
    Models, DisplayTable,
    testing::Values(DisplayCase{"iPad", 1024, 384, 512, Letterbox, {{"@2x", 2.0f}}},
                    DisplayCase{"iPad Simulator", 2048, 384, 512, Letterbox, {{"@2x", 2.0f}}},
                    DisplayCase{"iPhone", 1136, 320, 568, Letterbox, {}},
                    DisplayCase{"iPod touch", 1136, 320, 568, Letterbox, {}},
                    DisplayCase{"iPhone Simulator", 960, 320, 480, Letterbox, {{"@0.5x", 0.5f}}},
                    DisplayCase{"iPhone", 480, 320, 480, Letterbox, {{"@0.5x", 0.5f}}},
                    DisplayCase{"Desktop", 960, 320, 480, Letterbox, {{"@0.5x", 0.5f}, {"@1.5x", 1.5f}, {"@2x", 2.0f}}},
                    // Names are compared whole: these are "any other model".
                    DisplayCase{"iPad Air", 2048, 320, 480, Stretch, {{"@0.5x", 0.5f}, {"@2x", 2.0f}}},
                    DisplayCase{"desktop", 960, 320, 480, Stretch, {{"@0.5x", 0.5f}, {"@2x", 2.0f}}},
                    DisplayCase{"Nexus 7", 1280, 320, 480, Stretch, {{"@0.5x", 0.5f}, {"@2x", 2.0f}}}),
    [](const testing::TestParamInfo<DisplayCase>& p) {
        // The height is part of the name because iPhone appears twice and GoogleTest refuses
        // duplicate names.
        return testnames::testName(p.param.model) + "_" + std::to_string(p.param.pixelH);
    });

// Where the content area lands in a window: the device's screen is
// letterboxed in the window, and the model's scaling applies inside it.
struct WindowCase {
    const char* device;
    int windowW, windowH;
    float scaleX, scaleY, offsetX, offsetY;
};

class WindowTable : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowTable, ContentLandsInTheDevicesScreenInsideTheWindow) {
    const WindowCase& c = GetParam();
    eng::headless::Harness h;
    display_setup::configure(*eng::platformPreset(c.device));
    eng::Viewport vp = eng::display().viewport(c.windowW, c.windowH);
    EXPECT_NEAR(vp.scaleX, c.scaleX, 1e-3);
    EXPECT_NEAR(vp.scaleY, c.scaleY, 1e-3);
    EXPECT_NEAR(vp.offsetX, c.offsetX, 1e-2);
    EXPECT_NEAR(vp.offsetY, c.offsetY, 1e-2);
    // A press on the bars is no touch; the content's corner still is.
    float cx = 0, cy = 0;
    // Half the offset is the middle of the left bar. Without a bar that point would be pixel 0,
    // which belongs to the content.
    if (c.offsetX >= 1) {
        EXPECT_FALSE(eng::display().pixelToContent(vp, c.offsetX / 2, float(c.windowH) / 2, cx, cy));
    }
    if (c.offsetY >= 1) {
        EXPECT_FALSE(eng::display().pixelToContent(vp, float(c.windowW) / 2, c.offsetY / 2, cx, cy));
    }
    EXPECT_TRUE(eng::display().pixelToContent(vp, c.offsetX + 1, c.offsetY + 1, cx, cy));
}

// Desktop at 1920 x 1080 shows 320 x 480 units, so the scale is min(6, 2.25) = 2.25, the content
// is 720 pixels wide and (1920 - 720) / 2 = 600 are left on each side. Android at that size first
// fits its 1080 x 1920 screen at 0.5625, giving 607.5 x 1080, then scales each axis by itself:
// 607.5 / 320 and 1080 / 480.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowTable,
    testing::Values(
        // The desktop keeps the content's shape in any window: round stays round.
        WindowCase{"desktop", 1920, 1080, 2.25f, 2.25f, 600, 0}, WindowCase{"desktop", 640, 960, 2, 2, 0, 0},
        WindowCase{"desktop", 1000, 500, 500.0f / 480, 500.0f / 480, (1000 - 320 * 500.0f / 480) / 2, 0},
        WindowCase{"desktop", 400, 1000, 1.25f, 1.25f, 0, 200},
        // A phone that stretches does so inside its own 1080 x 1920 screen.
        WindowCase{"android", 1080, 1920, 1080.0f / 320, 4, 0, 0},
        WindowCase{"android", 1920, 1080, 607.5f / 320, 2.25f, (1920 - 607.5f) / 2, 0},
        WindowCase{"iphone", 1920, 1080, 2.25f, 2.25f, 600, 0}, WindowCase{"iphone-tall", 640, 1136, 2, 2, 0, 0},
        WindowCase{"ipad", 1024, 1024, 2, 2, 128, 0}),
    [](const testing::TestParamInfo<WindowCase>& p) {
        return testnames::testName(p.param.device) + "_" + std::to_string(p.param.windowW) + "x" +
               std::to_string(p.param.windowH);
    });

TEST(DisplaySetup, PutsTheModelsSetUpInForce) {
    eng::headless::Harness h;
    eng::PlatformInfo tall = *eng::platformPreset("iphone-tall");
    display_setup::configure(tall);
    EXPECT_EQ(eng::display().contentWidth(), 320);
    EXPECT_EQ(eng::display().contentHeight(), 568);
    EXPECT_EQ(eng::display().pixelHeight(), 1136);
    EXPECT_EQ(eng::display().config().scale, eng::ScaleMode::Letterbox);
}

}  // namespace
