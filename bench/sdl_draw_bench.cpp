// Drawing one frame of a typical game scene: our SDL backend against a plain
// SDL2 loop that makes the very same draw calls (same textures, rectangles,
// angles, order) on the same software renderer. Paired: each round draws one
// frame of every arm in a fresh random order; the figure is the median of the
// per-round ratios, with the plain loop against itself as the noise floor.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/backend/sdl/scene_renderer.h"
#include "engine/engine.h"
#include "engine/system/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game's field in full swing: background, 150 sprites (some turned and
// faded), rings, shapes, a line and the score texts.
void buildScene() {
    // The 320x480 content is stretched over 640x960 pixels, a factor of 2 on both axes; the output
    // size matches the window that main creates.
    eng::display().configure({320, 480, eng::ScaleMode::Stretch, {{"@0.5x", 0.5f}, {"@2x", 2}}}, 640, 960);
    auto& s = eng::scene();
    auto& field = s.newGroup(nullptr);
    auto& bg = s.newImageRect(&field, "assets/game_bg.png", 320, 480);
    bg.x = 160;
    bg.y = 240;
    const char* art[] = {"assets/dot.png",
                         "assets/point.png",
                         "assets/bubble.png",
                         "assets/life.png",
                         "assets/game_jiqiren_smallIcon_1.png",
                         "assets/round01.png"};
    // The fixed seed gives the same layout on every run of one build, so figures from separate
    // runs compare the same scene.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(10, 310), uy(10, 470), ur(0, 360);
    for (int i = 0; i < 150; ++i) {
        auto& img = s.newImageRect(&field, art[i % 6], 24, 24);
        img.x = ux(rng);
        img.y = uy(rng);
        // The three tests overlap on purpose of variety: 50 sprites are turned, 30 faded and 22
        // enlarged, and sprites 0 and 105 are all three at once.
        if (i % 3 == 0) img.rotation = ur(rng);
        if (i % 5 == 0) img.alpha = 0.6f;
        if (i % 7 == 0) img.xScale = img.yScale = 1.4f;
    }
    auto sheet = eng::newImageSheet("assets/squid.png", 64, 64, 4);
    for (int i = 0; i < 4; ++i) {
        // Sheet frames are asked for as 1 to 4, not 0 to 3, and stand at x 40, 120, 200 and 280.
        auto& f = s.newImageFromSheet(&field, sheet, i + 1, 48, 48);
        f.x = 40 + 80 * static_cast<float>(i);
        f.y = 380;
    }
    for (int i = 0; i < 12; ++i) {
        auto& c = s.newCircle(&field, ux(rng), uy(rng), 14);
        c.fill = {0.3f, 0.8f, 0.9f, 0.5f};
        c.stroke = {1, 1, 1, 1};
        c.strokeWidth = 2;
    }
    for (int i = 0; i < 6; ++i) {
        auto& r = s.newRect(&field, ux(rng), uy(rng), 40, 10);
        r.fill = {1, 0.8f, 0.2f, 1};
    }
    auto& line = s.newLine(&field, {{20, 300}, {100, 260}, {200, 320}, {300, 280}});
    line.strokeWidth = 3;
    auto& hud = s.newGroup(nullptr);
    s.newText(&hud, "12345", 280, 20, eng::Font::Bold, 22);
    s.newText(&hud, "x3 combo", 60, 20, eng::Font::Regular, 14);
    s.newImageRect(&hud, "assets/game_pause.png", 40, 40).x = 20;
}

// Issues the recorded calls in order straight to SDL, with no scene walk in between, which makes
// it the baseline for the backend's own overhead. The calls hold raw texture pointers, so those
// textures must still be alive here.
void replay(SDL_Renderer* r, const std::vector<eng::sdl::DrawCall>& calls) {
    using Op = eng::sdl::DrawCall::Op;
    for (const auto& c : calls) {
        switch (c.op) {
            case Op::Clear:
                SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderClear(r);
                // A renderer starts with blending off for fills and untextured geometry, so
                // without this translucent shapes would be drawn opaque.
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                break;
            case Op::Clip: SDL_RenderSetClipRect(r, &c.clip); break;
            case Op::NoClip: SDL_RenderSetClipRect(r, nullptr); break;
            case Op::Copy:
                // Colour and alpha modulation stay on the texture after a draw, so they are set
                // for each copy; otherwise a sprite faded to 0.6 would also fade the next one that
                // shares its texture.
                SDL_SetTextureColorMod(c.tex, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(c.tex, c.color.a);
                // An upright, unflipped copy takes the simpler SDL call. A null source rectangle
                // means the whole texture.
                if (c.angle == 0 && c.flip == SDL_FLIP_NONE)
                    SDL_RenderCopyF(r, c.tex, c.hasSrc ? &c.src : nullptr, &c.dst);
                else
                    SDL_RenderCopyExF(r, c.tex, c.hasSrc ? &c.src : nullptr, &c.dst, c.angle, &c.center, c.flip);
                break;
            case Op::FillRect:
                SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRectF(r, &c.dst);
                break;
            case Op::Geometry:
                // With a null texture the triangles take their colour from the vertices alone.
                SDL_RenderGeometry(r, nullptr, c.verts.data(), static_cast<int>(c.verts.size()), c.indices.data(),
                                   static_cast<int>(c.indices.size()));
                break;
        }
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a driver already set in the environment, so dummy is only the default.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Text that is not a number reads as 0 and is raised to 10 rounds.
    int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl_draw_bench: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 640, 960, SDL_WINDOW_HIDDEN);
    // A failed window leaves the renderer null too, so the one check below covers both failures.
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) {
        std::fprintf(stderr, "sdl_draw_bench: %s\n", SDL_GetError());
        return 1;
    }
    buildScene();
    std::vector<eng::sdl::DrawCall> calls;
    std::vector<double> ratio, floor, oursMs;
    {
        // The block ends this object's life before SDL_DestroyRenderer runs, while `calls`
        // outlives it for the count at the end.
        eng::sdl::SceneRenderer ours(r);
        eng::sdl::FrameState state;
        for (int i = 0; i < 50; ++i) {  // warm: textures loaded, texts rendered
            ours.drawFrame(state);
            SDL_RenderPresent(r);
        }
        // The frame is recorded after the warm-up, so the list holds a settled frame. Recording is
        // switched off again before any timing, so our arm does not pay for it.
        ours.painter().record(&calls);
        ours.drawFrame(state);
        ours.painter().record(nullptr);
        SDL_RenderPresent(r);

        // Arm 0 is our backend; arms 1 and 2 both replay the list, and their ratio is the noise
        // floor. The present is timed as well because SDL may queue draw calls until then, and the
        // work would otherwise land in the next arm's time.
        auto timeOne = [&](int arm) {
            auto t0 = Clock::now();
            if (arm == 0)
                ours.drawFrame(state);
            else
                replay(r, calls);
            SDL_RenderPresent(r);
            return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        };
        std::mt19937 rng(12345);
        std::array<int, 3> order{0, 1, 2};
        for (int i = 0; i < 100; ++i)
            for (int arm : order) timeOne(arm);
        // Each ratio compares frames drawn within the same round, so slow drift of the machine
        // largely cancels out. Times of 2.04, 2.00 and 2.01 ms give 1.02 for ours and 1.005 for
        // the floor.
        for (int i = 0; i < rounds; ++i) {
            std::shuffle(order.begin(), order.end(), rng);
            double t[3] = {};
            for (int arm : order) t[arm] = timeOne(arm);
            ratio.push_back(t[0] / t[1]);
            floor.push_back(t[2] / t[1]);
            oursMs.push_back(t[0]);
        }
    }
    // The conditional picks which counter to increment. Clears and clip changes count as other
    // calls too, not just shapes. Only `op` is read, so the texture pointers no longer matter.
    size_t copies = 0, shapes = 0;
    for (const auto& c : calls) (c.op == eng::sdl::DrawCall::Op::Copy ? copies : shapes)++;
    std::printf(
        "sdl_draw_bench: one 640x960 frame, %zu textured copies + %zu other calls, software renderer, %d rounds\n",
        copies, shapes, rounds);
    std::printf("  ours / plain SDL2 loop   median ratio %.4f   (goal <= 1.03)\n", median(ratio));
    std::printf("  plain / plain (A/A)      median ratio %.4f   (noise floor)\n", median(floor));
    std::printf("  ours, median frame       %.3f ms\n", median(oursMs));
    eng::resetEngine();
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
