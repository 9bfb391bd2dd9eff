#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "game/climb.h"
#include "game/gameView.h"
#include "game/runState.h"

using game::Kind;
using game::Mode;

// A started game with a run in front, entered through the menu's play button.
class GameRun : public testing::Test {
protected:
    eng::headless::Harness h{app::automationHooks()};

    void enterRun(int seed = 7, const std::string& device = "") {
        h.must("seed " + std::to_string(seed));
        if (!device.empty()) h.must("device " + device);
        h.start();
        h.wait(100);
        h.must("tap-image assets/main_play.png");
        ASSERT_EQ(h.state()["screen"], "gameView");
        h.must("dump audio");
        h.logLines();
    }

    static gameView::RunState& run() { return gameView::run(); }
    static float W() { return eng::display().contentWidth(); }
    static float H() { return eng::display().contentHeight(); }
    static float distance(const game::Node& n) { return std::hypot(W() / 2 - n.x, H() / 2 - n.y); }

    // A live, listening node above the centre whose distance from it lies in [lo, hi).
    static game::Node* nodeAt(float lo, float hi) {
        for (auto& ref : run().field.nodes()) {
            game::Node* n = ref.get();
            if (n && n->isAlive && n->hasTouchListener() && n->y < H() / 2 && distance(*n) >= lo && distance(*n) < hi)
                return n;
        }
        return nullptr;
    }

    // A new node; the test fails at once when none was made.
    static game::Node& make(Kind kind, float x, float y) {
        game::Node* n = gameView::createNode(kind, x, y).get();
        if (!n) throw std::runtime_error(std::string("no node made of kind ") + game::kindName(kind));
        return *n;
    }

    // Sends a touch straight to a node's listener; true when it was handled (a jump).
    static bool touch(game::Node& n, eng::TouchPhase phase = eng::TouchPhase::Began, bool synthetic = false) {
        eng::TouchEvent ev;
        ev.phase = phase;
        ev.x = n.x;
        ev.y = n.y;
        if (synthetic) {
            ev.synthetic = true;
            ev.fields["isRunning"] = "true";
        }
        return n.dispatchTouch(ev);
    }

    bool logged(const std::string& line) {
        for (const auto& l : h.logLines())
            if (l == line) return true;
        return false;
    }
};
