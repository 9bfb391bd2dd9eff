/*
 * Shows the end-of-run results or the plain high-score list from one shared State that holds refs
 * to the widgets. new_ clears any standing screen and draws the list; after a run it goes on to
 * buildAfterRun, which pays the gold and starts a timer. The timer's ticks run countStep, and its
 * last tick either frees the buttons or opens the name entry, which submitName ends by recording
 * the score and redrawing the list. Callbacks look their widgets up again through the refs,
 * because the screen or a widget may have gone in the meantime. The exits open the next screen
 * first, then call leave, which removes the scene objects and resets State.
 */
#include "screens/rankingView.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/native/text_field.h"
#include "engine/system/log.h"
#include "engine/system/settings.h"
#include "kernel/RuntimeEnvironment.h"
#include "kernel/audio_channels.h"
#include "kernel/globals.h"
#include "kernel/screens.h"
#include "progress/database.h"
#include "services/gameCenter.h"
#include "services/iAds.h"
#include "services/ratePrompt.h"
#include "ui/autoscreen.h"
#include "ui/teardown.h"
#include "ui/ui.h"

namespace rankingView {
namespace {

// The count-up lasts 30 steps of 50 ms, so 1.5 seconds.
constexpr int kSteps = 30;
constexpr uint32_t kStepMs = 50;
constexpr uint32_t kLightTurnMs = 3000;
constexpr uint32_t kSlideMs = 300;
constexpr float kRowGap = 27;
constexpr size_t kNameBytes = 6;
// Beyond this a score is no run's: clamped so it stays exact in a double.
constexpr double kMaxScore = 9.0e15;

const eng::Color kListColor{17 / 255.f, 77 / 255.f, 138 / 255.f, 1};
const eng::Color kGoldColor{250 / 255.f, 244 / 255.f, 161 / 255.f, 1};
const eng::Color kPanelColor{39 / 255.f, 110 / 255.f, 180 / 255.f, 1};

enum class Mode { List, GameOver };
// List mode stays Idle. After a run the phase goes from Counting either straight to Idle or
// through NameEntry to Idle, and the bottom buttons become live on reaching Idle.
enum class Phase { Idle, Counting, NameEntry };
// The bottom row, left to right.
enum Slot { PlayAgain, Shop, Menu, Leaderboard };

// The defaulted comparison is what atRest relies on, so a new field needs a default value and an
// equality operator.
struct State {
    eng::Ref<eng::Group> group, rewardLayer;
    Mode mode = Mode::List;
    Phase phase = Phase::Idle;
    // oldGold is the balance before the reward, lowered if the sum would overflow, so that oldGold
    // + reward is the amount stored.
    int64_t score = 0, reward = 0, oldGold = 0;
    int64_t shownScore = 0;
    // Set at the last count step, and from then on dumpState reports the reward and the new
    // balance.
    bool rewardShown = false;
    // The fifth-best score as it stood before this run; empty when the list has no fifth entry.
    std::optional<int64_t> fifth;
    // Indexed by Slot. In List mode PlayAgain and Leaderboard stay empty.
    std::array<eng::Ref<ui::Button>, 4> buttons;
    bool buttonsLive = false;
    std::vector<eng::Ref<eng::Text>> listTexts;
    std::vector<std::pair<std::string, int64_t>> listShown;  // name, score
    eng::Ref<eng::Text> goldText, rewardText, scoreText;
    eng::Ref<eng::Image> light, overlay;
    eng::Ref<eng::TextField> field;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }
// Timers and tweens get the screen's group as their owner, which ties them to this screen.
eng::Handle owner() { return state().group.handle(); }

// Drops what is not text: bytes outside UTF-8 and control characters.
std::string printable(std::string_view in, bool& dropped) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        // The lead byte gives the character's length. Stray continuation bytes, 0xC0, 0xC1 and
        // anything above 0xF4 give 0 and are dropped.
        size_t len = b0 < 0x80                  ? 1
                     : b0 >= 0xC2 && b0 <= 0xDF ? 2
                     : b0 >= 0xE0 && b0 <= 0xEF ? 3
                     : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                                : 0;
        // The length is checked before the continuation bytes are read, so a character cut off at
        // the end of the input is not read past its end.
        bool ok = len > 0 && i + len <= in.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        if (ok && len > 1) {
            // Overlong forms, surrogates and code points past U+10FFFF.
            const auto b1 = static_cast<unsigned char>(in[i + 1]);
            ok = !(b0 == 0xE0 && b1 < 0xA0) && !(b0 == 0xED && b1 > 0x9F) && !(b0 == 0xF0 && b1 < 0x90) &&
                 !(b0 == 0xF4 && b1 > 0x8F);
        }
        // Tabs and line breaks go too, so a listed name stays on one line.
        if (ok && len == 1 && (b0 < 0x20 || b0 == 0x7F)) ok = false;
        if (!ok) {
            dropped = true;
            // Just one byte is skipped, so good text right after a bad byte survives: 0xE2
            // followed by 'A' loses the 0xE2 and keeps the 'A'.
            ++i;
            continue;
        }
        out.append(in.substr(i, len));
        i += len;
    }
    return out;
}

// The first whole characters within 6 bytes, then "...", for a longer name.
std::string cutName(const std::string& name) {
    // Past this line the name has at least 7 bytes, so name[cut] below is in range. For "ABCDEé",
    // 7 bytes, index 6 is the second byte of é; cut falls to 5 and the result is "ABCDE...".
    if (name.size() <= kNameBytes) return name;
    size_t cut = kNameBytes;
    // Back to the start of the character the cut would split.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + "...";
}

// A stored name as the list shows it: as recorded, or cut like a new entry
// when the store holds more than an entry could.
std::string listed(const std::string& stored) {
    bool dropped = false;
    std::string name = printable(stored, dropped);
    // cutName returns at most 6 + 3 = 9 bytes, so a name it has already cut passes here without
    // gaining a second "...".
    return name.size() <= kNameBytes + 3 ? name : cutName(name);
}

eng::Text& text(eng::Group* g, const std::string& s, float x, float y, float size, eng::Color color) {
    eng::Text& t = eng::scene().newText(g, s, x, y, eng::Font::Bold, size);
    t.color = color;
    return t;
}

eng::Image& image(eng::Group* g, const char* file, float w, float h, float x, float y) {
    eng::Image& i = eng::scene().newImageRect(g, file, w, h);
    i.x = x;
    i.y = y;
    return i;
}

// x is given in a 640-wide layout and scaled to the display: 85 becomes 42.5 on a width of 320.
// The height is the same for the whole row, 769 of 960.
ui::Button& button(const char* src, const char* over, float w, float h, float x, std::function<void()> onRelease) {
    ui::ButtonOptions o;
    o.defaultSrc = src;
    o.overSrc = over;
    o.defaultX = o.overX = w;
    o.defaultY = o.overY = h;
    o.x = x / 640 * W();
    o.y = 769.0f / 960 * H();
    o.onEvent = [onRelease = std::move(onRelease)](const ui::ButtonEvent& e) {
        if (e.phase == ui::ButtonPhase::Release) onRelease();
    };
    return ui::newButton(state().group.get(), std::move(o));
}

// Called on the after-run path once the four slots are filled. The flag is kept for dumpState.
void setButtonsLive(bool live) {
    State& s = state();
    s.buttonsLive = live;
    for (auto& b : s.buttons) {
        if (live)
            ui::addButtonEventListener(b.get());
        else
            ui::removeButtonEventListener(b.get());
    }
}

// Names in a left column, scores in a right one, across the list's panel.
void drawList() {
    // Runs again after a name is recorded, so the earlier texts are removed first; otherwise two
    // lists would overlap.
    State& s = state();
    for (auto& t : s.listTexts)
        if (eng::Text* p = t.get()) p->removeSelf();
    s.listTexts.clear();
    s.listShown.clear();
    for (const auto& row : database::getScores().list) s.listShown.emplace_back(listed(row.name), row.score);
    const float left = W() / 2 - 282.5f / 2 + 30, right = W() / 2 + 282.5f / 2 - 30;
    // The first row lies 40 above the panel's centre. With a gap of 27, five rows fall at -40,
    // -13, 14, 41 and 68 from it.
    float y = 289.0f / 960 * H() - 40;
    for (const auto& [entry, points] : s.listShown) {
        eng::Text& name = text(s.group.get(), entry, left, y, 20, kListColor);
        // Anchored at its left edge, and the score at its right, so both columns stay aligned
        // whatever the length of the text.
        name.anchorX = 0;
        eng::Text& score = text(s.group.get(), std::to_string(points), right, y, 20, kListColor);
        score.anchorX = 1;
        s.listTexts.emplace_back(name);
        s.listTexts.emplace_back(score);
        y += kRowGap;
    }
}

// The next screen is built first; then this one goes, its reward layer with it.
void leave() {
    // The reward layer has no parent group, so tearing down the main group does not reach it and
    // it needs its own removal. State is wiped last because the steps above read their refs from
    // it; the empty group then tells a late startRun that the screen is gone.
    State& s = state();
    ratePrompt::dismiss();
    if (eng::TextField* f = s.field.get()) f->blur();
    ui::tearDown(s.group.get());
    if (eng::Group* r = s.rewardLayer.get()) r->removeSelf();
    s = State{};
}

// Leaves only when the next screen is there to take over.
void goTo(const std::string& next) {
    if (screens::open(next)) leave();
}

void toShop() {
    channels::click();
    // The result is not looked at; whether this screen goes depends on the shop opening in goTo.
    screens::open("gameView.setHeight");
    goTo("skillLevelUpView");
}

void toMenu() {
    iAds::InterstitialAds::show("click_main_menu");
    channels::click();
    // If the menu does not open, this screen stays up and the game view is not touched.
    if (!screens::open("mainView")) return;
    screens::open("gameView.setHeight");
    leave();
}

void toLeaderboard() {
    channels::click();
    const std::string google = eng::setting("gameCenter.googleLeaderboard");
    // Sends the full score, not the counted one. The clamp in wholeScore keeps it below 2^53, so
    // the conversion to double is exact. The screen stays open behind the leaderboard.
    gameCenter::request("setHighScore", {"", "TotalScore", google}, static_cast<double>(state().score));
    gameCenter::show("leaderboards");
}

void startRun() {
    if (!state().group) return;  // the screen went while the prompt was open
    if (screens::open("gameView.restart", {"", 0})) leave();
}

void playAgain() {
    iAds::InterstitialAds::show("click_play_again");
    // Android starts the run at once. Elsewhere startRun is handed to the rate prompt as a
    // callback and may run later.
    if (RE.isAndroid) {
        startRun();
        return;
    }
    channels::click();
    ratePrompt::playAgainCheck(startRun);
}

// Restarts itself when a turn is complete. 0 and 360 degrees look the same, so the jump back is
// not seen, and the loop ends once the light is gone.
void turnLight() {
    eng::Image* light = state().light.get();
    if (!light) return;
    light->rotation = 0;
    eng::TweenSpec t;
    t.rotation = 360;
    t.timeMs = kLightTurnMs;
    t.owner = owner();
    t.onComplete = turnLight;
    eng::tweens().to(light->handle(), std::move(t));
}

void submitName(const std::string& typed) {
    State& s = state();
    if (s.phase != Phase::NameEntry) return;  // a second return key press
    // Cleared before the store is written, so that one run is recorded once.
    s.phase = Phase::Idle;
    const std::string name = entryName(typed);
    // The score comes back from the store, where buildAfterRun put it. The write must come before
    // drawList, which reads the list anew.
    database::updateScores(name, database::getLastScore());
    // Kept to fill the field at the next name entry.
    PLAYER_NAME = name;
    drawList();
    if (eng::TextField* f = s.field.get()) {
        f->blur();
        f->removeSelf();
    }
    if (eng::Image* o = s.overlay.get()) o->removeSelf();
    s.field.reset();
    s.overlay.reset();
    setButtonsLive(true);
}

void beginNameEntry() {
    State& s = state();
    s.phase = Phase::NameEntry;
    channels::playIfIdle("music/new scores.mp3", channels::kNewScores);
    eng::Group* layer = s.rewardLayer.get();

    // Centred at one and a half screen heights, so its top edge starts at the bottom of the
    // display; the tween below brings it up to the middle.
    eng::Image& overlay = image(layer, "assets/ranking_input.png", W(), H(), W() / 2, H() * 3 / 2);
    s.overlay = overlay;
    // Made after the overlay so that it lies on it, as a native field lies on the game.
    const float fw = 338.0f / 640 * W(), fh = 59.0f / 960 * H();
    // 152 and 393 are the field's left and top edges in the 640 by 960 layout; half the size is
    // added because the field is placed by its centre.
    eng::TextField& field = eng::newTextField(layer, 152.0f / 640 * W() + fw / 2, 393.0f / 960 * H() + fh / 2, fw, fh);
    field.fontSize = 20;
    field.font = eng::Font::Bold;
    field.text = PLAYER_NAME;
    // Hidden until the overlay has arrived, since the field does not slide with it.
    field.isVisible = false;
    field.listener = [](const eng::TextFieldEvent& e) {
        if (e.phase == eng::TextFieldPhase::Submitted) submitName(e.text);
    };
    s.field = field;

    eng::TweenSpec t;
    t.y = H() / 2;
    t.timeMs = kSlideMs;
    t.owner = owner();
    t.onComplete = [] {
        if (eng::TextField* f = state().field.get()) {
            f->isVisible = true;
            f->focus();
        }
    };
    eng::tweens().to(overlay.handle(), std::move(t));
}

// The division is whole, so the steps alone would fall short: a score of 1000 adds 33 a step, and
// the last step sets 1000 outright. A score below 30 shows 0 until then.
void countStep(const eng::TimerEvent& e) {
    State& s = state();
    if (e.count < kSteps) {
        s.shownScore += s.score / kSteps;
        if (eng::Text* t = s.scoreText.get()) t->setText(std::to_string(s.shownScore));
        return;
    }
    s.shownScore = s.score;
    s.rewardShown = true;
    if (eng::Text* t = s.scoreText.get()) t->setText(std::to_string(s.score));
    if (eng::Text* t = s.rewardText.get()) t->setText(std::to_string(s.reward));
    if (eng::Text* t = s.goldText.get()) t->setText(std::to_string(s.oldGold + s.reward));
    // A score equal to the fifth does not enter: with a fifth of 5000, 5000 frees the buttons and
    // 5001 asks for a name.
    if (!s.fifth || s.score > *s.fifth) {  // fewer than five, or above the fifth
        beginNameEntry();
    } else {
        s.phase = Phase::Idle;
        setButtonsLive(true);
    }
}

// The caller passes the score rounded up; anything else is made a whole,
// non-negative number here.
int64_t wholeScore(double score) {
    // Written as a negated comparison so that NaN is caught along with negative numbers.
    if (!(score >= 0)) {
        eng::log("[rankingView] a score of " + std::to_string(score) + " is no run's score; showing 0");
        return 0;
    }
    // The clamp comes before the cast, because converting a double too large for int64_t is
    // undefined. Infinity becomes 9.0e15, and 1234.2 becomes 1235.
    return static_cast<int64_t>(std::ceil(std::min(score, kMaxScore)));
}

void buildAfterRun(double rawScore) {
    State& s = state();
    // A group of its own, with no parent; leave removes it separately.
    eng::Group& layer = eng::scene().newGroup();
    s.rewardLayer = layer;

    image(&layer, "assets/shop_top.png", 173, 41.5f, 173 / 2.0f, 41.5f / 2);
    s.goldText = text(&layer, "", 105, 41.5f / 2, 30, kGoldColor);

    const bool android = RE.isAndroid;
    s.buttons[Leaderboard] = button(android ? "assets/googlePlayer.png" : "assets/score_OPENFEINT.png",
                                    android ? "assets/googlePlayer_1.png" : "assets/score_OPENFEINT_1.png", 90.5f,
                                    81.5f, 545, toLeaderboard);
    s.buttons[PlayAgain] = button("assets/score_restart.png", "assets/score_restart_1.png", 68, 81.5f, 85, playAgain);
    // Leaving by the bottom row has to wait until the count, and the name entry if there is one,
    // is over.
    setButtonsLive(false);

    const float panelY = 595.0f / 960 * H();
    // Made before the reward panel so that it shines from behind it.
    s.light = image(&layer, "assets/rangking_light.png", 298.5f, 299, W() / 2, panelY);
    turnLight();
    image(&layer, "assets/score_reward.png", 285, 92.5f, W() / 2, panelY);

    s.score = wholeScore(rawScore);
    // Stored now because submitName reads the score back from here.
    database::setLastScore(s.score);
    const database::Scores top = database::getScores();
    s.fifth = top.fifth;
    // Paid before anything is shown, so leaving at any moment keeps it paid once.
    s.reward = rewardFor(s.score);
    s.oldGold = database::getMyGolds().number.value_or(0);
    // A damaged store may hold any number: the sum saturates instead of wrapping.
    if (s.oldGold > std::numeric_limits<int64_t>::max() - s.reward)
        s.oldGold = std::numeric_limits<int64_t>::max() - s.reward;
    database::updateGolds(s.oldGold + s.reward);
    // Shows the balance before the reward, although the store already holds the sum; the label
    // catches up at the last count step.
    if (eng::Text* t = s.goldText.get()) t->setText(std::to_string(s.oldGold));

    s.rewardText = text(&layer, "", W() / 2, panelY + 22, 25, kPanelColor);
    s.scoreText = text(&layer, "0", W() / 2, panelY - 12, 34, kPanelColor);
    channels::playIfIdle("music/scores.mp3", channels::kScores);

    s.phase = Phase::Counting;
    eng::timers().start(kStepMs, kSteps, countStep, owner());
}

}  // namespace

// An S-shaped curve centred on 1,200,000, where the arctangent is 0 and the reward 14877. A score
// of 0 gives 1 and 100,000 gives 76, while very high scores level off at 30585. wholeScore keeps
// the input at 0 or more, so the reward is positive and subtracting it from the int64_t maximum
// cannot overflow.
int64_t rewardFor(int64_t score) {
    return static_cast<int64_t>(std::ceil(14877 + 10000 * std::atan(static_cast<double>(score) / 100000 - 12)));
}

std::string entryName(std::string_view typed) {
    bool dropped = false;
    std::string name = printable(typed, dropped);
    if (dropped) eng::log("[rankingView] the name held characters that are not text; they are left out");
    // Emptiness is tested after the filtering, so input made up entirely of control characters
    // also becomes "PLAYER".
    return name.empty() ? "PLAYER" : cutName(name);
}

void new_(const std::string& mode, double score) {
    leave();  // a screen of this module still standing goes first
    State& s = state();
    s.mode = mode == "gameOver" ? Mode::GameOver : Mode::List;

    eng::Group& g = eng::scene().newGroup();
    s.group = g;
    channels::startMenuMusic();
    eng::Image& bg = as::newImage(&g, "assets/shop_bg.png", 384.0f, 568.0f);
    bg.x = W() / 2;
    bg.y = H() / 2;

    s.buttons[Shop] = button("assets/score_score.png", "assets/score_score_1.png", 68, 81.5f, 242, toShop);
    s.buttons[Menu] = button("assets/score_menu.png", "assets/score_menu_1.png", 68, 81.5f, 398, toMenu);
    image(&g, "assets/scores_list.png", 282.5f, 201, W() / 2, 289.0f / 960 * H());
    drawList();

    // buildAfterRun detaches the buttons until the count is over. In List mode nothing was
    // detached, so setting the flag is enough.
    if (s.mode == Mode::GameOver)
        buildAfterRun(score);
    else
        s.buttonsLive = true;
    screens::setScreen("rankingView");
}

// Reports what is on display, not what is stored: during the count the reward is null and the gold
// is the old balance, though the sum is already paid.
nlohmann::json dumpState() {
    const State& s = state();
    nlohmann::json out = nlohmann::json::object();
    const bool run = s.mode == Mode::GameOver;
    out["mode"] = run ? "gameOver" : "main";
    out["score"] = run ? nlohmann::json(s.shownScore) : nlohmann::json(nullptr);
    out["reward"] = s.rewardShown ? nlohmann::json(s.reward) : nlohmann::json(nullptr);
    out["gold"] = run ? nlohmann::json(s.rewardShown ? s.oldGold + s.reward : s.oldGold) : nlohmann::json(nullptr);
    out["nameEntry"] = s.phase == Phase::NameEntry;
    out["buttonsLive"] = s.buttonsLive;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, points] : s.listShown) list.push_back({{"name", name}, {"score", points}});
    out["list"] = std::move(list);
    return out;
}

// Forgets the refs without removing anything from the scene; leave does both.
void reset() { state() = State{}; }

bool atRest() { return state() == State{}; }

}  // namespace rankingView
