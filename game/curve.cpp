/*
 * Builds the character and squid sprites and moves the character along the path of a jump.
 * getCurve fills a table of samples from A to B, and the stepper that load puts on the tick visits
 * every tenth one, turning and placing the latest plane from getPlane. The virus path has a table
 * of its own, which only draws a line. Everything lives in one State, which reset puts back to its
 * defaults and atRest compares with them.
 */
#include "game/curve.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

#include "engine/engine.h"
#include "engine/system/log.h"
#include "progress/database.h"

namespace curve {
namespace {

struct State {
    std::array<eng::Point, kSamples> jump{};
    std::array<eng::Point, kSamples> virus{};
    int jumpCount = 0;  // samples in the jump table: none before the first path
    int k = 2;          // the next sample to visit, 1-based
    std::optional<eng::Point> previous;
    eng::Ref<game::Plane> plane;
    eng::ListenerId stepper = 0;
    std::shared_ptr<const eng::ImageSheet> squidSheet;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

// Control points A, A, B, B put every sample on the segment, at 3t^2 - 2t^3
// of the way: close together at both ends.
void fill(std::array<eng::Point, kSamples>& table, float ax, float ay, float bx, float by) {
    for (int i = 0; i < kSamples; ++i) {
        const double t = i / 100.0;
        // Half way, at i = 50, f is 0.5, while at i = 10 it is only 0.028. The last sample, i =
        // 99, gives about 0.9997, so the table stops just short of B.
        const double f = 3 * t * t - 2 * t * t * t;
        table[size_t(i)] = {float(ax + (bx - ax) * f), float(ay + (by - ay) * f)};
    }
}

// The points are stored relative to the first sample, where the line itself is placed, so moving
// the line moves the whole path. The model starts at the same place, ready for the scroll to add
// to. The count must not exceed kSamples.
eng::Ref<game::PathLine> makeLine(const std::array<eng::Point, kSamples>& table, int count) {
    auto line = std::make_unique<game::PathLine>();
    line->x = table[0].x;
    line->y = table[0].y;
    line->points.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        line->points.push_back({table[size_t(i)].x - line->x, table[size_t(i)].y - line->y});
    line->color = {0, 0, 0, 50.0f / 255.0f};
    line->strokeWidth = 6;
    line->mx = line->x;
    line->my = line->y;
    return eng::scene().add(nullptr, std::move(line));
}

void visit(const eng::Point& p) {
    State& s = state();
    if (s.previous) {
        // Straight up is -90 degrees for atan2 with y growing downwards, so adding 90 makes it 0;
        // 30 right and 30 up gives 45. Only a step that goes up passes the test below, and a
        // level, falling or repeated sample leaves the plane alone.
        const double angle =
            std::atan2(double(p.y - s.previous->y), double(p.x - s.previous->x)) * 180.0 / std::numbers::pi + 90.0;
        if (angle > -90 && angle < 90) {
            if (game::Plane* plane = s.plane.get()) {
                plane->x = p.x;
                plane->y = p.y;
                plane->rotation = float(angle);
            }
        }
    }
    // The first sample of a path is only remembered, since a direction needs two.
    s.previous = p;
}

void step(const eng::FrameEvent&) {
    State& s = state();
    if (s.k < s.jumpCount) {
        visit(s.jump[size_t(s.k - 1)]);
        // From 2 the visits go 12, 22 and so on to 92; then k is 102, past the table, which
        // getCurve takes as a finished path.
        s.k += 10;
    } else {
        // Forgotten so that the next path does not take its first direction from the end of this
        // one.
        s.previous.reset();
    }
}

eng::SpriteSequence sequence(const char* name, std::vector<int> frames, int ms, int loops) {
    eng::SpriteSequence seq;
    seq.name = name;
    seq.frames = std::move(frames);
    seq.timeMs = ms;
    seq.loopCount = loops;
    return seq;
}

}  // namespace

const std::array<Character, 5>& characters() {
    static const std::array<Character, 5> table = {{
        {"one", "assets/game_jiqiren_1.png", 82, 106, 5, {1, 2, 3}, 300, {4, 5}, 400, "assets/gameover_1.png"},
        {"two", "assets/game_jiqiren_4.png", 84, 88, 4, {2, 3, 1}, 300, {4}, 300, "assets/gameover_5.png"},
        {"three", "assets/game_jiqiren_2.png", 147, 125, 6, {1, 2, 3}, 200, {4, 5, 6}, 200, "assets/gameover_2.png"},
        {"four",
         "assets/game_jiqiren_5.png",
         176,
         152,
         8,
         {5, 4, 3, 2, 1, 2, 3, 4},
         600,
         {6, 7, 8},
         600,
         "assets/gameover_3.png"},
        {"five",
         "assets/game_jiqiren_3.png",
         90,
         106,
         8,
         {1, 2, 3, 4, 5, 6, 7, 8},
         600,
         {1, 2, 3, 4, 5, 6, 7, 8},
         600,
         "assets/gameover_4.png"},
    }};
    return table;
}

const Character& character(const std::string& type) {
    for (const Character& c : characters())
        if (type == c.type) return c;
    eng::log("[curve] unknown character type \"" + type + "\", using \"one\"");
    return characters()[0];
}

void load() {
    State& s = state();
    // An id alone does not prove the stepper still runs, so one that has left the tick is
    // registered again.
    if (s.stepper && eng::ticks().has(s.stepper)) return;
    s.stepper = eng::ticks().add(step);
}

eng::Ref<game::Plane> getPlane() {
    std::optional<std::string> type = database::getPlayerType();
    // A player with no stored type gets character "one".
    return getPlane(type ? *type : std::string("one"));
}

eng::Ref<game::Plane> getPlane(const std::string& type) {
    const Character& c = character(type);
    auto sheet = eng::newImageSheet(c.sheet, c.frameWidth, c.frameHeight, c.frames);
    auto plane = std::make_unique<game::Plane>();
    for (int i = 1; i <= c.frames; ++i) plane->frames.push_back({sheet, i});
    plane->sequences.push_back(sequence("planeRun", c.run, c.runMs, 0));
    plane->sequences.push_back(sequence("planeEat", c.eat, c.eatMs, 1));
    plane->path = c.gameOverImage;
    plane->setSequence("planeRun");
    eng::Ref<game::Plane> ref = eng::scene().add(nullptr, std::move(plane));
    // From here the stepper moves this sprite, and the one before it stays where it is.
    state().plane = ref;
    return ref;
}

Jump getCurve(float ax, float ay, float bx, float by) {
    State& s = state();
    // Only a finished path starts again at sample 2. One under way, say at 42, goes on from 42 in
    // the refilled table.
    if (s.k > kSamples) s.k = 2;
    fill(s.jump, ax, ay, bx, by);
    s.jumpCount = kSamples;
    // Half the samples are 0 to 49, which cover about 48.5 percent of the distance because of the
    // easing.
    return {makeLine(s.jump, kSamples / 2), s.plane};
}

eng::Ref<game::PathLine> getLine(float ax, float ay, float bx, float by) {
    State& s = state();
    // Its own table keeps the plane's path and the stepper's position untouched.
    fill(s.virus, ax, ay, bx, by);
    return makeLine(s.virus, kSamples);
}

eng::Ref<game::Squid> getSquid() {
    // Frame 5 is left out here because it is the whole of "squidbing".
    static const std::vector<int> run = {1, 2, 3, 4, 6, 7, 8, 9};
    State& s = state();
    // The sheet is kept between squids and made again only after a reset.
    if (!s.squidSheet) s.squidSheet = eng::newImageSheet("assets/squid.png", 70, 94, 9);
    const auto& sheet = s.squidSheet;
    auto squid = std::make_unique<game::Squid>();
    for (int i = 1; i <= 9; ++i) squid->frames.push_back({sheet, i});
    squid->sequences.push_back(sequence("squidRun", run, 600, 0));
    squid->sequences.push_back(sequence("squidbing", {5}, 100, 0));
    squid->setSequence("squidRun");
    squid->play();
    return eng::scene().add(nullptr, std::move(squid));
}

int nextSample() { return state().k; }
const std::array<eng::Point, kSamples>& jumpSamples() { return state().jump; }
const std::array<eng::Point, kSamples>& virusSamples() { return state().virus; }

void reset() {
    State& s = state();
    // The listener goes first, as its id is lost when the state is replaced.
    if (s.stepper) eng::ticks().remove(s.stepper);
    s = State{};
}

bool atRest() { return state() == State{}; }

}  // namespace curve
