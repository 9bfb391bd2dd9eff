#include <gtest/gtest.h>

#include "kernel/display_setup.h"

namespace {

struct DisplayCase {
    const char* model;
    int pixelH;
    float width, height;
    eng::ScaleMode scale;
    std::vector<std::pair<std::string, float>> variants;
};

class DisplayTable : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTable, ChoosesContentScalingAndVariantsByModel) {
    const DisplayCase& c = GetParam();
    eng::PlatformInfo info;
    info.model = c.model;
    info.pixelH = c.pixelH;
    eng::ContentConfig cfg = display_setup::configFor(info);
    EXPECT_EQ(cfg.width, c.width) << c.model;
    EXPECT_EQ(cfg.height, c.height) << c.model;
    EXPECT_EQ(cfg.scale, c.scale) << c.model;
    std::vector<std::pair<std::string, float>> got;
    for (const auto& v : cfg.variants) got.emplace_back(v.suffix, v.minPixelsPerUnit);
    EXPECT_EQ(got, c.variants) << c.model;
}

using enum eng::ScaleMode;
INSTANTIATE_TEST_SUITE_P(
    Models, DisplayTable,
    testing::Values(DisplayCase{"iPad", 1024, 384, 512, Letterbox, {{"@2x", 2.0f}}},
                    DisplayCase{"iPad Simulator", 2048, 384, 512, Letterbox, {{"@2x", 2.0f}}},
                    DisplayCase{"iPhone", 1136, 320, 568, Letterbox, {}},
                    DisplayCase{"iPod touch", 1136, 320, 568, Letterbox, {}},
                    DisplayCase{"iPhone Simulator", 960, 320, 480, Letterbox, {{"@0.5x", 0.5f}}},
                    DisplayCase{"iPhone", 480, 320, 480, Letterbox, {{"@0.5x", 0.5f}}},
                    // Names are compared whole: these are "any other model".
                    DisplayCase{"iPad Air", 2048, 320, 480, Stretch, {{"@0.5x", 0.5f}, {"@2x", 2.0f}}},
                    DisplayCase{"Nexus 7", 1280, 320, 480, Stretch, {{"@0.5x", 0.5f}, {"@2x", 2.0f}}}));

}  // namespace

#include "engine/backend/headless/harness.h"
#include "engine/engine.h"

namespace {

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
