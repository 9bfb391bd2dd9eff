/*
 * Creates bombs and runs them on two repeating timers each, one for the countdown and one for the
 * drift. Both callbacks hold a ref to the body and return at once if it has gone. The drift step
 * and the frozen flag are shared by all bombs, so a freeze reaches them through their next timer
 * firing and not by a visit to each. When a countdown value reaches zero or less, the blast goes
 * out as "bombEvent" and its listener decides what is hit.
 */
#include "game/nodeFactory.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "engine/engine.h"
#include "engine/system/random.h"
#include "kernel/audio_channels.h"

namespace nodeFactory {
namespace {

constexpr uint32_t kCountdownMs = 900;
constexpr uint32_t kMoveMs = 50;
constexpr float kBodyRadius = 20;
constexpr float kCentreBox = 100;  // bombs come to rest this close to the centre
// The picture turns away from this point, in fixed numbers on every screen.
constexpr float kTurnX = 160, kTurnY = 240;

struct State {
    int speed = 2;      // units per 50 ms
    // Kept apart from speed so that a thaw can bring the step back after a freeze has set speed to
    // 0.
    int bandSpeed = 2;  // what the bands last asked for
    bool isBombBluing = false;
    std::shared_ptr<const eng::ImageSheet> sheet;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

void showSequence(eng::Sprite* image, const char* name) {
    if (!image) return;
    image->setSequence(name);
    image->play();
}

void blast(game::BombBody& body) {
    // Made once: a blast in a steady frame allocates nothing.
    static const std::string kBlastSound = "music/Squid expansion.mp3";
    showSequence(body.image.get(), "planeEat");
    if (!eng::audio().isPlaying(channels::kBlast)) channels::playIfIdle(kBlastSound, channels::kBlast);
    // Lives on the stack and is sent by address, so a listener must copy what it wants to keep.
    const BombEvent event{body, body.label, body.bcircle};
    eng::events().dispatch({"bombEvent", &event});
}

void countdownTick(const eng::Ref<game::BombBody>& ref, int n) {
    game::BombBody* body = ref.get();
    if (!body) return;
    // The timer keeps firing during a freeze, so n moves on while the value stands still. After
    // the thaw the value is worked out from the new n and does not carry on from the old one.
    if (state().isBombBluing) {
        showSequence(body->image.get(), "bing");
        return;
    }
    body->value = countdownValue(body->down, n);
    showSequence(body->image.get(), "planeRun");
    if (game::BombLabel* label = body->label.get()) label->setText(thousandths(body->value));
    if (body->value <= 0) blast(*body);
}

void drift(const eng::Ref<game::BombBody>& ref) {
    game::BombBody* body = ref.get();
    if (!body) return;
    if (eng::Sprite* image = body->image.get()) {
        // atan2 gives 0 for a bomb to the right of the point, and the added 90 makes straight
        // above the upright position: at (160, 40) the angle is -90, so the rotation is 0.
        const double turn = std::atan2(double(body->y - kTurnY), double(body->x - kTurnX));
        image->rotation = float(turn * 180 / std::numbers::pi + 90);
    }
    const float cx = W() / 2, cy = H() / 2;
    // Outside this window a bomb still turns but no longer moves.
    if (!(body->x > -50 && body->x < 3 * cx && body->y > -30 && body->y < 2 * cy + 40)) return;
    const float step = float(state().speed);
    // Each axis moves by itself and stops at the edge of the box. With the centre at 160 and a
    // step of 2, a bomb at x 40 goes right until it reaches 60, then stays.
    auto toward = [step](float v, float centre) {
        if (v < centre - kCentreBox) return step;
        if (v > centre + kCentreBox) return -step;
        return 0.0f;
    };
    const float dx = toward(body->x, cx), dy = toward(body->y, cy);
    body->x += dx;
    body->y += dy;
    body->mx += dx;
    body->my += dy;
    // The label is not a child of the body, so it must be given the same movement or it would stay
    // behind.
    if (game::BombLabel* label = body->label.get()) {
        label->x += dx;
        label->y += dy;
        label->mx += dx;
        label->my += dy;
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

// With down 1900, firing 1 gives 1900 - 1000 - 1000 = -100, firing 2 gives 900 - 100 = 800 and
// firing 3 gives 900 - 1100 = -200.
int countdownValue(int down, int n) {
    // Also keeps the remainder below from dividing by zero.
    if (down <= 0) return 0;
    // Widened first, as n * 1000 would overflow an int after about two million firings.
    const int64_t rest = (int64_t(n) * 1000) % down;
    return int(down - 1000 - rest);
}

std::string thousandths(int value) {
    // The sign is written separately because -500 / 1000 is 0 and would lose it.
    std::string out = value < 0 ? "-" : "";
    const int64_t a = std::llabs(int64_t(value));
    out += std::to_string(a / 1000);
    int64_t frac = a % 1000;
    if (frac == 0) return out;
    std::string digits = std::to_string(frac);
    // Restores the leading zeros that to_string drops: 50 becomes "050", then "05" after trimming,
    // so the result is "0.05". The trimming ends because frac is not 0 here.
    digits.insert(0, 3 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    return out + "." + digits;
}

Bomb createBombNode(float x, float y) {
    State& s = state();
    const int bcircle = eng::randomInt(70, 110);
    int down = 500;
    // Four draws on top of 500 give a base from 500 to 1900, with middle values likelier than the
    // ends.
    for (int most : {500, 400, 300, 200}) down += eng::randomInt(0, most);

    auto made = std::make_unique<game::BombBody>();
    made->name = "bomb";
    made->x = made->mx = x;
    made->y = made->my = y;
    made->bcircle = bcircle;
    made->down = down;
    made->value = down;
    game::BombBody& body = eng::scene().add(nullptr, std::move(made));
    eng::Circle& disc = eng::scene().newCircle(&body, 0, 0, kBodyRadius);
    disc.fill = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};

    // Loaded with the first bomb and shared by the later ones until a reset.
    if (!s.sheet) s.sheet = eng::newImageSheet("assets/bomb.png", 90, 90, 7);
    std::vector<eng::FrameRef> frames;
    for (int f = 1; f <= 7; ++f) frames.push_back({s.sheet, f});
    eng::Sprite& image =
        eng::scene().newSprite(&body, std::move(frames),
                               {sequence("planeRun", {1, 2, 1, 3}, 300, 0), sequence("planeEat", {4, 5, 6}, 100, 1),
                                sequence("bing", {7}, 100, 0)});
    // A bomb made during a freeze must start with the frozen picture; otherwise it would look lit
    // until its first countdown firing.
    showSequence(&image, s.isBombBluing ? "bing" : "planeRun");
    body.image = image;

    auto text = std::make_unique<game::BombLabel>();
    text->name = "bombLabel";
    text->setText(thousandths(down));
    text->size = 12;
    text->color = {0, 0, 0, 0};
    text->x = text->mx = x;
    text->y = text->my = y;
    game::BombLabel& label = eng::scene().add(nullptr, std::move(text));
    body.label = label;

    const eng::Ref<game::BombBody> ref(body);
    // Owned by the body: once it is gone they end quietly.
    body.countdownTimer = eng::timers().start(
        kCountdownMs, 0, [ref](const eng::TimerEvent& e) { countdownTick(ref, e.count); }, body.handle());
    body.moveTimer = eng::timers().start(
        kMoveMs, 0, [ref](const eng::TimerEvent&) { drift(ref); }, body.handle());
    return {ref, eng::Ref<game::BombLabel>(label)};
}

void removeBombNode(game::BombBody& body) {
    eng::timers().cancel(body.countdownTimer);
    eng::timers().cancel(body.moveTimer);
    if (eng::Sprite* image = body.image.get()) image->removeSelf();
    body.removeSelf();
}

void pasueTime(game::BombBody& body) {
    eng::timers().pause(body.countdownTimer);
    eng::timers().pause(body.moveTimer);
}

void resumeTime(game::BombBody& body) {
    eng::timers().resume(body.countdownTimer);
    eng::timers().resume(body.moveTimer);
}

void bombPause(game::BombBody*) {
    state().speed = 0;
    state().isBombBluing = true;
}

void bombResume(game::BombBody* body) {
    state().speed = state().bandSpeed;
    if (body) showSequence(body->image.get(), "planeRun");
}

void setSpeed(int step) {
    // Overwrites the present step as well, so a call during a freeze would set the bombs moving
    // again.
    state().bandSpeed = step;
    state().speed = step;
}

void setIsBombBluing() { state().isBombBluing = false; }

int speed() { return state().speed; }
int bandSpeed() { return state().bandSpeed; }
bool isBombBluing() { return state().isBombBluing; }

void reset() { state() = State{}; }

// The sheet takes part in the comparison, so once one is loaded this stays false until reset.
bool atRest() { return state() == State{}; }

}  // namespace nodeFactory
