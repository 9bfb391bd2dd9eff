// Whole-process measurements shared by the start-up and memory benchmarks:
// spawning a child with its own environment, its wall time and peak memory,
// and the plain SDL2 program both compare against.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/startup_plain.h"

extern char** environ;

namespace bench {

struct ChildResult {
    bool ok = false;  // exited with status 0
    int status = -1;
    double ms = 0;    // wall time from spawn to exit
    long peakKb = 0;  // ru_maxrss
    std::string stderrText;
};

inline std::filesystem::path selfExe() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

// The game binary of the build tree this benchmark belongs to (build/bench/x -> build/zubzubs).
inline std::filesystem::path gameBinary() { return selfExe().parent_path().parent_path() / "zubzubs"; }

inline std::filesystem::path makeTempDir(const char* stem) {
    std::string t = (std::filesystem::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
    return mkdtemp(t.data()) ? std::filesystem::path(t) : std::filesystem::path();
}

// A child's argv and environment (this one's, with `env` overriding) as
// posix_spawn takes them; the pointers stay good while this lives.
struct SpawnArgs {
    std::vector<std::string> envStore, argStore;
    std::vector<char*> envp, args;
    SpawnArgs(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env)
        : argStore(argv) {
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            bool overridden =
                std::any_of(env.begin(), env.end(), [&](const auto& p) { return kv.rfind(p.first + "=", 0) == 0; });
            if (!overridden) envStore.push_back(kv);
        }
        for (const auto& [k, v] : env) envStore.push_back(k + "=" + v);
        for (auto& s : envStore) envp.push_back(s.data());
        envp.push_back(nullptr);
        for (auto& s : argStore) args.push_back(s.data());
        args.push_back(nullptr);
    }
    SpawnArgs(const SpawnArgs&) = delete;
    SpawnArgs& operator=(const SpawnArgs&) = delete;
};

// Runs argv with the environment plus `env` overrides; stdout is dropped, stderr kept.
inline ChildResult runChild(const std::vector<std::string>& argv,
                            const std::vector<std::pair<std::string, std::string>>& env,
                            const std::filesystem::path& scratch) {
    SpawnArgs spawn(argv, env);
    auto& args = spawn.args;
    auto& envp = spawn.envp;

    std::string errFile = (scratch / "child.stderr").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ChildResult r;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        r.stderrText = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return r;
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.peakKb = ru.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.ok = r.status == 0;
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.stderrText = ss.str();
    return r;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The plain SDL2 program inside this binary, so linked to every library the
// game links. With `allLibraries` it also starts every library the game
// starts (image, fonts, mixer on 32 channels; curl the game opens only at its
// first request).
inline int plainSdlProgram(bool allLibraries) {
    Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (allLibraries ? SDL_INIT_AUDIO : 0);
    if (SDL_Init(systems) != 0) return 1;
    TTF_Font* fonts[2] = {nullptr, nullptr};
    if (allLibraries) {
        IMG_Init(IMG_INIT_PNG);
        TTF_Init();
        fonts[0] = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 28);
        fonts[1] = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 28);
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) Mix_AllocateChannels(32);
    }
    SDL_Renderer* r = presentPlainFrame();
    if (!r) return 1;
    if (!allLibraries) {
        // As the game in its benchmark mode: the time to the first frame, no tear-down.
        std::fflush(nullptr);
        _exit(0);
    }
    SDL_Window* w = SDL_RenderGetWindow(r);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    if (allLibraries) {
        for (TTF_Font* f : fonts)
            if (f) TTF_CloseFont(f);
        TTF_Quit();
        Mix_CloseAudio();
        Mix_Quit();
        IMG_Quit();
    }
    SDL_Quit();
    return 0;
}

// The CPUs this process may use.
inline int usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// While it lives, this process and the children it starts run on the first
// `n` CPUs it may use (all of them when it may use fewer).
class Pinned {
public:
    explicit Pinned(int n) {
        CPU_ZERO(&saved_);
        if (sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
        cpu_set_t want;
        CPU_ZERO(&want);
        for (int c = 0; c < CPU_SETSIZE && n > 0; ++c)
            if (CPU_ISSET(c, &saved_)) {
                CPU_SET(c, &want);
                --n;
            }
        pinned_ = sched_setaffinity(0, sizeof want, &want) == 0;
    }
    ~Pinned() {
        if (pinned_) sched_setaffinity(0, sizeof saved_, &saved_);
    }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

private:
    cpu_set_t saved_;
    bool pinned_ = false;
};

// The dummy drivers: no display, no sound device, no GL.
inline std::vector<std::pair<std::string, std::string>> dummyDrivers() {
    return {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
}

}  // namespace bench
