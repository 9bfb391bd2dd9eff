// The climb, headless, with the player bot: how much virtual time a wall
// minute buys, and what one game step costs at a low height and in the
// densest band (bombs and the virus live there), with the heap allocations of
// steady frames: no jump, no touch, nothing made or removed.
//
//   build/bench/game_step_bench [--minutes M] [--frames N] [--seed S] [--trace-allocs K]
//
// --trace-allocs K prints the call stacks of the first K allocations in steady frames.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#include <unistd.h>
#define ZZ_CAN_TRACE 1
#endif

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "engine/system/log.h"
#include "game/runState.h"

namespace {

// Counts every operator new while `counting` is set (this thread only runs the game).
std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};
std::atomic<int> tracesLeft{0};

// The stacks of this frame's first allocations, printed once the frame proves steady.
constexpr int kStackDepth = 16, kStacksPerFrame = 8;
void* stacks[kStacksPerFrame][kStackDepth];
int stackDepths[kStacksPerFrame];
int stacksTaken = 0;

void takeStack() {
#ifdef ZZ_CAN_TRACE
    if (stacksTaken >= kStacksPerFrame) return;
    stackDepths[stacksTaken] = backtrace(stacks[stacksTaken], kStackDepth);
    ++stacksTaken;
#endif
}

void printStacks() {
#ifdef ZZ_CAN_TRACE
    for (int i = 0; i < stacksTaken && tracesLeft > 0; ++i, --tracesLeft) {
        backtrace_symbols_fd(stacks[i], stackDepths[i], 2);
        const char line[] = "--\n";
        (void)!write(2, line, sizeof line - 1);
    }
#endif
}

void* allocate(std::size_t n) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
        if (tracesLeft.load(std::memory_order_relaxed) > 0) takeStack();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    double minutes = 30;  // virtual minutes for the throughput figure
    int frames = 6000;    // frames sampled per height
    int seed = 5;
    int traceAllocs = 0;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--minutes"))
            o.minutes = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--frames"))
            o.frames = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            o.seed = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--trace-allocs"))
            o.traceAllocs = std::atoi(argv[i + 1]);
    }
    return o;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// A fresh game, the bot on, the run entered from the menu.
void startClimb(eng::headless::Harness& h, int seed) {
    h.must("seed " + std::to_string(seed));
    h.session().setAutoplay(true);
    h.start();
    h.wait(2000);
    if (h.state()["screen"] != "gameView") std::fprintf(stderr, "the bot did not enter a run\n");
}

void throughput(const Options& o) {
    eng::headless::Harness h{app::automationHooks()};
    startClimb(h, o.seed);
    const double start = gameView::run().height;
    const uint64_t virtualMs = uint64_t(o.minutes * 60000);
    const auto t0 = Clock::now();
    for (uint64_t done = 0; done < virtualMs; done += 60000) {
        h.session().advance(std::min<uint64_t>(60000, virtualMs - done));
        eng::takeLogLines();  // the recorded lines would pile up
    }
    const double wallMin = std::chrono::duration<double>(Clock::now() - t0).count() / 60;
    std::printf(
        "throughput: %.1f virtual minutes in %.2f wall seconds = %.0f virtual minutes per wall minute "
        "(climbed %.0f, screen %s)\n",
        o.minutes, wallMin * 60, o.minutes / wallMin, gameView::run().height - start,
        h.state()["screen"].get<std::string>().c_str());
}

// What a frame that makes or removes anything changes: the count of live
// objects and each list's size and newest entry.
std::vector<uint64_t> fingerprint() {
    const auto& f = gameView::run().field;
    std::vector<uint64_t> out;
    out.reserve(11);
    out.push_back(eng::scene().liveObjects());
    auto list = [&out](const auto& l) {
        out.push_back(l.size());
        out.push_back(l.empty() ? 0 : (uint64_t(l.back().handle().index) << 32 | l.back().handle().gen));
    };
    list(f.nodes());
    list(f.sprites());
    list(f.extras());
    list(f.bombs());
    list(f.decorations());
    return out;
}

// Frames of a run held in the band above `height`: a new run (the bot lost
// one) is put back into the band, and its frames until then do not count.
void frameCost(const Options& o, const char* label, double height) {
    eng::headless::Harness h{app::automationHooks()};
    startClimb(h, o.seed);
    auto& r = gameView::run();
    auto inBand = [&] { return r.height >= height; };
    if (height > 0) {
        r.height = height + 1;
        h.wait(20000);  // the rows made since come from that height's band
    }
    std::vector<double> all, steady;
    uint64_t steadyAllocs = 0, steadyWithAllocs = 0, maxSteady = 0;
    size_t bombs = 0, carriers = 0, sampled = 0;
    for (int i = 0; int(all.size()) < o.frames && i < o.frames * 20; ++i) {
        if (height > 0 && !inBand()) {
            r.height = height + 1;  // a new run: back into the band
            h.wait(20000);
        }
        const double before = r.height;
        const auto fieldBefore = fingerprint();
        const bool down = eng::input().isDown(1);
        const bool measured = h.state()["screen"] == "gameView" && !r.over;
        allocations = 0;
        stacksTaken = 0;
        counting = true;
        const auto t0 = Clock::now();
        h.session().tick();
        const auto t1 = Clock::now();
        counting = false;
        if (!measured) continue;
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        all.push_back(us);
        if (all.size() % 60 == 0) {
            for (const auto& ref : r.field.bombs()) bombs += ref.get() && ref->name == "bomb";
            for (const auto& ref : r.field.nodes()) carriers += ref.get() && ref->isVirus;
            ++sampled;
        }
        const bool quiet =
            r.height == before && !r.jumpLock && fingerprint() == fieldBefore && eng::input().isDown(1) == down;
        if (quiet) {
            steady.push_back(us);
            steadyAllocs += allocations;
            maxSteady = std::max<uint64_t>(maxSteady, allocations);
            if (allocations) ++steadyWithAllocs;
            printStacks();
        }
        if (i % 600 == 0) eng::takeLogLines();
    }
    std::printf(
        "%s (height %.0f, %zu nodes, %zu sprites, %zu extras; on average %.1f bombs and %.1f virus carriers):\n", label,
        r.height, r.field.nodes().size(), r.field.sprites().size(), r.field.extras().size(),
        sampled ? double(bombs) / double(sampled) : 0.0, sampled ? double(carriers) / double(sampled) : 0.0);
    std::printf("  all %zu frames:    median %.1f us, p99 %.1f us, max %.1f us\n", all.size(), percentile(all, 0.5),
                percentile(all, 0.99), percentile(all, 1));
    std::printf(
        "  steady %zu frames: median %.1f us, p99 %.1f us; allocations %.3f per frame, %llu frames with any "
        "(at most %llu)\n",
        steady.size(), percentile(steady, 0.5), percentile(steady, 0.99),
        steady.empty() ? 0.0 : double(steadyAllocs) / double(steady.size()), (unsigned long long)steadyWithAllocs,
        (unsigned long long)maxSteady);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    eng::setLogToStderr(false);
    throughput(o);
    frameCost(o, "low height", 0);
#ifdef ZZ_CAN_TRACE
    void* warm[1];
    backtrace(warm, 1);  // its first call allocates
#endif
    tracesLeft = o.traceAllocs;
    frameCost(o, "densest band", 105583);
    return 0;
}
