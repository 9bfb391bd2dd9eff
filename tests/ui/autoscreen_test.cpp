/*
 * Checks how a picture is cut to fit a screen, first as plain arithmetic and then on an image the
 * engine has built. The table test hands a content size and optional extents to cutFor and
 * compares all six numbers of the answer. The image tests start a headless engine, load the module
 * and read frame, display size and sheet size back from the new image, so they also cover the path
 * from the cut to the sheet.
 */
#include <gtest/gtest.h>

#include "tests/test_names.h"
#include "ui/autoscreen.h"

namespace {

using autoscreen::Cut;
using autoscreen::Extent;
using autoscreen::SizeAndFill;

struct CutCase {
    const char* what;
    float contentW, contentH;
    bool given;
    Extent width, height;
    // Offsets, then the cut's size, then the picture's size, all in the picture's units.
    Cut expected;
};

class CutTable : public testing::TestWithParam<CutCase> {};

TEST_P(CutTable, CutsAWholeNumberOfTargetsCentred) {
    const CutCase& c = GetParam();
    Cut got = autoscreen::cutFor(c.contentW, c.contentH, c.given, c.width, c.height);
    // These are exact float comparisons, so even a small rounding difference fails; the streamed
    // text names the row.
    EXPECT_EQ(got.x, c.expected.x) << c.what;
    EXPECT_EQ(got.y, c.expected.y) << c.what;
    EXPECT_EQ(got.width, c.expected.width) << c.what;
    EXPECT_EQ(got.height, c.expected.height) << c.what;
    EXPECT_EQ(got.pictureWidth, c.expected.pictureWidth) << c.what;
    EXPECT_EQ(got.pictureHeight, c.expected.pictureHeight) << c.what;
}

// In each row the offset is half of what the cut leaves over: for the phone (384 - 320) / 2 = 32
// and (568 - 480) / 2 = 44. A fill factor scales the content first, so 320 * 0.75 gives a cut 240
// wide and an offset of (384 - 240) / 2 = 72.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutTable,
    testing::Values(
        CutCase{"phone", 320, 480, true, 384.0f, 568.0f, {32, 44, 320, 480, 384, 568}},
        CutCase{"tall phone", 320, 568, true, 384.0f, 568.0f, {32, 0, 320, 568, 384, 568}},
        CutCase{"tablet", 384, 512, true, 384.0f, 568.0f, {0, 28, 384, 512, 384, 568}},
        CutCase{"picture the size of the screen is uncut", 320, 480, true, 320.0f, 480.0f, {0, 0, 320, 480, 320, 480}},
        CutCase{"no picture arguments: the default art", 320, 480, false, {}, {}, {64, 88, 640, 960, 768, 1136}},
        CutCase{
            "height not a number: default art on both axes", 320, 480, true, 384.0f, {}, {64, 88, 640, 960, 768, 1136}},
        CutCase{"pair: size and fill factor",
                320,
                480,
                true,
                SizeAndFill{384.0f, 0.75f},
                568.0f,
                {72, 44, 240, 480, 384, 568}},
        CutCase{"pair with a fill of 2 covers twice the width",
                320,
                480,
                true,
                SizeAndFill{768.0f, 2.0f},
                SizeAndFill{1136.0f, {}},
                {64, 88, 640, 960, 768, 1136}},
        CutCase{"pair without a size falls back to the default art",
                320,
                480,
                true,
                SizeAndFill{{}, 1.0f},
                568.0f,
                {64, 88, 640, 960, 768, 1136}},
        CutCase{"landscape swaps fills and the default art", 480, 320, false, {}, {}, {88, 64, 960, 640, 1136, 768}}),
    [](const testing::TestParamInfo<CutCase>& p) { return testnames::testName(p.param.what); });

}  // namespace

#include "engine/backend/headless/harness.h"
#include "engine/engine.h"

namespace {

struct Shown {
    float frameX, frameY, frameW, frameH, width, height, sheetW, sheetH;
};

Shown shown(const eng::Image& img) {
    const eng::SheetFrame& f = img.sheet->frames.at(0);
    return {f.x, f.y, f.width, f.height, img.width, img.height, img.sheet->contentWidth, img.sheet->contentHeight};
}

TEST(AutoscreenImage, ShowsTheCutOfTheArtAtTheCutsSize) {
    eng::headless::Harness h;
    as::load();
    // The arguments and the expected cut are those of the phone row, so this relies on the harness
    // having a 320 by 480 content area.
    eng::Image& bg = as::newImage(nullptr, "assets/main_bg.png", 384.0f, 568.0f);
    Shown s = shown(bg);
    EXPECT_EQ(s.frameX, 32);
    EXPECT_EQ(s.frameY, 44);
    EXPECT_EQ(s.frameW, 320);
    EXPECT_EQ(s.frameH, 480);
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.sheetW, 384);  // the picture's size, so its "@2x" file maps onto it
    EXPECT_EQ(s.sheetH, 568);
    EXPECT_EQ(bg.file, "assets/main_bg.png");
}

TEST(AutoscreenImage, OneArgumentAloneIsIgnored) {
    eng::headless::Harness h;
    as::load();
    // With the height left out, the width is dropped too: the result is the default 768 by 1136
    // art, cut to 640 by 960 from (64, 88).
    Shown s = shown(as::newImage(nullptr, "assets/main_bg.png", 384.0f));
    EXPECT_EQ(s.frameX, 64);
    EXPECT_EQ(s.frameY, 88);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 960);
}

}  // namespace
