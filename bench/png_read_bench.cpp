// The desktop's PNG reader against SDL_image on the game's own pictures:
// one decode of each per round, in a shuffled order, median of the per-round
// ratios next to an A/A arm for the noise floor.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/backend/sdl/png_reader.h"
#include "engine/system/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes its own copy to sort, so the caller's samples keep their round order. With an even count
// it returns the upper of the two middle values: 300 samples give sorted index 150. No samples
// give 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A file that cannot be opened gives an empty vector, which main counts as a picture to skip.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const char* files[] = {"assets/main_bg.png", "assets/game_bg.png", "assets/main_play.png", "assets/squid.png"};
    // IMG_Init returns the set of formats it has ready, so the PNG bit is tested rather than the
    // whole value.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "png_read_bench: %s\n", IMG_GetError());
        return 1;
    }
    std::printf("png_read_bench: our reader / SDL_image, one decode of each per round, %d rounds\n", rounds);
    for (const char* file : files) {
        std::vector<uint8_t> bytes = readAll(eng::resourcePath(file).string());
        eng::sdl::PngInfo info;
        if (bytes.empty() || !eng::sdl::readPngInfo(bytes.data(), bytes.size(), info) || !info.plain) {
            std::printf("  %-24s not a plain PNG here; skipped\n", file);
            continue;
        }
        // Both arms decode the same bytes from memory, so disk time stays out. Each result is
        // freed before the clock is read again, so the figure covers the decode and its cleanup.
        auto timeOne = [&](int arm) {
            auto t0 = Clock::now();
            if (arm == 0) {
                eng::sdl::PixelRows rows;
                if (!eng::sdl::readPng(bytes.data(), bytes.size(), rows)) std::abort();
            } else {
                SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
                if (!s) std::abort();
                SDL_FreeSurface(s);
            }
            return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        };
        std::mt19937 rng(12345);
        std::array<int, 3> order{0, 1, 2};  // arm 2 is SDL_image again: the A/A arm
        for (int i = 0; i < 10; ++i)
            for (int arm : order) timeOne(arm);
        std::vector<double> ratio, floor, oursMs;
        for (int i = 0; i < rounds; ++i) {
            std::shuffle(order.begin(), order.end(), rng);
            // Times are stored by arm, not by position in the shuffled order. With t = {2, 4, 5}
            // the round gives ratio 0.5 and floor 1.25.
            double t[3] = {};
            for (int arm : order) t[arm] = timeOne(arm);
            ratio.push_back(t[0] / t[1]);
            floor.push_back(t[2] / t[1]);
            oursMs.push_back(t[0]);
        }
        std::printf("  %-24s %4dx%-4d  ours / SDL_image %.3f   (A/A %.3f)   ours %.3f ms\n", file, info.w, info.h,
                    median(ratio), median(floor), median(oursMs));
    }
    IMG_Quit();
    return 0;
}
