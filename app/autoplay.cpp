// The player bot of --autoplay. It looks at what is on screen, as a player
// would, and taps: the play button on the menu, a reachable node in a run
// (a tool's first, away from bombs; fast while the bolted tool runs),
// the continue offer's yes, resume on the pause overlay, and after a run it
// keeps the offered name and plays again.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/app.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/native/text_field.h"
#include "engine/system/clock.h"
#include "game/runState.h"
#include "game/tools.h"
#include "kernel/screens.h"

namespace app {
namespace {

constexpr uint64_t kSettleMs = 600;  // lets the field come to rest after a jump
constexpr uint64_t kLookMs = 200;    // between looks when nothing can be done
constexpr float kRingImageSize = 300.5f;
constexpr float kReachPerRingScale = 180;
constexpr float kMargin = 6;  // keeps taps clear of the reach's edge
constexpr uint64_t kBoltedTapMs = 150;
constexpr float kBlastRadius = 110;  // the widest a bomb bursts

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

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

void tap(float x, float y, uint64_t waitMs) {
    Bot& b = bot();
    eng::input().touch(eng::TouchPhase::Began, x, y);
    b.fingerDown = true;
    b.x = x;
    b.y = y;
    b.nextLookMs = eng::nowMs() + waitMs;
}

// The topmost shown image of that file, if any.
const eng::DisplayObject* shownImage(std::string_view file) {
    const eng::DisplayObject* found = nullptr;
    auto visit = [&](const eng::DisplayObject& o) {
        if (o.kind() == eng::ObjectKind::Image && static_cast<const eng::Image&>(o).file == file) found = &o;
    };
    eachShown(eng::scene().stage(), visit);
    return found;
}

// Taps the image's centre; false when it is not on screen.
bool tapImage(std::string_view file) {
    const eng::DisplayObject* o = shownImage(file);
    if (!o) return false;
    const eng::Bounds b = o->contentBounds();
    tap(b.centerX(), b.centerY(), kSettleMs);
    return true;
}

void onMenu() { tapImage("assets/main_play.png"); }

// The name entry keeps the name it offers; then play again, once its buttons are live.
void onResults() {
    if (eng::TextField* field = eng::focusedTextField()) {
        field->submit();
        bot().nextLookMs = eng::nowMs() + kLookMs;
        return;
    }
    if (!tapImage("assets/score_restart.png")) bot().nextLookMs = eng::nowMs() + kLookMs;
}

// What the bot sees of a run: the ring (its reach and which tool it shows),
// the live dots above the centre and the lit bombs.
struct Look {
    float reach = 0;
    bool sprintRing = false;  // the ring a sprint shows
    bool comboBadge = false;
    struct Dot {
        float x, y, distance;  // from the centre
        int frame;             // 2 plain, 3 to 6 a tool
    };
    std::array<Dot, 48> dots{};
    size_t dotCount = 0;
    std::array<eng::Point, 16> bombs{};
    size_t bombCount = 0;
};

Look look() {
    const float cx = eng::display().contentWidth() / 2, cy = eng::display().contentHeight() / 2;
    Look l;
    // The ring is drawn after the dots: their reach is judged once all is seen.
    auto see = [&](const eng::DisplayObject& o) {
        if (o.kind() == eng::ObjectKind::Image) {
            const std::string& file = static_cast<const eng::Image&>(o).file;
            if (startsWith(file, "assets/round0") && file != "assets/round05.png") {
                l.reach = o.contentBounds().width() / kRingImageSize * kReachPerRingScale;
                l.sprintRing = file == "assets/round03.png";
            }
            if (file == "assets/combo.png") l.comboBadge = true;
            return;
        }
        if (o.kind() != eng::ObjectKind::Sprite || o.alpha < 0.5f) return;
        const eng::FrameRef& f = static_cast<const eng::Sprite&>(o).currentFrame();
        if (!f.sheet) return;
        const eng::Bounds b = o.contentBounds();
        // A lit bomb (frame 7 is a frozen one, which never blasts).
        if (f.sheet->file == "assets/bomb.png") {
            if (f.frame != 7 && l.bombCount < l.bombs.size()) l.bombs[l.bombCount++] = {b.centerX(), b.centerY()};
            return;
        }
        // A live node shows a resting coloured dot (the black dot is dead, a burst bubble is gone).
        if (f.sheet->file != "assets/dot.png" || f.frame == 1) return;
        const float x = b.centerX(), y = b.centerY();
        if (y >= cy - 1) return;
        if (l.dotCount < l.dots.size()) l.dots[l.dotCount++] = {x, y, std::hypot(x - cx, y - cy), f.frame};
    };
    eachShown(eng::scene().stage(), see);
    return l;
}

void inRun() {
    const Look l = look();
    // A sprint jumps by itself: a player waits.
    if (l.sprintRing) {
        bot().nextLookMs = eng::nowMs() + kLookMs;
        return;
    }
    // The bolted tool: every tap jumps, so tap fast.
    if (l.comboBadge) {
        tap(eng::display().contentWidth() / 2, eng::display().contentHeight() / 4, kBoltedTapMs);
        return;
    }
    // A tool first, then away from lit bombs (their blasts thin out the nodes
    // around where the bot lands), then the highest.
    auto score = [&](const Look::Dot& d) {
        float s = -d.y;
        if (d.frame >= 3) s += 10000;
        for (size_t i = 0; i < l.bombCount; ++i)
            if (std::hypot(d.x - l.bombs[i].x, d.y - l.bombs[i].y) < kBlastRadius) s -= 1000;
        return s;
    };
    const Look::Dot* best = nullptr;
    for (size_t i = 0; i < l.dotCount; ++i) {
        const Look::Dot& d = l.dots[i];
        if (d.distance <= l.reach - kMargin && (!best || score(d) > score(*best))) best = &d;
    }
    if (best)
        tap(best->x, best->y, kSettleMs);
    else
        bot().nextLookMs = eng::nowMs() + kLookMs;
}

}  // namespace

namespace {
// An open alert blocks the screen beneath, as for a player: the bot answers it
// the way that keeps playing (stay in the game, ask again later, decline).
bool answerAlert() {
    const auto& alerts = eng::openAlerts();
    if (alerts.empty()) return false;
    const eng::Alert& top = alerts.back();
    size_t pick = 0;
    if (top.buttons.size() == 3) pick = 2;  // the rate prompt: later
    for (size_t i = 0; i < top.buttons.size(); ++i)
        if (top.buttons[i] == "Return" || top.buttons[i] == "No") pick = i;
    eng::answerAlert(top.id, int(pick) + 1);
    return true;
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
    if (answerAlert()) {
        b.nextLookMs = now + kLookMs;
        return;
    }
    const std::string& screen = screens::currentScreen();
    if (screen == "gameView") {
        if (!tapImage("assets/save_me_yes.png") && !tapImage("assets/pause_resume.png")) inRun();
    } else if (screen == "mainView") {
        onMenu();
    } else if (screen == "rankingView") {
        onResults();
    }
}

nlohmann::json autoplayReport() {
    const gameView::RunState::Tally& t = gameView::run().tally;
    nlohmann::json tools = nlohmann::json::object();
    for (size_t i = 0; i < gameView::kTools.size(); ++i) tools[game::modeName(gameView::kTools[i])] = t.tools[i];
    return {{"tools", tools}, {"bombsBlasted", t.blasts}, {"nodesBurst", t.burst}};
}

void resetAutoplay() { bot() = Bot{}; }
bool autoplayAtRest() { return bot() == Bot{}; }

}  // namespace app
