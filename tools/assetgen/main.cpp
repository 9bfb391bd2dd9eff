// assetgen OUTDIR: draws every image and synthesizes every sound of the game
// into OUTDIR/assets and OUTDIR/music, plus a contact sheet and a manifest.
// Same bytes on every run: no clocks, no random seeds from outside.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/catalog.h"
#include "tools/assetgen/desktop_icons.h"
#include "tools/assetgen/movie.h"
#include "tools/assetgen/mp3.h"
#include "tools/assetgen/overview.h"
#include "tools/assetgen/paint.h"
#include "tools/assetgen/render.h"
#include "tools/assetgen/sound.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Closing before the check matters: data still in the buffer is written at that point, so a full
// disk may show up only then.
bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

// One unit of work for the thread pool. run returns false on failure, and costs are only compared
// with each other.
struct Job {
    double cost;  // rough, to start the long ones first
    std::function<bool()> run;
};

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Image: return "image";
        case Kind::Sheet: return "sheet";
        case Kind::Sound: return "sound";
        case Kind::Movie: return "movie";
    }
    return "?";
}

// Writes one tab-separated row per catalog entry, whatever its kind. Fields a kind doesn't use
// show their defaults, so icon.png reads 128, 128, 1, 1, 1, 0 after its name.
bool writeManifest(const fs::path& path) {
    std::ofstream f(path, std::ios::trunc);
    f << "# kind\tname\twidth\theight\tframes\tcols\trows\tseconds\n";
    f << "# width and height are content units (one frame for sheets); variants scale them by 2, 0.5 and (not sheets) "
         "1.5, rounded\n";
    char buf[128];
    for (const Entry& e : catalog()) {
        std::snprintf(buf, sizeof buf, "\t%g\t%g\t%d\t%d\t%d\t%g\n", e.w, e.h, e.frames, e.cols, e.rows, e.seconds);
        f << kindName(e.kind) << '\t' << e.name << buf;
    }
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen OUTDIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    const auto started = std::chrono::steady_clock::now();
    // Comes before any job is started, as painters may draw text; the matching shutdown waits
    // until all the drawing is over.
    if (!initFonts()) return 1;

    const auto& entries = catalog();
    std::error_code ec;
    // Folders are made here, before the threads start, so the jobs can open their files straight
    // away. An error is not reported at this point but surfaces when a file in that folder can't
    // be written.
    for (const Entry& e : entries) fs::create_directories((out / e.name).parent_path(), ec);

    // The plain 1x pictures, kept for the contact sheet.
    std::vector<Picture> plain(entries.size());
    std::vector<std::vector<uint8_t>> movieFrames;
    std::vector<Job> jobs;
    // Turns each entry into jobs without running them: one per variant for pictures, one for a
    // sound, one per frame for the movie.
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.kind == Kind::Image || e.kind == Kind::Sheet) {
            for (const Variant& v : variants()) {
                if (e.kind == Kind::Sheet && !v.sheets) continue;
                double cost = e.sheetWidth() * e.sheetHeight() * v.scale * v.scale;
                // Entry and variant are captured by reference, which holds because both lists are
                // static. out and plain live in main() until after the join, while i is captured
                // by value because it changes with the loop.
                jobs.push_back({cost, [&e, &v, &out, &plain, i] {
                                    Picture pic = render(e, v.scale);
                                    if (!pic.ok()) return false;
                                    bool ok = writeFile(out / variantName(e.name, v.suffix), pic.png());
                                    // Moved only after the file is written. Just one variant has
                                    // scale 1.0, so each slot has a single writer and needs no
                                    // lock.
                                    if (v.scale == 1.0) plain[i] = std::move(pic);
                                    return ok;
                                }});
            }
        } else if (e.kind == Kind::Sound) {
            // The factor puts sound on the same footing as pixel counts: a loop of 38.4 seconds
            // costs about 15.4 million, a 384 by 568 background at double size about 0.87 million.
            jobs.push_back({e.seconds * 4e5, [&e, &out] {
                                // The buffer's length sets the length of the sound: 0.12 seconds
                                // at 44100 are 5292 samples.
                                Buffer b(static_cast<size_t>(std::lround(e.seconds * e.rate)));
                                e.synth(b, e.rate);
                                // Loops sit a little under the effects.
                                if (e.loop)
                                    master(b, e.rate, 0.8, 0.12, 4.0);
                                else
                                    master(b, e.rate, 0.89, 0.18, 5.0);
                                return writeFile(out / e.name, encodeMp3(b, e.rate, e.kbps));
                            }});
        } else if (e.kind == Kind::Movie) {
            // Sized before the threads run, so the vector never moves while they fill it. Frame
            // numbers start at 1, hence the f - 1 below, and each job writes only its own slot.
            movieFrames.resize(static_cast<size_t>(e.frames));
            for (int f = 1; f <= e.frames; ++f) {
                jobs.push_back({e.w * e.h, [&e, &movieFrames, f] {
                                    Picture pic = renderFrame(e, f);
                                    movieFrames[static_cast<size_t>(f - 1)] = pic.png();
                                    return pic.ok();
                                }});
            }
        }
    }
    // Longest first, so that a big job isn't started last and left running alone while the other
    // threads sit idle.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.cost > b.cost; });

    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    // hardware_concurrency() may return 0 when the count is unknown, and at least one thread is
    // needed to do the work.
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; ++t) {
        pool.emplace_back([&] {
            // The atomic increment gives each index to just one thread. A thread stops when its
            // index passes the end, and a failed job only sets the flag, so the remaining jobs
            // still run.
            for (size_t j; (j = next++) < jobs.size();)
                if (!jobs[j].run()) failed = true;
        });
    }
    // After the join the frames and plain pictures are complete and can be read without locks.
    for (auto& t : pool) t.join();

    for (const Entry& e : entries) {
        if (e.kind != Kind::Movie) continue;
        // The movie can be put together only now, because its frames were finished in no fixed
        // order; their slots restore it.
        if (!writeFile(out / e.name, quickTime(movieFrames, static_cast<int>(e.w), static_cast<int>(e.h), kMovieFps,
                                               movieSound(kMovieSoundRate), kMovieSoundRate)))
            failed = true;
    }
    if (!writeFile(out / "assets-overview.png", contactSheet(entries, plain))) failed = true;
    if (!writeManifest(out / "assets-manifest.txt")) failed = true;
    if (!writeDesktopIcons(out)) failed = true;
    plain.clear();
    shutdownFonts();

    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assetgen: %zu files in %.2f s on %u threads\n", entries.size(), secs, n);
    // Any failure along the way makes the exit code 1, although the other files have still been
    // written.
    return failed ? 1 : 0;
}
