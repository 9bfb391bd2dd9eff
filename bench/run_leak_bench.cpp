// A thousand runs in one process, each left by one of the ways out of a run
// in turn: the overlay's menu, the overlay's restart (then its menu), the game
// over, a continue item and then the game over. Back on the menu after runs 1,
// 100 and 1000 it reports the engine's live counts and the resident memory;
// neither should grow.
//
//   build/bench/run_leak_bench [--runs N] [--seed S]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "engine/system/log.h"
#include "game/climb.h"
#include "game/runState.h"
#include "progress/database.h"

namespace {

struct Options {
    int runs = 1000;
    int seed = 11;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs"))
            o.runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seed"))
            o.seed = std::atoi(argv[i + 1]);
    }
    return o;
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

enum class Way { Menu, Restart, GameOver, ContinueThenGameOver };
const char* wayName(Way w) {
    switch (w) {
        case Way::Menu: return "menu";
        case Way::Restart: return "restart";
        case Way::GameOver: return "game over";
        case Way::ContinueThenGameOver: return "continue, game over";
    }
    return "?";
}

class Runs {
public:
    explicit Runs(int seed) {
        h_.must("seed " + std::to_string(seed));
        h_.start();
        h_.wait(1000);
    }

    void play(Way way) {
        h_.must("tap-image assets/main_play.png");
        h_.wait(300);
        switch (way) {
            case Way::Menu:
                jump();
                overlay("assets/pause_menu.png");
                break;
            case Way::Restart:
                jump();
                overlay("assets/pause_restart.png");
                jump();
                overlay("assets/pause_menu.png");
                break;
            case Way::GameOver:
                runOut();
                resultsToMenu();
                break;
            case Way::ContinueThenGameOver:
                database::updateAlive("one", "true");  // as the shop would
                runOut();
                h_.must("tap-image assets/save_me_yes.png");
                runOut();
                resultsToMenu();
                break;
        }
        h_.wait(500);
        // What the recorders kept for a test to read, so that only the game's own memory is left.
        eng::takeLogLines();
        h_.must("dump audio");
    }

    nlohmann::json state() { return h_.state(); }

private:
    // A plain landing a short step up and to the side, as a tap there would make.
    void jump() {
        const float w = eng::display().contentWidth(), h = eng::display().contentHeight();
        game::Node* node = gameView::createNode(game::Kind::Normal, w / 2 + 20, h / 2 - 60).get();
        if (!node) return;
        eng::TouchEvent ev;
        ev.x = node->x;
        ev.y = node->y;
        node->dispatchTouch(ev);
        h_.wait(1100);
    }
    void overlay(const char* button) {
        h_.must("tap-image assets/game_pause.png");
        h_.must(std::string("tap-image ") + button);
        h_.wait(300);
    }
    void runOut() {
        jump();
        h_.wait(5000);
        if (!gameView::run().over) std::fprintf(stderr, "the countdown did not run out\n");
    }
    void resultsToMenu() {
        h_.wait(1800);
        for (int i = 0; i < 60 && h_.state()["screen"] != "mainView"; ++i) {
            const nlohmann::json s = h_.state();
            if (s.value("nameEntry", false))
                h_.run("submit");
            else if (s.value("buttonsLive", false))
                h_.must("tap-image assets/score_menu.png");
            h_.wait(300);
        }
    }

    eng::headless::Harness h_{app::automationHooks()};
};

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    eng::setLogToStderr(false);
    Runs runs(o.seed);
    std::printf("%6s  %-20s  %8s  %7s  %6s  %6s  %5s  %6s  %9s  %4s  %8s  %s\n", "run", "left by", "objects", "timers",
                "tweens", "ticks", "events", "cycle", "keys", "capt", "RSS kB", "screen");
    for (int i = 1; i <= o.runs; ++i) {
        const Way way = Way((i - 1) % 4);
        runs.play(way);
        if (i == 1 || i == 100 || i == o.runs || i % 250 == 0) {
            const nlohmann::json s = runs.state();
            const nlohmann::json& e = s["engine"];
            std::printf("%6d  %-20s  %8d  %7d  %6d  %6d  %5d  %6d  %9d  %4d  %8ld  %s\n", i, wayName(way),
                        e["objects"].get<int>(), e["timers"].get<int>(), e["tweens"].get<int>(), e["ticks"].get<int>(),
                        e["events"].get<int>(), e["lifecycle"].get<int>(), e["keys"].get<int>(),
                        e["captures"].get<int>(), residentKb(), s["screen"].get<std::string>().c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
