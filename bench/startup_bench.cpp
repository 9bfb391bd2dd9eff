// Start-up of the game binary to its first presented menu frame, against a
// plain SDL2 program (startup_plain, linked to SDL2 alone) that opens a window
// and presents one frame. Whole processes on the dummy drivers, alternating in
// a fresh random order each round: warm (the data dir already there) and first
// launch (a fresh one). The figure is the median of the per-round ratios;
// plain against plain is the noise floor. The same plain program linked to
// every library the game links (startup_plain_linked) shows what loading
// those libraries costs. All of it on every CPU, then pinned to two.
#include "bench/startup_bench.h"

#include <cstdio>
#include <random>

namespace {

struct Figures {
    double warm = 0, first = 0, again = 0, linked = 0, warmOverLinked = 0;
    double plainMs = 0, linkedMs = 0, warmMs = 0, firstMs = 0;
    int failures = 0;
};

Figures measure(int rounds, const std::filesystem::path& game, const std::filesystem::path& plainExe,
                const std::filesystem::path& linkedExe, const std::filesystem::path& scratch) {
    auto warmDir = scratch / "warm";
    auto env = bench::dummyDrivers();
    env.push_back({"ZZ_EXIT_AFTER_FIRST_FRAME", "1"});
    env.push_back({"XDG_DATA_HOME", (scratch / "xdg").string()});  // never the user's data
    env.push_back({"XDG_STATE_HOME", (scratch / "state").string()});
    env.push_back({"XDG_CONFIG_HOME", (scratch / "config").string()});  // no remembered window
    std::vector<std::string> plain{plainExe.string()}, plainLinked{linkedExe.string()};
    auto gameArgs = [&](const std::filesystem::path& dataDir) {
        return std::vector<std::string>{game.string(), "--data-dir", dataDir.string()};
    };
    Figures f;
    // The warm data dir comes from one launch; a few of each arm warm the file cache.
    for (int i = 0; i < 3; ++i) {
        f.failures += !bench::runChild(gameArgs(warmDir), env, scratch).ok;
        bench::runChild(plain, env, scratch);
        bench::runChild(plainLinked, env, scratch);
    }
    // Arms: 0 plain, 1 warm, 2 first launch, 3 plain again (A/A), 4 plain linked like the game.
    enum { kPlain, kWarm, kFirst, kPlainAgain, kLinked, kArms };
    std::vector<double> ratio[kArms], ms[kArms], warmOverLinked;
    std::mt19937 rng(2024);
    std::vector<int> order{kPlain, kWarm, kFirst, kPlainAgain, kLinked};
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
            f.failures += !r.ok;
            t[arm] = r.ms;
        }
        for (int arm = 0; arm < kArms; ++arm) {
            ratio[arm].push_back(t[arm] / t[kPlain]);
            ms[arm].push_back(t[arm]);
        }
        warmOverLinked.push_back(t[kWarm] / t[kLinked]);
    }
    f.warm = bench::median(ratio[kWarm]);
    f.first = bench::median(ratio[kFirst]);
    f.again = bench::median(ratio[kPlainAgain]);
    f.linked = bench::median(ratio[kLinked]);
    f.warmOverLinked = bench::median(warmOverLinked);
    f.plainMs = bench::median(ms[kPlain]);
    f.linkedMs = bench::median(ms[kLinked]);
    f.warmMs = bench::median(ms[kWarm]);
    f.firstMs = bench::median(ms[kFirst]);
    return f;
}

void print(const char* cpus, const Figures& f) {
    std::printf("  %s%s\n", cpus, f.failures ? " (some runs failed!)" : "");
    std::printf("    warm launch  / plain SDL2   median ratio %.3f   (goal <= 2.0)\n", f.warm);
    std::printf("    first launch / plain SDL2   median ratio %.3f   (goal <= 2.5)\n", f.first);
    std::printf("    plain / plain (A/A)         median ratio %.3f   (noise floor)\n", f.again);
    std::printf("    the same plain program linked to the game's libraries: %.3f x plain; warm launch / it %.3f\n",
                f.linked, f.warmOverLinked);
    std::printf("    median times: plain %.1f ms, plain linked %.1f ms, warm %.1f ms, first %.1f ms\n", f.plainMs,
                f.linkedMs, f.warmMs, f.firstMs);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    auto game = bench::gameBinary();
    auto plainExe = bench::selfExe().parent_path() / "startup_plain";
    auto linkedExe = bench::selfExe().parent_path() / "startup_plain_linked";
    for (const auto& exe : {game, plainExe, linkedExe}) {
        if (!std::filesystem::exists(exe)) {
            std::printf("startup_bench: no %s; build it first\n", exe.c_str());
            return 1;
        }
    }
    auto scratch = bench::makeTempDir("zz-startup-");
    {
        bench::ChildResult first = bench::runChild({game.string(), "--data-dir", (scratch / "try").string()},
                                                   {{"SDL_VIDEODRIVER", "dummy"},
                                                    {"SDL_AUDIODRIVER", "dummy"},
                                                    {"ZZ_EXIT_AFTER_FIRST_FRAME", "1"},
                                                    {"XDG_DATA_HOME", (scratch / "xdg").string()},
                                                    {"XDG_STATE_HOME", (scratch / "state").string()}},
                                                   scratch);
        if (!first.ok) {
            std::printf("startup_bench: the game did not start (exit %d):\n%s\n", first.status,
                        first.stderrText.c_str());
            return 1;
        }
    }
    const int cpus = bench::usableCpus();
    Figures all = measure(rounds, game, plainExe, linkedExe, scratch);
    Figures two;
    if (cpus > 2) {
        bench::Pinned pinned(2);
        two = measure(rounds, game, plainExe, linkedExe, scratch);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    std::printf("startup_bench: to the first presented frame, whole processes, dummy drivers, %d rounds\n", rounds);
    print((std::to_string(cpus) + " CPUs").c_str(), all);
    if (cpus > 2) print("pinned to 2 CPUs", two);
    return all.failures || two.failures ? 1 : 0;
}
