// Start-up of the game binary to its first presented menu frame, against a
// plain SDL2 program that opens a window and presents one frame. Whole
// processes on the dummy drivers, alternating in a fresh random order each
// round: warm (the data dir already there) and first launch (a fresh one).
// The figure is the median of the per-round ratios; plain against plain is
// the noise floor.
#include "bench/startup_bench.h"

#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--plain-child") == 0) return bench::plainSdlProgram(false);
    int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    auto game = bench::gameBinary();
    if (!std::filesystem::exists(game)) {
        std::printf("startup_bench: no game binary at %s; build it first\n", game.c_str());
        return 1;
    }
    auto scratch = bench::makeTempDir("zz-startup-");
    auto warmDir = scratch / "warm";
    auto env = bench::dummyDrivers();
    env.push_back({"ZZ_EXIT_AFTER_FIRST_FRAME", "1"});
    env.push_back({"XDG_DATA_HOME", (scratch / "xdg").string()});  // never the user's data
    std::vector<std::string> plain{bench::selfExe().string(), "--plain-child"};
    auto gameArgs = [&](const std::filesystem::path& dataDir) {
        return std::vector<std::string>{game.string(), "--data-dir", dataDir.string()};
    };

    // The warm data dir comes from one launch; a few of each arm warm the file cache.
    bench::ChildResult first = bench::runChild(gameArgs(warmDir), env, scratch);
    if (!first.ok) {
        std::printf("startup_bench: the game did not start (exit %d):\n%s\n", first.status, first.stderrText.c_str());
        return 1;
    }
    for (int i = 0; i < 3; ++i) {
        bench::runChild(plain, env, scratch);
        bench::runChild(gameArgs(warmDir), env, scratch);
    }

    std::vector<double> warm, fresh, floor, plainMs, warmMs, freshMs;
    std::mt19937 rng(2024);
    std::vector<int> order{0, 1, 2, 3};
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        std::shuffle(order.begin(), order.end(), rng);
        double t[4] = {};
        for (int arm : order) {
            bench::ChildResult r;
            if (arm == 0 || arm == 3) {
                r = bench::runChild(plain, env, scratch);
            } else if (arm == 1) {
                r = bench::runChild(gameArgs(warmDir), env, scratch);
            } else {
                auto dir = scratch / ("first" + std::to_string(i));
                r = bench::runChild(gameArgs(dir), env, scratch);
                std::error_code ec;
                std::filesystem::remove_all(dir, ec);
            }
            failures += !r.ok;
            t[arm] = r.ms;
        }
        warm.push_back(t[1] / t[0]);
        fresh.push_back(t[2] / t[0]);
        floor.push_back(t[3] / t[0]);
        plainMs.push_back(t[0]);
        warmMs.push_back(t[1]);
        freshMs.push_back(t[2]);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    std::printf("startup_bench: to the first presented frame, whole processes, dummy drivers, %d rounds%s\n", rounds,
                failures ? " (some runs failed!)" : "");
    std::printf("  warm launch  / plain SDL2   median ratio %.3f   (goal <= 2.0)\n", bench::median(warm));
    std::printf("  first launch / plain SDL2   median ratio %.3f   (goal <= 2.5)\n", bench::median(fresh));
    std::printf("  plain / plain (A/A)         median ratio %.3f   (noise floor)\n", bench::median(floor));
    std::printf("  median times: plain %.1f ms, warm %.1f ms, first %.1f ms\n", bench::median(plainMs),
                bench::median(warmMs), bench::median(freshMs));
    return failures ? 1 : 0;
}
