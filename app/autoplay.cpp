// The player bot of --autoplay. It looks at what is on screen, as a player
// would, and taps: the play button on the menu, a reachable node in a run.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "app/app.h"
#include "kernel/screens.h"
#include "engine/engine.h"
#include "engine/system/clock.h"

namespace app {
namespace {

constexpr uint64_t kSettleMs = 600;  // lets the field come to rest after a jump
constexpr uint64_t kLookMs = 200;    // between looks when nothing can be done
constexpr float kRingImageSize = 300.5f;
constexpr float kReachPerRingScale = 180;
constexpr float kMargin = 6;  // keeps taps clear of the reach's edge

struct Bot {
    bool fingerDown = false;
    float x = 0, y = 0;
    uint64_t nextLookMs = 0;
    uint64_t lastFrame = 0;
    bool operator==(const Bot&) const = default;
};
Bot& bot() {
    static Bot b;
    return b;
}

// Every shown object, in drawing order.
template <class Visit>
void eachShown(const eng::Group& group, Visit& visit) {
    for (size_t i = 0; i < group.numChildren(); ++i) {
        const eng::DisplayObject& o = *group.child(i);
        if (o.isRemoved() || !o.isVisible) continue;
        if (o.kind() == eng::ObjectKind::Group)
            eachShown(static_cast<const eng::Group&>(o), visit);
        else
            visit(o);
    }
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

void tap(float x, float y, uint64_t waitMs) {
    Bot& b = bot();
    eng::input().touch(eng::TouchPhase::Began, x, y);
    b.fingerDown = true;
    b.x = x;
    b.y = y;
    b.nextLookMs = eng::nowMs() + waitMs;
}

void onMenu() {
    const eng::DisplayObject* play = nullptr;
    auto visit = [&](const eng::DisplayObject& o) {
        if (o.kind() == eng::ObjectKind::Image &&
            static_cast<const eng::Image&>(o).file == "assets/main_play.png")
            play = &o;
    };
    eachShown(eng::scene().stage(), visit);
    if (!play) return;
    eng::Bounds b = play->contentBounds();
    tap(b.centerX(), b.centerY(), kSettleMs);
}

void inRun() {
    const float cx = eng::display().contentWidth() / 2, cy = eng::display().contentHeight() / 2;
    float reach = 0;
    bool found = false;
    float bestX = 0, bestY = 0;
    auto ring = [&](const eng::DisplayObject& o) {
        if (o.kind() != eng::ObjectKind::Image) return;
        const std::string& file = static_cast<const eng::Image&>(o).file;
        if (startsWith(file, "assets/round0") && file != "assets/round05.png")
            reach = o.contentBounds().width() / kRingImageSize * kReachPerRingScale;
    };
    eachShown(eng::scene().stage(), ring);
    // A live node shows a resting coloured dot (the black dot is dead, a burst bubble is gone).
    auto node = [&](const eng::DisplayObject& o) {
        if (o.kind() != eng::ObjectKind::Sprite || o.alpha < 0.5f) return;
        const eng::FrameRef& f = static_cast<const eng::Sprite&>(o).currentFrame();
        if (!f.sheet || f.sheet->file != "assets/dot.png" || f.frame == 1) return;
        const eng::Bounds b = o.contentBounds();
        const float x = b.centerX(), y = b.centerY();
        const float dx = x - cx, dy = y - cy;
        if (y >= cy - 1 || std::sqrt(dx * dx + dy * dy) > reach - kMargin) return;
        if (!found || y < bestY) {
            found = true;
            bestX = x;
            bestY = y;
        }
    };
    eachShown(eng::scene().stage(), node);
    if (found)
        tap(bestX, bestY, kSettleMs);
    else
        bot().nextLookMs = eng::nowMs() + kLookMs;
}

}  // namespace

void autoplayTick() {
    Bot& b = bot();
    // The engine was started afresh (tests do it in one process): forget the old game.
    if (eng::frameCount() < b.lastFrame) b = Bot{};
    b.lastFrame = eng::frameCount();
    const uint64_t now = eng::nowMs();
    if (b.fingerDown) {
        eng::input().touch(eng::TouchPhase::Ended, b.x, b.y);
        b.fingerDown = false;
        return;
    }
    if (now < b.nextLookMs) return;
    const std::string& screen = screens::currentScreen();
    if (screen == "gameView")
        inRun();
    else if (screen == "mainView")
        onMenu();
}

void resetAutoplay() { bot() = Bot{}; }
bool autoplayAtRest() { return bot() == Bot{}; }

}  // namespace app
