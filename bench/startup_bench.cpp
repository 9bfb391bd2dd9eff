// Start-up of the game binary to its first presented menu frame, against a
// plain SDL2 program (startup_plain, linked to SDL2 alone) that opens a window
// and presents one frame. Whole processes on the dummy drivers, alternating in
// a fresh random order each round: warm (the data dir already there) and first
// launch (a fresh one). The figure is the median of the per-round ratios;
// plain against plain is the noise floor. The same plain program linked to
// every library the game links shows what loading those libraries costs.
#include "bench/startup_bench.h"

#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--plain-child") == 0) return bench::plainSdlProgram(false);
    int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    auto game = bench::gameBinary();
    auto plainExe = bench::selfExe().parent_path() / "startup_plain";
    for (const auto& exe : {game, plainExe}) {
        if (!std::filesystem::exists(exe)) {
            std::printf("startup_bench: no %s; build it first\n", exe.c_str());
            return 1;
        }
    }
    auto scratch = bench::makeTempDir("zz-startup-");
    auto warmDir = scratch / "warm";
    auto env = bench::dummyDrivers();
    env.push_back({"ZZ_EXIT_AFTER_FIRST_FRAME", "1"});
    env.push_back({"XDG_DATA_HOME", (scratch / "xdg").string()});  // never the user's data
    std::vector<std::string> plain{plainExe.string()};
    std::vector<std::string> plainLinked{bench::selfExe().string(), "--plain-child"};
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
        bench::runChild(plainLinked, env, scratch);
        bench::runChild(gameArgs(warmDir), env, scratch);
    }

    // Arms: 0 plain, 1 warm, 2 first launch, 3 plain again (A/A), 4 plain linked like the game.
    enum { kPlain, kWarm, kFirst, kPlainAgain, kLinked, kArms };
    std::vector<double> ratio[kArms], ms[kArms], warmOverLinked;
    std::mt19937 rng(2024);
    std::vector<int> order{kPlain, kWarm, kFirst, kPlainAgain, kLinked};
    int failures = 0;
    for (int i = 0; i < rounds; ++i) {
        std::shuffle(order.begin(), order.end(), rng);
        double t[kArms] = {};
        for (int arm : order) {
            bench::ChildResult r;
            if (arm == kPlain || arm == kPlainAgain) {
                r = bench::runChild(plain, env, scratch);
            } else if (arm == kLinked) {
                r = bench::runChild(plainLinked, env, scratch);
            } else if (arm == kWarm) {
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
        for (int arm = 0; arm < kArms; ++arm) {
            ratio[arm].push_back(t[arm] / t[kPlain]);
            ms[arm].push_back(t[arm]);
        }
        warmOverLinked.push_back(t[kWarm] / t[kLinked]);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    std::printf("startup_bench: to the first presented frame, whole processes, dummy drivers, %d rounds%s\n", rounds,
                failures ? " (some runs failed!)" : "");
    std::printf("  warm launch  / plain SDL2   median ratio %.3f   (goal <= 2.0)\n", bench::median(ratio[kWarm]));
    std::printf("  first launch / plain SDL2   median ratio %.3f   (goal <= 2.5)\n", bench::median(ratio[kFirst]));
    std::printf("  plain / plain (A/A)         median ratio %.3f   (noise floor)\n", bench::median(ratio[kPlainAgain]));
    std::printf("  the same plain program linked to the game's libraries: %.3f x plain; warm launch / it %.3f\n",
                bench::median(ratio[kLinked]), bench::median(warmOverLinked));
    std::printf("  median times: plain %.1f ms, plain linked %.1f ms, warm %.1f ms, first %.1f ms\n",
                bench::median(ms[kPlain]), bench::median(ms[kLinked]), bench::median(ms[kWarm]), bench::median(ms[kFirst]));
    return failures ? 1 : 0;
}
