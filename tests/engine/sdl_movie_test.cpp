/*
 * Checks the movie player on a software renderer whose surface can be read back, using the intro
 * movie from the build directory and damaged copies of it. A failed open gives a null pointer and
 * an error text; otherwise update() moves the picture to a given playback time and returns false
 * once the movie is over or broken, and draw() paints the current picture. The tests pass the time
 * in themselves, so nothing waits for a real clock.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/backend/sdl/movie.h"
#include "tests/engine/sdl_test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kIntro = fs::path(ZZ_BINARY_DIR) / "music" / "movies.mov";
constexpr uint32_t kIntroMs = 6000;  // 72 frames at 12 a second

// A file that cannot be opened gives an empty string, so callers check the size before they cut or
// patch the bytes.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A software renderer drawing into a surface the test can read.
class SdlMovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::useDummyDrivers();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The surface is 80 pixels wider than the movie, so that the drawing test has bars to look
        // at.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 480, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(renderer) << SDL_GetError();
    }
    // TearDown runs even when SetUp stopped early, hence the null checks. The renderer goes before
    // the surface it draws into.
    void TearDown() override {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Color pixel(int x, int y) const {
        // RGBA32 means the bytes lie in the order red, green, blue, alpha on any machine. Rows are
        // stepped by pitch, as they may be padded.
        const auto* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }
    std::unique_ptr<eng::sdl::Movie> open(const fs::path& file) {
        error.clear();
        return eng::sdl::Movie::open(file.string(), renderer, error);
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string error;
};

TEST_F(SdlMovieTest, TheIntroOpensAtItsSizeAndLength) {
    auto movie = open(kIntro);
    ASSERT_TRUE(movie) << error;
    EXPECT_EQ(movie->width(), 320);
    EXPECT_EQ(movie->height(), 480);
    EXPECT_EQ(movie->lengthMs(), kIntroMs);
    EXPECT_EQ(movie->pictureMs(), 0);
    EXPECT_EQ(movie->soundMs(), 0u);  // no mixer is open: the picture plays alone
}

// Frame n is due at n * 1000 / 12 ms, reported rounded. Frame 1 is due at 83.3, so time 83 still
// shows frame 0 and time 84 shows 83. Time 2990 falls in frame 35, due at 2916.7 and reported as
// 2917.
TEST_F(SdlMovieTest, PicturesKeepTheMoviesFrameRate) {
    auto movie = open(kIntro);
    ASSERT_TRUE(movie) << error;
    struct Step {
        uint64_t at;
        int64_t picture;
    };
    // Late updates skip to the latest picture that is due.
    for (Step s : {Step{10, 0}, Step{83, 0}, Step{84, 83}, Step{1000, 1000}, Step{2990, 2917}, Step{5999, 5917}}) {
        EXPECT_TRUE(movie->update(s.at)) << s.at;
        EXPECT_EQ(movie->pictureMs(), s.picture) << s.at;
    }
    EXPECT_FALSE(movie->update(kIntroMs));  // over
    // update() also returns false on a failure; the empty error text is what marks a normal end.
    EXPECT_TRUE(movie->error().empty()) << movie->error();
}

TEST_F(SdlMovieTest, ThePictureFillsTheHeightWithBlackBesideIt) {
    auto movie = open(kIntro);
    ASSERT_TRUE(movie) << error;
    auto look = [&](uint64_t at) {
        movie->update(at);
        movie->draw(renderer);
        // Presenting flushes the queued drawing into the surface, so it must come before the pixel
        // is read.
        SDL_RenderPresent(renderer);
        return pixel(200, 260);
    };
    const SDL_Color start = look(0), later = look(4500);
    // 320 x 480 in a 400 x 480 output: 40-pixel bars left and right.
    EXPECT_TRUE(sdltest::near(pixel(20, 240), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(sdltest::near(pixel(380, 240), {0, 0, 0, 255}, 0));
    // The picture covers x 40 to 359, so x 60 is inside it, seen here at 4500 ms, the last time
    // drawn.
    EXPECT_FALSE(sdltest::near(pixel(60, 240), {0, 0, 0, 255}, 4));
    EXPECT_FALSE(sdltest::near(start, later, 4));  // the picture moves on
}

TEST_F(SdlMovieTest, ItsSoundDecodesForAnOpenMixer) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    {
        // The inner block ends the movie, and with it its sound, before the mixer closes.
        auto movie = open(kIntro);
        ASSERT_TRUE(movie) << error;
        EXPECT_TRUE(movie->soundError().empty()) << movie->soundError();
        EXPECT_NEAR(double(movie->soundMs()), double(kIntroMs), 30);
        // The length is that of the longer track, so a sound that outlasts the pictures is not cut
        // off.
        EXPECT_EQ(movie->lengthMs(), std::max(kIntroMs, movie->soundMs()));
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(SdlMovieTest, AFileThatWillNotPlaySaysWhy) {
    sdltest::TempDir dir;
    const std::string intro = bytesOf(kIntro);
    ASSERT_GT(intro.size(), 100000u);
    std::string noIndex = intro;  // its movie box renamed to one nobody knows
    // The search runs from the end because frame data could hold the same four letters by chance.
    // The new name is just as long, so sizes and offsets in the file still fit.
    noIndex.replace(noIndex.rfind("moov"), 4, "zzzz");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty.mov", ""},
        {"text.mov", "not a movie at all"},
        {"cut.mov", intro.substr(0, intro.size() / 2)},  // its index is at the end
        {"noindex.mov", noIndex},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the file is opened.
        std::ofstream(dir.path / c.name, std::ios::binary) << c.bytes;
        EXPECT_FALSE(open(dir.path / c.name)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    EXPECT_FALSE(open(dir.path / "none.mov"));
    EXPECT_FALSE(error.empty());
}

TEST_F(SdlMovieTest, APictureThatStopsDecodingEndsThePlayback) {
    sdltest::TempDir dir;
    std::string bytes = bytesOf(kIntro);
    // Frame data after the first frames turned to noise: the opening still plays.
    const size_t from = bytes.size() / 3;
    // The noise follows from the byte's position, so every run damages the file alike. It stops
    // after 200000 bytes because the index at the end must stay whole, or the movie would not open
    // at all.
    for (size_t i = from; i < from + 200000 && i < bytes.size(); ++i) bytes[i] = char(i * 131 % 251);
    std::ofstream(dir.path / "damaged.mov", std::ios::binary) << bytes;
    auto movie = open(dir.path / "damaged.mov");
    ASSERT_TRUE(movie) << error;
    uint64_t at = 0;
    while (at < kIntroMs && movie->update(at)) at += 100;
    // Stopping short of the full length with an error set is what tells broken frame data from a
    // normal end.
    EXPECT_LT(at, kIntroMs);
    EXPECT_FALSE(movie->error().empty());
}

}  // namespace
