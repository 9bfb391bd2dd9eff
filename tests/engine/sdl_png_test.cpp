#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>

#include "engine/backend/sdl/png_reader.h"
#include "engine/backend/sdl/scene_renderer.h"
#include "engine/backend/sdl/screenshot.h"
#include "engine/engine.h"
#include "engine/system/paths.h"
#include "tests/engine/sdl_test_support.h"

namespace {
using eng::sdl::PixelRows;
using eng::sdl::PngInfo;
using eng::sdl::readPng;
using eng::sdl::readPngInfo;

struct Spec {
    int type = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    int filter = PNG_FILTER_NONE;
    bool interlaced = false;
    bool colourKey = false;
    const uint8_t* fill = nullptr;  // one colour everywhere instead of varied samples
};

uint8_t sample(int x, int y, int c) { return static_cast<uint8_t>(x * 37 + y * 91 + c * 53 + (x * y) % 7); }

void appendTo(png_structp p, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
    out->insert(out->end(), data, data + n);
}

// A w x h picture of varied samples, written by libpng itself.
std::vector<uint8_t> pngBytes(int w, int h, const Spec& s) {
    std::vector<uint8_t> out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return {};
    }
    png_set_write_fn(p, &out, appendTo, nullptr);
    png_set_IHDR(p, info, w, h, s.depth, s.type, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(p, PNG_FILTER_TYPE_BASE, s.filter);
    std::vector<png_color> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = {sample(i, 0, 0), sample(i, 0, 1), sample(i, 0, 2)};
    if (s.type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(p, info, palette.data(), 256);
    png_color_16 key{};
    key.red = key.green = key.blue = key.gray = 3;
    png_byte alphas[1] = {0};
    if (s.colourKey) png_set_tRNS(p, info, alphas, s.type == PNG_COLOR_TYPE_PALETTE ? 1 : 0, &key);
    png_write_info(p, info);
    int channels = png_get_channels(p, info);
    int bytes = s.depth / 8;
    std::vector<uint8_t> row(static_cast<size_t>(w * channels * bytes));
    int passes = png_set_interlace_handling(p);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c)
                    for (int b = 0; b < bytes; ++b)
                        row[static_cast<size_t>(((x * channels) + c) * bytes + b)] = s.fill ? s.fill[c] : sample(x, y, c + b);
            png_write_row(p, row.data());
        }
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return out;
}

// What SDL_image makes of the same bytes, as 32-bit ARGB words (alpha 255 when it has none).
std::vector<uint32_t> viaSdlImage(const std::vector<uint8_t>& bytes, int& w, int& h) {
    SDL_Surface* raw = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!raw) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    w = s->w;
    h = s->h;
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        px.insert(px.end(), row, row + w);
    }
    SDL_FreeSurface(s);
    return px;
}

std::vector<uint32_t> words(const PixelRows& rows) {
    std::vector<uint32_t> px(static_cast<size_t>(rows.w()) * static_cast<size_t>(rows.h()));
    for (int y = 0; y < rows.h(); ++y)
        std::memcpy(&px[static_cast<size_t>(y * rows.w())], rows.data() + static_cast<size_t>(y) * rows.pitch(),
                    static_cast<size_t>(rows.pitch()));
    return px;
}

TEST(PngReader, PlainPicturesComeOutAsSdlImageReadsThem) {
    for (int type : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA})
        for (int filter : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH, PNG_ALL_FILTERS}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " filter " << filter);
            auto bytes = pngBytes(37, 11, {type, 8, filter});
            PngInfo info;
            ASSERT_TRUE(readPngInfo(bytes.data(), bytes.size(), info));
            EXPECT_EQ(info.w, 37);
            EXPECT_EQ(info.h, 11);
            EXPECT_TRUE(info.plain);
            EXPECT_EQ(info.alpha, type == PNG_COLOR_TYPE_RGB_ALPHA);
            PixelRows rows;
            ASSERT_TRUE(readPng(bytes.data(), bytes.size(), rows));
            int w = 0, h = 0;
            EXPECT_EQ(words(rows), viaSdlImage(bytes, w, h));
        }
}

TEST(PngReader, OtherKindsAreLeftToSdlImage) {
    struct Case {
        const char* name;
        Spec spec;
        bool alpha;
    };
    const Case cases[] = {
        {"palette", {PNG_COLOR_TYPE_PALETTE, 8}, true},
        {"grey", {PNG_COLOR_TYPE_GRAY, 8}, false},
        {"grey and alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, true},
        {"16 bits", {PNG_COLOR_TYPE_RGB, 16}, false},
        {"interlaced", {PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_NONE, true}, false},
        {"colour key", {PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_NONE, false, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = pngBytes(9, 6, c.spec);
        PngInfo info;
        ASSERT_TRUE(readPngInfo(bytes.data(), bytes.size(), info));
        EXPECT_EQ(info.w, 9);
        EXPECT_FALSE(info.plain);
        EXPECT_EQ(info.alpha, c.alpha);
        PixelRows rows;
        EXPECT_FALSE(readPng(bytes.data(), bytes.size(), rows));
        EXPECT_TRUE(rows.empty());
    }
}

TEST(PngReader, DamagedBytesAreRefusedNotRead) {
    auto good = pngBytes(23, 17, {PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_ALL_FILTERS});
    PixelRows rows;
    // Every cut short of the end marker, and a flipped byte anywhere past the header.
    for (size_t n = 0; n + 12 < good.size(); n += 7) {
        EXPECT_FALSE(readPng(good.data(), n, rows)) << "cut at " << n;
        EXPECT_TRUE(rows.empty());
    }
    for (size_t at = 33; at < good.size(); at += 5) {
        auto bad = good;
        bad[at] ^= 0x5a;
        readPng(bad.data(), bad.size(), rows);  // a CRC catches most; none may crash
    }
    PngInfo info;
    const uint8_t junk[64] = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(readPngInfo(junk, sizeof junk, info));
    auto huge = good;
    huge[16] = 0x7f;  // width far past any texture
    EXPECT_FALSE(readPngInfo(huge.data(), huge.size(), info));
}

class PngDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::useDummyDrivers();
        eng::resetEngine();
        eng::setResourceDir(dir.path);
        eng::display().configure({100, 100, eng::ScaleMode::Letterbox, {}}, 100, 100);
    }
    void TearDown() override { eng::resetEngine(); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir.path / "assets" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    sdltest::Picture take() {
        std::string shot = (dir.path / "shot.png").string();
        EXPECT_TRUE(eng::sdl::renderScreenshot(shot));
        return sdltest::Picture(shot);
    }
    sdltest::TempDir dir;
};

// A picture without alpha is copied as it is at full alpha and blended when faded.
TEST_F(PngDrawTest, OpaquePictureCopiesAtFullAlphaAndBlendsWhenFaded) {
    const uint8_t amber[3] = {200, 120, 30};
    write("amber.png", pngBytes(8, 8, {PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_NONE, false, false, amber}));
    auto& under = eng::scene().newRect(nullptr, 50, 50, 100, 100);
    under.fill = {1, 0, 0, 1};
    auto& full = eng::scene().newImageRect(nullptr, "assets/amber.png", 30, 30);
    full.x = 25;
    full.y = 50;
    auto& faded = eng::scene().newImageRect(nullptr, "assets/amber.png", 30, 30);
    faded.x = 75;
    faded.y = 50;
    faded.alpha = 0.5f;
    sdltest::Picture p = take();
    EXPECT_TRUE(sdltest::near(p.at(25, 50), {200, 120, 30, 255}, 0));
    EXPECT_TRUE(sdltest::near(p.at(75, 50), {227, 60, 15, 255}, 3));  // half over the red
    EXPECT_TRUE(sdltest::near(p.at(50, 10), {255, 0, 0, 255}, 0));
}

TEST_F(PngDrawTest, DamagedFileDrawsThePlaceholder) {
    auto bytes = pngBytes(16, 16, {PNG_COLOR_TYPE_RGB, 8});
    bytes.resize(bytes.size() / 2);
    write("cut.png", bytes);
    auto& img = eng::scene().newImageRect(nullptr, "assets/cut.png", 40, 40);
    img.x = 50;
    img.y = 50;
    sdltest::Picture p = take();
    int magenta = 0;
    for (int y = 32; y < 68; ++y)
        for (int x = 32; x < 68; ++x) magenta += sdltest::near(p.at(x, y), {255, 0, 255, 255});
    EXPECT_GT(magenta, 300);
}

}  // namespace

namespace {

// Pictures hidden in the first frame are decoded in the background and drawn
// as soon as they show, whether the background has finished or not.
TEST_F(PngDrawTest, HiddenPicturesComeFromTheBackgroundWhenShown) {
    const uint8_t red[3] = {220, 20, 20}, blue[4] = {20, 40, 230, 255};
    write("red.png", pngBytes(8, 8, {PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_NONE, false, false, red}));
    write("blue.png", pngBytes(8, 8, {PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_FILTER_NONE, false, false, blue}));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    auto pixel = [&](int x, int y) {
        const auto* p = static_cast<const uint8_t*>(target->pixels) + y * target->pitch + x * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    };
    for (bool waitFirst : {false, true}) {
        SCOPED_TRACE(waitFirst ? "the background is done first" : "wanted at once");
        eng::resetEngine();
        eng::display().configure({100, 100, eng::ScaleMode::Letterbox, {}}, 100, 100);
        auto& shown = eng::scene().newImageRect(nullptr, "assets/red.png", 20, 20);
        shown.x = shown.y = 20;
        auto& hidden = eng::scene().newImageRect(nullptr, "assets/blue.png", 20, 20);
        hidden.x = hidden.y = 70;
        hidden.isVisible = false;
        auto& faded = eng::scene().newImageRect(nullptr, "assets/blue.png", 20, 20);
        faded.x = 20;
        faded.y = 70;
        faded.alpha = 0;
        {
            eng::sdl::SceneRenderer scene(r);
            scene.drawFrame({});
            SDL_RenderFlush(r);
            EXPECT_TRUE(sdltest::near(pixel(20, 20), {220, 20, 20, 255}, 0));
            EXPECT_TRUE(sdltest::near(pixel(70, 70), {0, 0, 0, 255}, 0));
            if (waitFirst) SDL_Delay(100);
            hidden.isVisible = true;
            faded.alpha = 1;
            scene.drawFrame({});
            SDL_RenderFlush(r);
            EXPECT_TRUE(sdltest::near(pixel(70, 70), {20, 40, 230, 255}, 0));
            EXPECT_TRUE(sdltest::near(pixel(20, 70), {20, 40, 230, 255}, 0));
            hidden.isVisible = false;
            auto& late = eng::scene().newImageRect(nullptr, "assets/red.png", 20, 20);  // decoded already
            late.x = late.y = 70;
            late.isVisible = false;
        }  // the background stops with the renderer, finished or not
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

}  // namespace
