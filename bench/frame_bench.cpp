// Whole frames of the densest climb (the bot playing in the band where bombs
// and the virus live): one game step, then the frame drawn and presented,
// on a machine without a GPU. The renderers are SDL's software renderer and
// SDL's GL renderer on Mesa's CPU driver (llvmpipe), in windows of 461 by
// 691 (the desktop's window on a 1024 by 768 screen), 1280 by 1920, and a
// full HD screen taken whole (a borderless 1920 by 1080 window, what
// fullscreen-desktop makes), each on every core and pinned to two.
//
// Each setting runs in a child process under a virtual X server (Xvfb) of
// its own, started with the same CPUs. In a child, every round steps the
// game once and draws that state in every arm's window, in a fresh random
// order: software, GL, and software again (the A/A arm). Frame time = the
// step + the arm's draw and present. Without Xvfb, the software arms run on
// SDL's dummy driver and the GL arm is left out.
//
//   build/bench/frame_bench [ROUNDS]
#include <SDL.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/automation_hooks.h"
#include "bench/startup_bench.h"
#include "engine/backend/headless/harness.h"
#include "engine/backend/sdl/scene_renderer.h"
#include "engine/engine.h"
#include "engine/system/log.h"
#include "game/runState.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDensestBand = 105583;

struct Size {
    const char* label;
    int w, h;
};
constexpr Size kSizes[] = {{"461x691", 461, 691}, {"1280x1920", 1280, 1920}, {"1920x1080 fullscreen", 1920, 1080}};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

double mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / double(v.size());
}

// ---- Child: one window size, every arm

struct Arm {
    const char* name = "";
    bool gl = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<eng::sdl::SceneRenderer> scene;
    std::vector<double> ms;
};

int rendererIndex(const char* name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
    }
    return -1;
}

std::string glRendererName() {
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* s = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
    return s ? reinterpret_cast<const char*>(s) : "?";
}

bool openArm(Arm& a, int x, int w, int h) {
    Uint32 flags = a.gl ? SDL_WINDOW_OPENGL : 0;
    if (h == 1080) flags |= SDL_WINDOW_BORDERLESS;
    a.window = SDL_CreateWindow(a.name, x, 0, w, h, flags);
    if (!a.window) return false;
    if (a.gl) {
        int index = rendererIndex("opengl");
        a.renderer = index < 0 ? nullptr : SDL_CreateRenderer(a.window, index, SDL_RENDERER_ACCELERATED);
    } else {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        a.renderer = SDL_CreateRenderer(a.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!a.renderer) return false;
    a.scene = std::make_unique<eng::sdl::SceneRenderer>(a.renderer);
    return true;
}

// glFinish: a GL frame counts until its pixels are done.
void finishGl() {
    using Finish = void (*)();
    static auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));
    if (finish) finish();
}

int child(int w, int h, int rounds) {
    eng::setLogToStderr(false);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("error %s\n", SDL_GetError());
        return 1;
    }
    const bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
    std::vector<Arm> arms;
    for (const char* name : {"software", "gl", "software-again"}) {
        if (std::strcmp(name, "gl") == 0 && !x11) continue;
        arms.emplace_back();
        arms.back().name = name;
        arms.back().gl = std::strcmp(name, "gl") == 0;
    }

    eng::headless::Harness harness{app::automationHooks()};
    harness.must("seed 5");
    harness.session().setAutoplay(true);
    harness.start();
    harness.wait(2000);
    auto& run = gameView::run();
    run.height = kDensestBand + 1;
    harness.wait(20000);  // the rows made since come from the band

    for (size_t i = 0; i < arms.size(); ++i) {
        if (!openArm(arms[i], static_cast<int>(i) * w, w, h)) {
            std::printf("error %s: %s\n", arms[i].name, SDL_GetError());
            return 1;
        }
        if (arms[i].gl) std::printf("glrenderer %s\n", glRendererName().c_str());
    }
    eng::sdl::FrameState state;
    auto drawArm = [&](Arm& a) {
        auto t0 = Clock::now();
        a.scene->drawFrame(state);
        a.scene->present();  // as the game shows its frames
        if (a.gl) finishGl();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    auto step = [&] {
        if (run.height < kDensestBand || harness.state()["screen"] != "gameView") {
            run.height = kDensestBand + 1;  // a new run: back into the band
            harness.wait(20000);
        }
        auto t0 = Clock::now();
        harness.session().tick();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    for (int i = 0; i < 120; ++i) {  // warm: textures decoded, texts rendered
        step();
        for (auto& a : arms) drawArm(a);
        SDL_PumpEvents();
    }
    std::mt19937 rng(4242);
    std::vector<size_t> order(arms.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<double> glOverSoft, againOverSoft;
    for (int i = 0; i < rounds; ++i) {
        const double stepMs = step();
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<double> t(arms.size());
        for (size_t k : order) t[k] = stepMs + drawArm(arms[k]);
        for (size_t k = 0; k < arms.size(); ++k) arms[k].ms.push_back(t[k]);
        if (x11) glOverSoft.push_back(t[1] / t[0]);
        againOverSoft.push_back(t.back() / t[0]);
        SDL_PumpEvents();
        if (i % 600 == 0) eng::takeLogLines();
    }
    for (auto& a : arms)
        std::printf("arm %s %.3f %.3f %.1f\n", a.name, percentile(a.ms, 0.5), percentile(a.ms, 0.99),
                    1000.0 / mean(a.ms));
    if (x11) std::printf("ratio gl %.3f\n", percentile(glOverSoft, 0.5));
    std::printf("ratio again %.3f\n", percentile(againOverSoft, 0.5));
    std::fflush(stdout);
    for (auto& a : arms) {
        a.scene.reset();
        SDL_DestroyRenderer(a.renderer);
        SDL_DestroyWindow(a.window);
    }
    SDL_Quit();
    return 0;
}

// ---- Parent: Xvfb, CPU sets, the children, the table

bool onPath(const char* exe) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= p.size();) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        if (access((p.substr(start, end - start) + "/" + exe).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A virtual X server wide enough for three windows side by side; its display number.
struct Xvfb {
    pid_t pid = 0;
    int display = -1;
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "5800x2000x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            return false;
        }
        char buf[32] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n > 0) display = std::atoi(buf);
        return display >= 0;
    }
    ~Xvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct ArmResult {
    std::string name;
    double median = 0, p99 = 0, fps = 0;
};

struct Setting {
    std::vector<ArmResult> arms;
    double glRatio = 0, againRatio = 0;
    std::string glRenderer, error;
};

Setting parse(const std::string& out) {
    Setting s;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        start = end + 1;
        char name[64];
        ArmResult a;
        double v = 0;
        if (std::sscanf(line.c_str(), "arm %63s %lf %lf %lf", name, &a.median, &a.p99, &a.fps) == 4) {
            a.name = name;
            s.arms.push_back(a);
        } else if (std::sscanf(line.c_str(), "ratio gl %lf", &v) == 1) {
            s.glRatio = v;
        } else if (std::sscanf(line.c_str(), "ratio again %lf", &v) == 1) {
            s.againRatio = v;
        } else if (line.rfind("glrenderer ", 0) == 0) {
            s.glRenderer = line.substr(11);
        } else if (line.rfind("error ", 0) == 0) {
            s.error = line.substr(6);
        }
    }
    return s;
}

// Runs the child with stdout captured.
std::string runCaptured(const std::vector<std::string>& argv,
                        const std::vector<std::pair<std::string, std::string>>& env) {
    auto scratch = bench::makeTempDir("zz-frame-");
    std::string outFile = (scratch / "out").string();
    bench::SpawnArgs spawn(argv, env);
    auto& args = spawn.args;
    auto& envp = spawn.envp;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    std::string out;
    if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data()) == 0) {
        waitpid(pid, nullptr, 0);
        std::FILE* f = std::fopen(outFile.c_str(), "r");
        char buf[4096];
        size_t n = 0;
        while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        if (f) std::fclose(f);
    }
    posix_spawn_file_actions_destroy(&fa);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return out;
}

// The first `n` CPUs this process may use.
cpu_set_t firstCpus(const cpu_set_t& all, int n) {
    cpu_set_t out;
    CPU_ZERO(&out);
    for (int c = 0; c < CPU_SETSIZE && n > 0; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &out);
            --n;
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 4 && std::strcmp(argv[1], "--child") == 0)
        return child(std::atoi(argv[2]), std::atoi(argv[3]), std::max(30, std::atoi(argv[4])));
    const int rounds = argc > 1 ? std::max(30, std::atoi(argv[1])) : 600;
    cpu_set_t all;
    CPU_ZERO(&all);
    sched_getaffinity(0, sizeof all, &all);
    const int cpus = CPU_COUNT(&all);
    const bool haveX = onPath("Xvfb");
    std::printf("frame_bench: the densest climb, one step + draw + present per frame, %d rounds per setting, %s\n",
                rounds, haveX ? "under Xvfb" : "no Xvfb: software on the dummy driver only");
    std::printf("  %-22s %-7s %-15s %9s %9s %7s   %s\n", "window", "cores", "renderer", "median", "p99", "fps",
                "paired ratio");
    int status = 0;
    // Each phase's X server stays up to the end: a display number freed a
    // moment ago may not take a new server at once.
    std::vector<std::unique_ptr<Xvfb>> servers;
    for (int pinned = 0; pinned < 2; ++pinned) {
        cpu_set_t set = pinned ? firstCpus(all, 2) : all;
        if (pinned && cpus < 2) continue;
        sched_setaffinity(0, sizeof set, &set);  // the X server and the child inherit it
        std::vector<std::pair<std::string, std::string>> env;
        // A fresh X server; without one, the dummy driver.
        auto newServer = [&] {
            env = {{"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", "dummy"}};
            if (!haveX) return;
            servers.push_back(std::make_unique<Xvfb>());
            if (!servers.back()->start()) {
                std::printf("  Xvfb did not start\n");
                return;
            }
            env = {{"SDL_AUDIODRIVER", "dummy"},
                   {"SDL_VIDEODRIVER", "x11"},
                   {"DISPLAY", ":" + std::to_string(servers.back()->display)}};
        };
        newServer();
        const std::string coreLabel = pinned ? "2" : std::to_string(cpus);
        for (const Size& s : kSizes) {
            Setting r;
            // Another program's server may take the display number at the same moment: then again.
            for (int attempt = 0; attempt < 3; ++attempt) {
                r = parse(runCaptured({bench::selfExe().string(), "--child", std::to_string(s.w), std::to_string(s.h),
                                       std::to_string(rounds)},
                                      env));
                if (r.error.find("x11") == std::string::npos) break;
                newServer();
            }
            if (!r.error.empty() || r.arms.empty()) {
                std::printf("  %-22s %-7s failed: %s\n", s.label, coreLabel.c_str(),
                            r.error.empty() ? "no figures" : r.error.c_str());
                status = 1;
                continue;
            }
            for (const ArmResult& a : r.arms) {
                std::string ratio;
                if (a.name == "gl") ratio = "gl / software " + std::to_string(r.glRatio).substr(0, 5);
                if (a.name == "software-again") ratio = "A/A " + std::to_string(r.againRatio).substr(0, 5);
                std::printf("  %-22s %-7s %-15s %6.2f ms %6.2f ms %7.0f   %s\n", s.label, coreLabel.c_str(),
                            a.name.c_str(), a.median, a.p99, a.fps, ratio.c_str());
            }
            if (!r.glRenderer.empty() && pinned == 0 && &s == &kSizes[0])
                std::printf("  (GL renderer: %s)\n", r.glRenderer.c_str());
        }
    }
    sched_setaffinity(0, sizeof all, &all);
    std::printf("  goal: 60 Hz at full HD without a GPU on two cores: median <= 8 ms, p99 <= 16 ms\n");
    return status;
}
