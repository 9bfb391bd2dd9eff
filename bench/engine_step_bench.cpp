// Engine step (timers, tweens, tick listeners, sprite animation) with no
// backend, for a typical field and a heavy one: median and 99th percentile
// per frame, and heap allocations per steady-state frame.
//
// The two fields run in alternating blocks so that drift of the machine's
// speed touches both alike. Run: ./build/bench/engine_step_bench

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "engine/engine.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"

// ---- Counting hook on the global allocator.
namespace {
// Counting is switched on just around the code under test, so the bench's own vectors and printing
// stay out of the totals.
bool g_counting = false;
uint64_t g_allocations = 0;

void* counted(std::size_t n) {
    if (g_counting) ++g_allocations;
    // operator new must give a non-null pointer even for zero bytes, while malloc(0) may return
    // null. Asking for 1 byte lets null mean out of memory alone.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* countedAligned(std::size_t n, std::align_val_t a) {
    if (g_counting) ++g_allocations;
    std::size_t align = static_cast<std::size_t>(a);
    // aligned_alloc wants a multiple of the alignment, so n is rounded up: 40 bytes at 32 become
    // (40 + 31) / 32 * 32 = 64.
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
}  // namespace

// These replace the operators for the whole program, so what the engine allocates through new is
// counted too. They belong together: memory from malloc or aligned_alloc must go back through
// free, whichever form of delete is chosen.
void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

struct Field {
    const char* name;
    int sprites, tweens, timers, tickListeners;
};

struct Results {
    std::vector<double> frameNs;
    uint64_t allocations = 0;
    uint64_t frames = 0;
};

uint64_t g_frame = 0;
// Simulated milliseconds at 60 Hz, taken from the frame number rather than summed, so rounding
// does not pile up: frames 1, 2, 3 give 16, 33, 50.
uint64_t clockAt(uint64_t frame) { return frame * 1000 / 60; }

// A tween that starts its successor when it ends, as the game's bobbing nodes do.
void bob(eng::Handle target, int i) {
    // Everything follows from i, so runs are repeatable. For i = 9: x is 333 % 320 = 13, y 477,
    // alpha 0.5, time 400 + 2 * 150 = 700 ms, easing OutExpo.
    eng::TweenSpec params;
    params.x = float((i * 37) % 320);
    params.y = float((i * 53) % 480);
    params.alpha = (i % 2) ? 0.5f : 1.0f;
    params.timeMs = 400 + uint32_t(i % 7) * 150;
    params.easing = (i % 3) ? eng::Easing::Linear : eng::Easing::OutExpo;
    params.onComplete = [target, i] { bob(target, i + 1); };
    eng::tweens().to(target, std::move(params));
}

void build(const Field& f, const std::filesystem::path& resources) {
    eng::resetEngine();
    eng::setResourceDir(resources);
    g_frame = 0;
    // The 8 frames must match the sheet main() writes; they are numbered from 1.
    auto sheet = eng::newImageSheet("assets/sheet.png", 64, 64, 8);
    std::vector<eng::FrameRef> frames;
    for (int k = 1; k <= 8; ++k) frames.push_back({sheet, k});
    auto& field = eng::scene().newGroup();
    std::vector<eng::Handle> sprites;
    for (int i = 0; i < f.sprites; ++i) {
        auto& s =
            eng::scene().newSprite(&field, frames, {{"spin", {}, 300 + 40 * (i % 5), 0}, {"pop", {1, 2, 3}, 200, 1}});
        s.x = float((i * 13) % 320);
        s.y = float((i * 29) % 480);
        s.play();
        sprites.push_back(s.handle());
    }
    // Both fields have more sprites than tweens, so each chain gets a sprite of its own. A field
    // without sprites would make this a modulo by zero.
    for (int i = 0; i < f.tweens; ++i) bob(sprites[size_t(i) % sprites.size()], i);
    for (int i = 0; i < f.timers; ++i) {
        // The callbacks keep handles, not pointers, and look the object up on each call, so one
        // that no longer resolves is skipped.
        eng::Handle target = sprites[size_t(i * 7) % sprites.size()];
        eng::timers().start(
            50 + uint32_t(i) * 30, 0,
            [target](const eng::TimerEvent& e) {
                if (auto* s = eng::scene().resolveAs<eng::Sprite>(target)) s->rotation = float(e.count % 360);
            },
            field.handle());
    }
    eng::Handle fieldHandle = field.handle();
    for (int i = 0; i < f.tickListeners; ++i)
        eng::ticks().add([fieldHandle, i](const eng::FrameEvent& e) {
            if (auto* g = eng::scene().resolve(fieldHandle)) g->y = float((e.frame + uint64_t(i)) % 100) * 0.01f;
        });
}

void runBlock(int frames, Results& r, bool measure) {
    for (int k = 0; k < frames; ++k) {
        // build() zeroes g_frame and warm-up and measuring share it, so simulated time runs on
        // without a jump: frames 1 to 600, then 601 to 2600.
        uint64_t t = clockAt(++g_frame);
        auto start = std::chrono::steady_clock::now();
        if (measure) g_counting = true;
        eng::stepFrame(t);
        // Off before the sample is stored, or the growth of frameNs would count as the engine's.
        g_counting = false;
        auto end = std::chrono::steady_clock::now();
        if (!measure) continue;
        r.frameNs.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()));
        ++r.frames;
    }
    // Moves the block's count into its field's result and zeroes it, since the next block belongs
    // to the other field.
    if (measure) r.allocations += g_allocations, g_allocations = 0;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    // Rounds to the nearest rank: with 12000 samples, 0.5 gives index 6000 and 0.99 gives 11879.
    // The vector must not be empty, as size() - 1 would wrap. Sorting works on a copy, so the
    // caller's samples keep their order.
    size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main() {
    eng::setLogToStderr(false);
    std::filesystem::path resources = std::filesystem::temp_directory_path() / "zz-engine-step-bench";
    std::filesystem::create_directories(resources / "assets");
    {
        // The header is all the engine reads of a PNG.
        std::ofstream png(resources / "assets" / "sheet.png", std::ios::binary);
        const unsigned char head[29] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,   0, 0, 13, 'I', 'H', 'D',
                                        'R',  0,   0,   1,   0,    0,    0,    0,    128, 8, 6, 0,  0,   0};
        png.write(reinterpret_cast<const char*>(head), sizeof head);  // 256 x 128: 4 x 2 frames of 64
    }
    const Field fields[] = {{"typical", 150, 60, 30, 4}, {"heavy", 600, 300, 30, 4}};
    Results results[2];
    std::vector<double> spare;
    // 600 warm-up frames are 10 s of simulated time and the longest tween takes 1300 ms, so the
    // chains have restarted several times before measuring begins.
    const int blocks = 6, warmup = 600, measured = 2000;
    g_allocations = 0;
    for (int b = 0; b < blocks; ++b) {
        for (int f = 0; f < 2; ++f) {
            build(fields[f], resources);
            runBlock(warmup, results[f], false);
            runBlock(measured, results[f], true);
        }
    }
    // The hook is live: building a field allocates plenty.
    g_allocations = 0;
    g_counting = true;
    build(fields[1], resources);
    g_counting = false;
    // A zero here would mean the hook is not in force, and then 0.0000 in the allocs column would
    // prove nothing.
    const uint64_t buildAllocations = g_allocations;
    eng::resetEngine();
    std::filesystem::remove_all(resources);

    std::printf("engine step, no backend (%d blocks of %d frames per field after %d warm-up frames)\n", blocks,
                measured, warmup);
    std::printf("%-8s %8s %8s %8s %8s %12s\n", "field", "sprites", "tweens", "median", "p99", "allocs/frame");
    for (int f = 0; f < 2; ++f) {
        const Results& r = results[f];
        // Samples are in nanoseconds, hence the division by 1000. A single allocation in a field's
        // 12000 measured frames still shows, as 0.0001.
        std::printf("%-8s %8d %8d %6.2fus %6.2fus %12.4f\n", fields[f].name, fields[f].sprites, fields[f].tweens,
                    percentile(r.frameNs, 0.5) / 1000, percentile(r.frameNs, 0.99) / 1000,
                    double(r.allocations) / double(r.frames));
    }
    std::printf("(the allocation hook counted %llu allocations while building the heavy field)\n",
                static_cast<unsigned long long>(buildAllocations));
    std::printf("goal: typical <= 10us, heavy <= 50us, 0 allocations per frame\n");
    return 0;
}
