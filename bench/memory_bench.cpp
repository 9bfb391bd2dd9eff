// Peak memory of the game against a plain SDL2 program with the same
// libraries started (video, audio, image, fonts, a 32-channel mixer).
// - headless: a 10-minute autoplay run (virtual time), and its growth over a
//   1-minute run;
// - desktop: the window on the dummy driver for a few seconds, less the
//   textures it decoded, and less its textures and sounds (it reports their
//   bytes);
// - desktop played: the window with the player bot on a fast virtual clock
//   for an hour (the second argument, minutes), its resident memory minute
//   by minute.
// Each figure is the median of a few runs.
#include "bench/startup_bench.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace {

// The median peak of a few runs; `textureBytes` and `soundBytes` get what the
// desktop reports of its decoded textures and sounds, `beforeShotKb` its peak
// before it took the screenshot that ends the run.
long medianPeak(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
                const std::filesystem::path& scratch, int runs, std::string* err, long* textureBytes = nullptr,
                long* soundBytes = nullptr, long* beforeShotKb = nullptr) {
    std::vector<double> peaks, tex, snd, beforeShot;
    for (int i = 0; i < runs; ++i) {
        bench::ChildResult r = bench::runChild(argv, env, scratch);
        if (!r.ok) {
            *err = "exit " + std::to_string(r.status) + ": " + r.stderrText.substr(0, 2000);
            return -1;
        }
        peaks.push_back(static_cast<double>(r.peakKb));
        size_t at = r.stderrText.find("textures: ");
        if (at != std::string::npos) {
            tex.push_back(std::atof(r.stderrText.c_str() + r.stderrText.find(", ", at) + 2));
            size_t sound = r.stderrText.find("sounds: ", at);
            snd.push_back(sound == std::string::npos ? 0 : std::atof(r.stderrText.c_str() + sound + 8));
            size_t shot = r.stderrText.find("peak before the screenshot: ", at);
            if (shot != std::string::npos) beforeShot.push_back(std::atof(r.stderrText.c_str() + shot + 28));
        }
    }
    if (textureBytes) *textureBytes = static_cast<long>(bench::median(tex));
    if (beforeShotKb) *beforeShotKb = static_cast<long>(bench::median(beforeShot));
    if (soundBytes) *soundBytes = static_cast<long>(bench::median(snd));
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
    env.push_back({"XDG_STATE_HOME", (scratch / "state").string()});  // the log file too
    std::string err;
    long plain = medianPeak({bench::selfExe().string(), "--plain-child"}, env, scratch, 3, &err);
    auto headless = [&](double m, const char* dir) {
        return std::vector<std::string>{game.string(), "--headless",      "--autoplay",
                                        "--minutes",   std::to_string(m), "--seed",
                                        "7",           "--data-dir",      (scratch / dir).string()};
    };
    long longRun = medianPeak(headless(minutes, "h1"), env, scratch, 1, &err);
    long shortRun = longRun < 0 ? -1 : medianPeak(headless(std::min(1.0, minutes), "h2"), env, scratch, 1, &err);
    auto desktopEnv = env;
    desktopEnv.push_back({"ZZ_REPORT_TEXTURES", "1"});
    long textureBytes = 0, soundBytes = 0, beforeShot = 0;
    std::string shot = (scratch / "shot.png").string();
    long desktop =
        medianPeak({game.string(), "-v", "--data-dir", (scratch / "d").string(), "--screenshot", shot, "--at", "4000"},
                   desktopEnv, scratch, 3, &err, &textureBytes, &soundBytes, &beforeShot);
    // The window played by the bot on a fast virtual clock for `longMinutes`; it
    // reports its resident memory once a virtual minute.
    const double longMinutes = argc > 2 ? std::max(6.0, std::atof(argv[2])) : 60;
    struct Minute {
        long kb = 0;
        double decodedMb = 0;  // textures and sounds held then
    };
    std::map<long, Minute> residentKb;  // by virtual minute
    {
        auto e = env;
        e.push_back({"ZZ_DESKTOP_AUTOPLAY_MINUTES", std::to_string(longMinutes)});
        bench::ChildResult r = bench::runChild({game.string(), "--data-dir", (scratch / "p").string()}, e, scratch);
        if (!r.ok) err = "exit " + std::to_string(r.status) + ": " + r.stderrText.substr(0, 2000);
        std::istringstream lines(r.stderrText);
        std::string line;
        long minute = 0, kb = 0;
        double tex = 0, snd = 0;
        while (std::getline(lines, line)) {
            int n = std::sscanf(line.c_str(), "resident: minute %ld %ld kB; textures %lf B, sounds %lf B", &minute, &kb,
                                &tex, &snd);
            if (n >= 2) residentKb[minute] = {kb, n == 4 ? (tex + snd) / (1024.0 * 1024.0) : 0};
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);

    std::printf("memory_bench: peak resident memory (ru_maxrss), dummy drivers\n");
    std::printf("  plain SDL2 with the same libraries       %7.1f MB\n", plain / 1024.0);
    if (longRun < 0 || shortRun < 0) {
        std::printf("  headless run failed: %s\n", err.c_str());
    } else {
        std::printf("  headless autoplay, %4.1f min             %7.1f MB   above plain: %+.1f MB   (goal <= 8 MB)\n",
                    minutes, longRun / 1024.0, (longRun - plain) / 1024.0);
        std::printf("  growth after the first minute            %+7.1f MB   (goal: none)\n",
                    (longRun - shortRun) / 1024.0);
    }
    if (desktop < 0) {
        std::printf("  desktop run failed: %s\n", err.c_str());
    } else {
        const double mb = 1024.0 * 1024.0, tex = static_cast<double>(textureBytes) / mb,
                     snd = static_cast<double>(soundBytes) / mb, above = desktop / 1024.0 - plain / 1024.0;
        std::printf("  desktop window, 4 s                      %7.1f MB   decoded textures %.1f MB, sounds %.1f MB\n",
                    desktop / 1024.0, tex, snd);
        std::printf("    above plain less its textures          %+7.1f MB\n", above - tex);
        std::printf("    above plain less its textures and sounds %+5.1f MB\n", above - tex - snd);
        // The screenshot that ends the run (the window read back, the PNG
        // library and its buffers) is the benchmark's, not the game's.
        const double game = beforeShot / 1024.0 - plain / 1024.0;
        std::printf(
            "    the same up to the screenshot           %+5.1f MB   (goal <= 8 MB), %+.1f MB less textures alone\n",
            game - tex - snd, game - tex);
    }
    // From the first minute on; the tracks and a screen's pictures are
    // decoded as they are first wanted, so growth is also given less those.
    if (residentKb.count(1) == 0 || residentKb.count(5) == 0 || residentKb.rbegin()->first < 6) {
        std::printf("  desktop window played: no resident figures (%s)\n", err.c_str());
    } else {
        const Minute first = residentKb[1], fifth = residentKb[5], last = residentKb.rbegin()->second;
        long most = 0;
        for (const auto& [minute, m] : residentKb) most = std::max(most, m.kb);
        std::printf(
            "  desktop window played, resident at 1 min %7.1f MB (decoded %.1f MB), at 5 min %.1f MB (%.1f MB)\n",
            first.kb / 1024.0, first.decodedMb, fifth.kb / 1024.0, fifth.decodedMb);
        std::printf("    at %2ld min %.1f MB (decoded %.1f MB), highest %.1f MB\n", residentKb.rbegin()->first,
                    last.kb / 1024.0, last.decodedMb, most / 1024.0);
        std::printf(
            "    growth after the first minute %+.1f MB, less the pictures and sounds decoded since %+.1f MB   "
            "(goal: none)\n",
            (last.kb - first.kb) / 1024.0, (last.kb - first.kb) / 1024.0 - (last.decodedMb - first.decodedMb));
    }
    return 0;
}
