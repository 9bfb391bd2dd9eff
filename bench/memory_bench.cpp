// Peak memory of the game against a plain SDL2 program with the same
// libraries started (video, audio, image, fonts, a 32-channel mixer).
// - headless: a 10-minute autoplay run (virtual time), and its growth over a
//   1-minute run;
// - desktop: the window on the dummy driver for a few seconds, less the
//   textures and sounds it decoded (it reports their bytes);
// - desktop played: the window with the player bot on a fast virtual clock,
//   5 minutes against 30 (the second argument), to show it does not grow.
// Each figure is the median of a few runs.
#include "bench/startup_bench.h"

#include <cstdio>

namespace {

// The median peak of a few runs; `decodedBytes` gets what the desktop reports
// of its decoded textures and sounds.
long medianPeak(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
                const std::filesystem::path& scratch, int runs, std::string* err, long* decodedBytes = nullptr) {
    std::vector<double> peaks, tex;
    for (int i = 0; i < runs; ++i) {
        bench::ChildResult r = bench::runChild(argv, env, scratch);
        if (!r.ok) {
            *err = "exit " + std::to_string(r.status) + ": " + r.stderrText.substr(0, 2000);
            return -1;
        }
        peaks.push_back(static_cast<double>(r.peakKb));
        size_t at = r.stderrText.find("textures: ");
        if (at != std::string::npos) {
            double texture = std::atof(r.stderrText.c_str() + r.stderrText.find(", ", at) + 2);
            size_t sound = r.stderrText.find("sounds: ", at);
            tex.push_back(texture + (sound == std::string::npos ? 0 : std::atof(r.stderrText.c_str() + sound + 8)));
        }
    }
    if (decodedBytes) *decodedBytes = static_cast<long>(bench::median(tex));
    return static_cast<long>(bench::median(peaks));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--plain-child") == 0) return bench::plainSdlProgram(true);
    double minutes = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 10;
    auto game = bench::gameBinary();
    if (!std::filesystem::exists(game)) {
        std::printf("memory_bench: no game binary at %s; build it first\n", game.c_str());
        return 1;
    }
    auto scratch = bench::makeTempDir("zz-memory-");
    auto env = bench::dummyDrivers();
    env.push_back({"XDG_DATA_HOME", (scratch / "xdg").string()});
    std::string err;
    long plain = medianPeak({bench::selfExe().string(), "--plain-child"}, env, scratch, 3, &err);
    auto headless = [&](double m, const char* dir) {
        return std::vector<std::string>{game.string(), "--headless", "--autoplay", "--minutes", std::to_string(m),
                                        "--seed", "7", "--data-dir", (scratch / dir).string()};
    };
    long longRun = medianPeak(headless(minutes, "h1"), env, scratch, 1, &err);
    long shortRun = longRun < 0 ? -1 : medianPeak(headless(std::min(1.0, minutes), "h2"), env, scratch, 1, &err);
    auto desktopEnv = env;
    desktopEnv.push_back({"ZZ_REPORT_TEXTURES", "1"});
    long decodedBytes = 0;
    std::string shot = (scratch / "shot.png").string();
    long desktop = medianPeak({game.string(), "--data-dir", (scratch / "d").string(), "--screenshot", shot, "--at", "4000"},
                              desktopEnv, scratch, 3, &err, &decodedBytes);
    // The window played by the bot on a fast virtual clock: 5 minutes (every track
    // has played and is decoded by then) against `longMinutes`.
    const double longMinutes = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 30;
    auto played = [&](double m, const char* dir) {
        auto e = env;
        e.push_back({"ZZ_DESKTOP_AUTOPLAY_MINUTES", std::to_string(m)});
        return medianPeak({game.string(), "--data-dir", (scratch / dir).string()}, e, scratch, 1, &err);
    };
    long desktopShort = played(5, "p1");
    long desktopLong = desktopShort < 0 ? -1 : played(longMinutes, "p2");
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);

    std::printf("memory_bench: peak resident memory (ru_maxrss), dummy drivers\n");
    std::printf("  plain SDL2 with the same libraries       %7.1f MB\n", plain / 1024.0);
    if (longRun < 0 || shortRun < 0) {
        std::printf("  headless run failed: %s\n", err.c_str());
    } else {
        std::printf("  headless autoplay, %4.1f min             %7.1f MB   above plain: %+.1f MB   (goal <= 8 MB)\n",
                    minutes, longRun / 1024.0, (longRun - plain) / 1024.0);
        std::printf("  growth after the first minute            %+7.1f MB   (goal: none)\n", (longRun - shortRun) / 1024.0);
    }
    if (desktop < 0) {
        std::printf("  desktop run failed: %s\n", err.c_str());
    } else {
        double tex = static_cast<double>(decodedBytes) / (1024.0 * 1024.0);
        std::printf("  desktop window, 4 s                      %7.1f MB   decoded textures+sounds %.1f MB   above plain less those: %+.1f MB\n",
                    desktop / 1024.0, tex, desktop / 1024.0 - plain / 1024.0 - tex);
    }
    if (desktopShort < 0 || desktopLong < 0) {
        std::printf("  desktop autoplay failed: %s\n", err.c_str());
    } else {
        std::printf("  desktop window played, 5 min             %7.1f MB\n", desktopShort / 1024.0);
        std::printf("  desktop window played, %4.1f min          %7.1f MB   growth: %+.1f MB   (goal: none)\n",
                    longMinutes, desktopLong / 1024.0, (desktopLong - desktopShort) / 1024.0);
    }
    return 0;
}
