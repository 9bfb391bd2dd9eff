/*
 * Checks which image file is chosen for a screen density, what size the resulting objects get and
 * how a sheet is cut into frames. The tests write small PNGs through the fixture, configure the
 * shared display where density matters, and then query the display or create scene objects. Absent
 * or unreadable files must still yield objects marked as missing.
 */
#include "tests/engine/engine_fixture.h"

namespace {

using eng::scene;
using enginetest::EngineTest;

class ImageTest : public EngineTest {
protected:
    // A 320 x 480 content area on a screen of ppu device pixels per unit.
    void screen(float ppu, eng::ScaleMode mode = eng::ScaleMode::Stretch) {
        // Both axes are multiplied by the same ppu, so the density is the same either way: 3.375
        // gives 1080 x 1620 pixels.
        eng::display().configure({320, 480, mode, {{"@0.5x", 0.5f}, {"@2x", 2}}}, int(320 * ppu), int(480 * ppu));
    }
};

TEST_F(ImageTest, VariantChoiceByPixelsPerUnit) {
    writePng("assets/a.png", 10, 10);
    writePng("assets/a@2x.png", 20, 20);
    writePng("assets/a@0.5x.png", 5, 5);
    writePng("assets/only2x.png", 10, 10);
    writePng("assets/only2x@2x.png", 20, 20);
    // The cases follow one rule: take the largest suffix scale that does not exceed ppu. At 0.4
    // even 0.5 is too large, which leaves the plain file; at 1.0 the 0.5 variant wins over the
    // plain file; at 3.375 it is 2.
    struct Case {
        float ppu;
        const char* file;
        const char* chosen;
    } cases[] = {
        {0.4f, "assets/a.png", "assets/a.png"},
        {0.5f, "assets/a.png", "assets/a@0.5x.png"},
        {1.0f, "assets/a.png", "assets/a@0.5x.png"},
        {2.0f, "assets/a.png", "assets/a@2x.png"},
        {3.375f, "assets/a.png", "assets/a@2x.png"},
        {1.0f, "assets/only2x.png", "assets/only2x.png"},  // no @0.5x beside it: the plain file
        {2.0f, "assets/only2x.png", "assets/only2x@2x.png"},
    };
    for (const Case& c : cases) {
        screen(c.ppu);
        EXPECT_EQ(eng::display().chooseVariant(c.file), c.chosen) << c.ppu << " " << c.file;
    }
}

TEST_F(ImageTest, PixelsPerUnitUsesTheSmallerAxis) {
    // 1080 / 320 is 3.375 and 1920 / 480 is 4, so the width decides.
    eng::display().configure({320, 480, eng::ScaleMode::Stretch, {}}, 1080, 1920);
    EXPECT_FLOAT_EQ(eng::display().pixelsPerUnit(), 1080.0f / 320);
    // The axes allow scales of 2 and 1, and the smaller holds for both. The content is then 320
    // pixels wide on a 640 pixel screen, leaving a bar of 160 on each side.
    eng::display().configure({320, 480, eng::ScaleMode::Letterbox, {}}, 640, 480);
    eng::Viewport vp = eng::display().viewport(640, 480);
    EXPECT_FLOAT_EQ(vp.scaleX, 1);
    EXPECT_FLOAT_EQ(vp.offsetX, 160);
    float cx, cy;
    EXPECT_FALSE(eng::display().pixelToContent(vp, 100, 100, cx, cy));  // on the bar
    EXPECT_TRUE(eng::display().pixelToContent(vp, 480, 480, cx, cy));   // the far corner counts
    // Pixel 480 less the offset of 160, at scale 1, is 320: the right edge itself.
    EXPECT_FLOAT_EQ(cx, 320);
}

TEST_F(ImageTest, SizedImageUsesTheVariantAndNaturalImageItsHeader) {
    screen(2);
    writePng("assets/b.png", 40, 30);
    writePng("assets/b@2x.png", 80, 60);
    auto& sized = scene().newImageRect(nullptr, "assets/b.png", 100, 50);
    EXPECT_EQ(sized.resolvedFile, "assets/b@2x.png");
    // The variant has 80 pixels across, but the stated width stands.
    EXPECT_EQ(sized.width, 100);
    EXPECT_FALSE(sized.missing);
    auto& natural = scene().newImage(nullptr, "assets/b.png");
    // An image without a stated size takes it from the plain file, 40 x 30, even at two pixels per
    // unit, so the variant cannot double it.
    EXPECT_EQ(natural.resolvedFile, "assets/b.png");
    EXPECT_EQ(natural.width, 40);
    EXPECT_EQ(natural.height, 30);
}

TEST_F(ImageTest, MissingImageLogsOnceAndKeepsItsStatedSize) {
    auto& a = scene().newImageRect(nullptr, "assets/nothere.png", 64, 32);
    // A second object with the same file must not add another log line.
    scene().newImageRect(nullptr, "assets/nothere.png", 64, 32);
    EXPECT_TRUE(a.missing);
    EXPECT_EQ(a.contentBounds().width(), 64);
    auto lines = eng::takeLogLines();
    EXPECT_EQ(countLines(lines, "assets/nothere.png"), 1);
    // This file exists but cannot be decoded, which counts as missing too.
    writeFile("assets/broken.png", "not a png");
    EXPECT_TRUE(scene().newImage(nullptr, "assets/broken.png").missing);
}

TEST_F(ImageTest, SheetIsCutInReadingOrderWithFractionalFrames) {
    writePng("assets/dots.png", 217, 200);  // two columns of 108.5
    // 217 / 108.5 gives two columns, so the third frame starts the second row at 0, 100.
    auto sheet = eng::newImageSheet("assets/dots.png", 108.5f, 100, 4);
    ASSERT_EQ(sheet->frames.size(), 4u);
    EXPECT_FALSE(sheet->missing);
    EXPECT_EQ(sheet->contentWidth, 217);
    const float expected[4][2] = {{0, 0}, {108.5f, 0}, {0, 100}, {108.5f, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(sheet->frames[size_t(i)].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(sheet->frames[size_t(i)].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(sheet->frames[size_t(i)].width, 108.5f);
    }
    auto& img = scene().newImageFromSheet(nullptr, sheet, 3, 50, 50);
    EXPECT_EQ(img.sheetFrame, 3);
    EXPECT_EQ(img.file, "assets/dots.png");
}

TEST_F(ImageTest, MissingSheetGivesPlaceholderFramesOfTheStatedSize) {
    // There is no picture to measure, so the frame count and size can come only from these
    // arguments.
    auto sheet = eng::newImageSheet("assets/gone.png", 30, 40, 3);
    EXPECT_TRUE(sheet->missing);
    ASSERT_EQ(sheet->frames.size(), 3u);
    EXPECT_EQ(sheet->frames[2].width, 30);
    EXPECT_EQ(countLines(eng::takeLogLines(), "assets/gone.png"), 1);
}

}  // namespace
