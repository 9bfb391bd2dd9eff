/*
 * Builds a scrolling shop of upgrades, a continue item and characters, and keeps it in step with
 * the store. A button's handler reads the store, checks the price against the shown gold, writes
 * item and gold in one transaction and calls showStore, which redraws prices, marks and balance
 * from what was really stored. Touches from the list's buttons and from a full-screen catcher both
 * reach scroll, which moves the items with the finger; on release it picks a new top item and
 * placeItems glides the list there. All of this shares one State, which new_ fills and leave
 * clears.
 */
#include "screens/skillLevelUpView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/system/log.h"
#include "kernel/audio_channels.h"
#include "kernel/screens.h"
#include "progress/database.h"
#include "services/iAds.h"
#include "ui/autoscreen.h"
#include "ui/teardown.h"
#include "ui/ui.h"

namespace skillLevelUpView {
namespace {

// Items count from 1: headers at 1, 6 and 8, upgrades at 2 to 5, the continue item at 7 and
// characters at 9 to 13.
constexpr int kItems = 13;
// Also the number of price columns and of marks in a row, and the step at which the price reads
// "MAX".
constexpr int kMaxLevel = 5;
// Column n is the price of step n: a skill from level n - 1 to n, or the continue item of slot n.
constexpr std::array<std::array<int64_t, kMaxLevel>, 5> kStepPrices = {{
    {120, 1080, 4320, 17280, 51840},
    {96, 600, 3600, 13200, 46800},
    {40, 480, 3360, 12000, 44760},
    {108, 840, 3960, 15000, 49800},
    {48, 240, 720, 1440, 2880},
}};
constexpr int kContinueRow = 4;  // index of the continue item among the rows
// These names are keys in the store, shared by the continue slots and the characters, so changing
// one loses both rows.
const std::array<const char*, 5> kTypes = {"one", "two", "three", "four", "five"};
// The first character counts as owned and has no buy button, so its 0 just holds the place.
constexpr std::array<int64_t, 5> kCharacterPrices = {0, 2880, 20000, 45000, 70000};

constexpr float kSwipeThreshold = 40;
constexpr float kSwipeStep = 120;
// One less than the number of items, so the end of the list still shows the last two.
constexpr int kLastTop = 12;
constexpr uint32_t kGlideMs = 500;

// The parts of a row, from the row's centre: the button on its right with
// the price above it, the level marks along its foot, the selection mark
// at its left.
constexpr eng::Point kButtonAt{98, -8};
constexpr eng::Point kPriceAt{98, -36};
constexpr eng::Point kFirstMarkAt{-40, 29.5f};
constexpr float kMarkStep = 28.5f;
constexpr eng::Point kSelectedAt{-134, -30};
// The popup's frame, from the shell's centre, and its parts from the frame's centre before the tilt.
constexpr eng::Point kFrameFromShell{20, -121};
constexpr eng::Point kFreeGoldOnFrame{0, 58};
constexpr eng::Point kCloseOnFrame{95, -82};
// In degrees; onFrame turns it into radians.
constexpr float kTilt = -10;

const eng::Color kGoldColor{250 / 255.f, 244 / 255.f, 161 / 255.f, 1};
const eng::Color kPriceColor{251 / 255.f, 71 / 255.f, 114 / 255.f, 1};

// A skill row or the continue row.
struct Row {
    eng::Ref<ui::Button> button;
    eng::Ref<eng::Text> price;
    std::array<eng::Ref<eng::Image>, kMaxLevel> marks;  // the filled looks, over the empty ones
    // atRest compares whole states, so these nested types need equality too.
    bool operator==(const Row&) const = default;
};

struct CharacterRow {
    // buy and price stay empty for the first character.
    eng::Ref<ui::Button> row, buy;
    eng::Ref<eng::Text> price;
    eng::Ref<eng::Image> selected;
    bool operator==(const CharacterRow&) const = default;
};

// One finger dragging the list.
struct Drag {
    bool active = false;
    int touchId = 0;
    float startY = 0, prevY = 0;
    bool detached = false;  // the list's buttons are detached while it moves
    bool operator==(const Drag&) const = default;
};

struct State {
    eng::Ref<eng::Group> group, popupLayer;
    std::array<eng::Ref<eng::Group>, kItems> items;  // item i at i - 1
    // Rows 0 to 3 are the upgrades and row 4 is the continue item.
    std::array<Row, 5> rows;
    std::array<CharacterRow, 5> characters;
    eng::Ref<eng::Rect> catcher;  // the whole screen's touches
    eng::Ref<ui::Button> back;
    eng::Ref<eng::Text> goldText;
    // Prices are checked against this amount and the new balance is computed from it, so showStore
    // has to refresh it after each attempt to buy.
    int64_t gold = 0;  // shown
    // Stays within 1 to kLastTop.
    int top = 1;       // the list item at the top
    bool popupOpen = false;
    Drag drag;
    float wheelRest = 0;  // a touchpad's fractions of a notch, not yet a step
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

bool isHeader(int item) { return item == 1 || item == 6 || item == 8; }
// Headers sit slightly left of the rows: 10 units on a width of 320.
float restX(int item) { return isHeader(item) ? W() / 2 - 20.0f / 640 * W() : W() / 2; }
// The top item rests at 219/960 of the height and each following one a quarter of the height
// lower. With a height of 480 that is 109.5, 229.5, 349.5; items above the top go off upwards.
float restY(int item, int top) { return 219.0f / 960 * H() + static_cast<float>(item - top) * H() / 4; }

// ---------------------------------------------------------------- what the store holds

// A level as the shop shows it: a damaged store's 5 or more is MAX, below 0 is 0.
int shownLevel(int stored) { return std::clamp(stored, 0, kMaxLevel); }
// The step is the level already reached, used as a zero-based index: the first upgrade at level 2
// shows 4320, the price of level 3. The test keeps step 5 from reading past the row.
std::string priceText(int row, int step) {
    return step < kMaxLevel ? std::to_string(kStepPrices[row][step]) : std::string("MAX");
}

// The skill list by position; a missing row reads as nothing.
std::optional<database::SkillRow> skillRow(int row) {
    // Read from the store on each call, so the result is a copy that later writes do not change.
    auto rows = database::getSkillLevel();
    if (row >= static_cast<int>(rows.size())) return std::nullopt;
    return rows[row];
}

// Returns the chosen member of the first row with that name. No row gives an empty result, which
// compares unequal to any text, so callers can tell a missing row from one that says "false".
template <class Rows, class Field>
std::optional<std::string> byName(const Rows& rows, const std::string& name, Field field) {
    for (const auto& r : rows)
        if (r.name == name) return r.*field;
    return std::nullopt;
}

// A slot without a row counts as empty here, which is why buyContinue checks for the row before it
// sells.
std::array<bool, 5> heldSlots() {
    std::array<bool, 5> held{};
    auto slots = database::getAlive();
    for (size_t k = 0; k < held.size(); ++k)
        held[k] = byName(slots, kTypes[k], &database::AliveRow::param) == std::string("true");
    return held;
}
// The lowest-numbered empty slot, or nothing when all five are held.
std::optional<int> firstEmptySlot() {
    auto held = heldSlots();
    for (int k = 0; k < 5; ++k)
        if (!held[k]) return k;
    return std::nullopt;
}

// Gives no exception to the first character; callers handle index 0 themselves.
bool owned(const std::vector<database::PlayerBuyRow>& rows, int type) {
    return byName(rows, kTypes[type], &database::PlayerBuyRow::isPurchase) == std::string("1");
}

void setText(const eng::Ref<eng::Text>& t, const std::string& text) {
    if (eng::Text* p = t.get()) p->setText(text);
}
void fillMarks(Row& row, const std::array<bool, 5>& filled) {
    for (size_t k = 0; k < row.marks.size(); ++k)
        if (eng::Image* m = row.marks[k].get()) m->isVisible = filled[k];
}

// Shows what the store holds: after opening and after every attempt to buy,
// whether the store took it or not.
void showStore() {
    State& s = state();
    // A negative or missing balance is shown as 0, and so buys nothing.
    s.gold = std::max<int64_t>(0, database::getMyGolds().number.value_or(0));
    setText(s.goldText, std::to_string(s.gold));
    for (int r = 0; r < kContinueRow; ++r) {
        auto row = skillRow(r);
        // A missing skill looks like level 0 with its first price; buySkill refuses it later.
        int level = row ? shownLevel(row->level) : 0;
        setText(s.rows[r].price, priceText(r, level));
        std::array<bool, 5> filled{};
        // shownLevel has limited the level to 5, so this stays inside the array.
        for (int k = 0; k < level; ++k) filled[k] = true;
        fillMarks(s.rows[r], filled);
    }
    auto empty = firstEmptySlot();
    // The price follows the lowest empty slot: with slots one and two held it is 720. With no
    // empty slot kMaxLevel stands in and gives "MAX".
    setText(s.rows[kContinueRow].price, priceText(kContinueRow, empty.value_or(kMaxLevel)));
    fillMarks(s.rows[kContinueRow], heldSlots());
    auto buys = database::getPlayerBuy();
    auto selected = database::getPlayerType();
    for (int t = 0; t < 5; ++t) {
        CharacterRow& c = s.characters[t];
        bool own = t == 0 || owned(buys, t);
        if (t > 0) setText(c.price, own ? "" : std::to_string(kCharacterPrices[t]));
        if (ui::Button* b = c.buy.get()) b->isVisible = !own;
        if (eng::Image* m = c.selected.get()) m->isVisible = selected == std::string(kTypes[t]);
    }
}

// ---------------------------------------------------------------- the popup

void closePopup() {
    State& s = state();
    channels::click();
    if (ui::Button* b = s.back.get()) b->isActive = true;
    // Removed from the last child backwards while the layer itself stays, so openPopup can fill it
    // again.
    if (eng::Group* layer = s.popupLayer.get())
        while (layer->numChildren() > 0) layer->child(layer->numChildren() - 1)->removeSelf();
    s.popupOpen = false;
}

// Where a point of the tilted frame lands on the screen.
eng::Point onFrame(eng::Point frame, eng::Point local) {
    // A standard rotation about the frame's centre. For the free-gold button at {0, 58} and -10
    // degrees it gives about {10.1, 57.1}, which keeps the button in place on the tilted picture.
    const float a = kTilt * std::numbers::pi_v<float> / 180;
    return {frame.x + local.x * std::cos(a) - local.y * std::sin(a),
            frame.y + local.x * std::sin(a) + local.y * std::cos(a)};
}

ui::Button& button(eng::Group* parent, const char* src, const char* over, float w, float h, eng::Point at, int id,
                   std::function<void()> onRelease) {
    ui::ButtonOptions o;
    o.defaultSrc = src;
    o.defaultX = w;
    o.defaultY = h;
    // Without a second picture the button has a single look, as the character rows do.
    if (over) {
        o.overSrc = over;
        o.overX = w;
        o.overY = h;
    }
    o.x = at.x;
    o.y = at.y;
    // An id of 0 means none is set.
    if (id) o.id = id;
    o.onEvent = [onRelease = std::move(onRelease)](const ui::ButtonEvent& e) {
        if (e.phase == ui::ButtonPhase::Release) onRelease();
    };
    return ui::newButton(parent, std::move(o));
}

void openPopup() {
    State& s = state();
    eng::Group* layer = s.popupLayer.get();
    // A second refused purchase while the popup is open must not stack another copy on it.
    if (s.popupOpen || !layer) return;
    s.popupOpen = true;
    // The back button is inactive until closePopup, so the popup has to be closed before the shop
    // can be left.
    if (ui::Button* b = s.back.get()) b->isActive = false;
    // Half the shell's size in from the corner, so it fits the bottom right of the display
    // exactly.
    const eng::Point shellAt{W() - 279.5f / 2, H() - 234.0f / 2};
    eng::Image& shell = eng::scene().newImageRect(layer, "assets/enough Shell.png", 279.5f, 234);
    shell.x = shellAt.x;
    shell.y = shellAt.y;
    const eng::Point frameAt{shellAt.x + kFrameFromShell.x, shellAt.y + kFrameFromShell.y};
    eng::Image& frame = eng::scene().newImageRect(layer, "assets/not enough_kuang.png", 214.5f, 188.5f);
    frame.x = frameAt.x;
    frame.y = frameAt.y;
    frame.rotation = kTilt;
    ui::Button& free = button(layer, "assets/btn_skillfree.png", "assets/btn_skillfree_1.png", 163, 37,
                              onFrame(frameAt, kFreeGoldOnFrame), 0, [] {
                                  channels::click();
                                  iAds::OfferNet::OfferWall::show();
                              });
    free.rotation = kTilt;
    // The button is made in any case and shown when the offer service reports itself active.
    free.isVisible = iAds::OfferNet::activate();
    button(layer, "assets/btn_x.png", "assets/btn_x_1.png", 32, 32, onFrame(frameAt, kCloseOnFrame), 0, closePopup);
}

// ---------------------------------------------------------------- buying

// Whether the shown gold covers the price; if not, says so with the popup.
bool covers(int64_t price) {
    // A balance equal to the price is enough. The caller must return at once on false, as the
    // popup is then already up.
    if (state().gold - price >= 0) return true;
    openPopup();
    return false;
}

// Gold and item in one transaction; whatever the outcome, the screen then
// shows what the store holds.
void buy(const std::string& what, int64_t price, const std::function<void()>& writeItem) {
    // Callers have been through covers, so this is not negative: 500 gold and a price of 120 leave
    // 380.
    const int64_t gold = state().gold - price;
    database::transaction(
        [&] {
            writeItem();
            database::updateGolds(gold);
        },
        "the purchase of " + what);
    // Reads the store again instead of trusting the sum above, so a transaction that failed leaves
    // the old balance and item on display.
    showStore();
}

void refuseMissing(const std::string& what) {
    eng::log("[skillLevelUpView] the store has no row for " + what + "; nothing was bought.");
}

void buySkill(int r) {
    channels::click();
    auto row = skillRow(r);
    int level = row ? shownLevel(row->level) : 0;
    // The order of the tests decides what the player sees: a full skill does nothing, too little
    // gold opens the popup, and a missing row is just logged. This test also keeps the price index
    // below 5.
    if (level >= kMaxLevel) return;
    const int64_t price = kStepPrices[r][level];
    if (!covers(price)) return;
    if (!row) return refuseMissing("skill " + std::to_string(r + 1));
    const std::string name = row->skillname;
    // The level is written from the clamped value, so a stored -3 becomes 1.
    buy("level " + std::to_string(level + 1) + " of " + name, price,
        [&] { database::updateSkillLevel(name, level + 1); });
}

void buyContinue() {
    channels::click();
    auto slot = firstEmptySlot();
    // All five slots are held, so there is nothing to sell.
    if (!slot) return;
    const int64_t price = kStepPrices[kContinueRow][*slot];
    if (!covers(price)) return;
    const std::string name = kTypes[*slot];
    // updateAlive needs a row to change; without this check the gold could be taken for nothing.
    if (!byName(database::getAlive(), name, &database::AliveRow::param)) return refuseMissing("slot " + name);
    buy("the continue item of slot " + name, price, [&] { database::updateAlive(name, "true"); });
}

void buyCharacter(int t) {
    channels::click();
    const int64_t price = kCharacterPrices[t];
    if (!covers(price)) return;
    const std::string type = kTypes[t];
    if (!byName(database::getPlayerBuy(), type, &database::PlayerBuyRow::isPurchase))
        return refuseMissing("character " + type);
    // Buying does not select.
    buy("character " + type, price, [&] { database::updatePlayerBuy(type, "1"); });
}

void select(int t) {
    channels::click();
    // The rows stay live beneath the popup, so a tap on one must not change the choice.
    if (state().popupOpen) return;
    // The first character can be chosen without a purchase.
    if (t > 0 && !owned(database::getPlayerBuy(), t)) return;
    // Every other type cleared, so exactly one stays selected even in a store that held two.
    database::transaction(
        [t] {
            // Clearing and setting share one transaction, so a failure between them cannot leave
            // the store with no character chosen.
            for (int other = 0; other < 5; ++other)
                if (other != t) database::updatePlayerType(kTypes[other], 0);
            database::updatePlayerType(kTypes[t], 1);
        },
        std::string("the choice of character ") + kTypes[t]);
    showStore();
}

// ---------------------------------------------------------------- scrolling

// The list's buttons, in the order they were made.
std::vector<ui::Button*> listButtons() {
    // Collected anew on each call, leaving out buttons that are gone and the buy button the first
    // character lacks.
    State& s = state();
    std::vector<ui::Button*> out;
    for (Row& r : s.rows)
        if (ui::Button* b = r.button.get()) out.push_back(b);
    for (CharacterRow& c : s.characters)
        for (ui::Button* b : {c.row.get(), c.buy.get()})
            if (b) out.push_back(b);
    return out;
}

// Declared early because the functions form a circle: scroll calls attachList, that calls
// alsoScrolls, and the listener made there calls scroll.
void scroll(const eng::TouchEvent& ev);

// A list button reports its touches to the scroller as well as to its own logic.
void alsoScrolls(ui::Button& b) {
    // Wrap a button once for each time its listener is attached; a second wrap would send the same
    // touch to scroll twice.
    eng::TouchListener own = b.touchListener();
    if (!own) return;
    b.setTouchListener([own](eng::TouchEvent& ev) {
        // The button's own logic goes first and its answer is the one returned, so scrolling does
        // not change how the touch is passed on.
        bool handled = own(ev);
        scroll(ev);
        return handled;
    });
}

void detachList() {
    // Keeps a button from firing when a finger that has dragged the list is lifted over it.
    for (ui::Button* b : listButtons()) ui::removeButtonEventListener(b);
}

void attachList() {
    for (ui::Button* b : listButtons()) {
        // Attaching brings back the button's own listener, so the scrolling wrapper must be put on
        // again after it.
        ui::addButtonEventListener(b);
        alsoScrolls(*b);
    }
}

void placeItems(bool glide) {
    State& s = state();
    for (int i = 1; i <= kItems; ++i) {
        eng::Group* item = s.items[i - 1].get();
        if (!item) continue;
        // An earlier glide still running would pull the item away from its new place.
        eng::tweens().cancelTarget(item->handle());
        if (!glide) {
            // x is set just here, so the first placement must be made without a glide.
            item->x = restX(i);
            item->y = restY(i, s.top);
            continue;
        }
        eng::TweenSpec t;
        t.y = restY(i, s.top);
        t.timeMs = kGlideMs;
        t.easing = eng::Easing::OutExpo;
        if (eng::Group* g = s.group.get()) t.owner = g->handle();
        eng::tweens().to(item->handle(), std::move(t));
    }
}

// Where the list rests after a drag of d units (negative: the finger went up).
int topAfter(int top, float d) {
    // The list moves one item as soon as the finger has gone more than 40, and one more for each
    // full 120. From top 1, -50 leads to 2 and -130 to 3. The inner limits of 11 and 2, followed
    // by the final step, keep the result within 1 to 12.
    if (d < -kSwipeThreshold && top < kLastTop)
        return std::min(top + static_cast<int>(std::floor(-d / kSwipeStep)), kLastTop - 1) + 1;
    if (d > kSwipeThreshold && top > 1) return std::max(top - static_cast<int>(std::floor(d / kSwipeStep)), 2) - 1;
    return top;
}

void scroll(const eng::TouchEvent& ev) {
    State& s = state();
    Drag& d = s.drag;
    if (ev.phase == eng::TouchPhase::Began) {
        if (d.active) return;  // one finger drives the list
        d = Drag{true, ev.id, ev.y, ev.y, false};
        // Stops a running glide, so the list holds still under the finger, wherever between two
        // rests it is.
        for (auto& item : s.items)
            if (eng::Group* g = item.get()) eng::tweens().cancelTarget(g->handle());
        return;
    }
    // Events from other fingers, and those with no drag under way, are ignored.
    if (!d.active || ev.id != d.touchId) return;
    if (ev.phase == eng::TouchPhase::Moved) {
        // Detached at the first movement, not at the touch itself, so a plain tap still presses
        // its button.
        if (!d.detached) {
            d.detached = true;
            detachList();
            // From now on the whole drag comes here, wherever the finger goes.
            if (eng::Rect* c = s.catcher.get()) eng::input().setFocus(ev.id, c->handle());
        }
        const float dy = ev.y - d.prevY;
        for (auto& item : s.items)
            if (eng::Group* g = item.get()) g->y += dy;
        d.prevY = ev.y;
        return;
    }
    // Any phase other than Began and Moved ends the drag here. The values needed below are copied
    // out first, since d is a reference into State and is about to be cleared.
    const bool wasDetached = d.detached;
    const float moved = ev.y - d.startY;
    d = Drag{};
    if (wasDetached) attachList();
    s.top = topAfter(s.top, moved);
    // Runs even when the top item is unchanged, which brings the list back after a drag too short
    // to count.
    placeItems(true);
}

// Each notch of the wheel is one step of the list, towards the bottom for a
// turn towards the player; a drag under way keeps the list.
bool turnWheel(const eng::WheelEvent& w) {
    State& s = state();
    if (!s.group.get()) return false;
    if (s.drag.active) return true;
    // Small turns add up: three events of 0.4 make 1.2, which moves one item and leaves 0.2 for
    // later. Truncating towards zero treats both directions alike.
    s.wheelRest += w.dy;
    const int steps = static_cast<int>(std::trunc(s.wheelRest));
    if (steps == 0) return true;
    s.wheelRest -= static_cast<float>(steps);
    // Steps beyond either end are dropped, so turning back takes effect at once.
    s.top = std::clamp(s.top + steps, 1, kLastTop);
    placeItems(true);
    return true;
}

// ---------------------------------------------------------------- building

void leave() {
    ui::tearDown(state().group.get());
    state() = State{};
}

void goBack() {
    channels::click();
    // The shop is taken down once the menu has opened; otherwise it stays.
    if (screens::open("mainView")) leave();
}

eng::Image& image(eng::Group& parent, const std::string& file, float w, float h, eng::Point at) {
    eng::Image& img = eng::scene().newImageRect(&parent, file, w, h);
    img.x = at.x;
    img.y = at.y;
    return img;
}

// Left empty here; showStore fills in the price once the rows exist.
eng::Text& priceLabel(eng::Group& item) {
    eng::Text& t = eng::scene().newText(&item, "", kPriceAt.x, kPriceAt.y, eng::Font::Bold, 12);
    t.color = kPriceColor;
    return t;
}

// r counts from 0, while the picture names and button ids count from 1.
void buildSkillRow(eng::Group& item, int r) {
    Row& row = state().rows[r];
    image(item, "assets/skill_" + std::to_string(r + 1) + ".png", 304, 109.5f, {0, 0});
    const bool isContinue = r == kContinueRow;
    row.button = button(&item, isContinue ? "assets/shop_buy.png" : "assets/shop_up.png",
                        isContinue ? "assets/shop_buy_1.png" : "assets/shop_up_1.png", 95.5f, 37.5f, kButtonAt, r + 1,
                        [r, isContinue] { isContinue ? buyContinue() : buySkill(r); });
    row.price = priceLabel(item);
    for (int k = 0; k < kMaxLevel; ++k) {
        // The marks' centres fall at -40, -11.5, 17, 45.5 and 74 from the row's centre.
        const eng::Point at{kFirstMarkAt.x + kMarkStep * static_cast<float>(k), kFirstMarkAt.y};
        image(item, isContinue ? "assets/life_1.png" : "assets/skill_rect_1.png", 28.5f, 28, at);
        // Lies exactly over the empty mark, so hiding it uncovers the empty look.
        row.marks[k] = image(item, isContinue ? "assets/life.png" : "assets/skill_rect.png", 28.5f, 28, at);
    }
}

void buildCharacterRow(eng::Group& item, int t) {
    CharacterRow& c = state().characters[t];
    // The whole row is a button that selects. The buy button is made after it and so lies on top,
    // where it gets its own touches. Row ids run from 9 to 13 and buy ids from 15 to 18, clear of
    // the 1 to 5 used above.
    c.row = button(&item, ("assets/game_jiqiren_smallIcon_" + std::to_string(t + 1) + ".png").c_str(), nullptr, 304,
                   109.5f, {0, 0}, 9 + t, [t] { select(t); });
    if (t > 0) {
        c.buy = button(&item, "assets/shop_buy.png", "assets/shop_buy_1.png", 95.5f, 37.5f, kButtonAt, 14 + t,
                       [t] { buyCharacter(t); });
        c.price = priceLabel(item);
    }
    c.selected = image(item, "assets/Selected.png", 33, 38, kSelectedAt);
}

// The parts are placed from the item's centre, so moving the group moves the whole row. Items 2 to
// 5 become rows 0 to 3 and items 9 to 13 characters 0 to 4.
void buildItem(eng::Group& list, int i) {
    eng::Group& item = eng::scene().newGroup(&list);
    state().items[i - 1] = item;
    switch (i) {
        case 1: image(item, "assets/UPGRADES.png", 283, 41.5f, {0, 0}); break;
        case 6: image(item, "assets/SINGLE USE.png", 283, 41.5f, {0, 0}); break;
        case 7: buildSkillRow(item, kContinueRow); break;
        case 8: image(item, "assets/CHARACTERS.png", 283, 41.5f, {0, 0}); break;
        default:
            if (i <= 5)
                buildSkillRow(item, i - 2);
            else
                buildCharacterRow(item, i - 9);
    }
}

}  // namespace

void new_() {
    reset();
    State& s = state();
    eng::Group& g = eng::scene().newGroup();
    s.group = g;
    eng::Image& bg = as::newImage(&g, "assets/shop_bg.png", 384.0f, 568.0f);
    bg.x = W() / 2;
    bg.y = H() / 2;

    // Made before the list so that it lies beneath, taking the touches that miss the buttons. It
    // is not drawn, hence the explicit hit testing.
    eng::Rect& catcher = eng::scene().newRect(&g, W() / 2, H() / 2, W(), H());
    catcher.isVisible = false;
    catcher.isHitTestable = true;
    eng::Ref<eng::Rect> self(catcher);
    catcher.setTouchListener([self](eng::TouchEvent& ev) {
        // Takes the finger from the start, so the drag goes on even when it passes over a button.
        if (ev.phase == eng::TouchPhase::Began)
            if (eng::Rect* c = self.get()) eng::input().setFocus(ev.id, c->handle());
        scroll(ev);
        return true;
    });
    s.catcher = catcher;

    eng::Group& list = eng::scene().newGroup(&g);
    for (int i = 1; i <= kItems; ++i) buildItem(list, i);
    // The first wrapping, for the listeners the buttons were made with; attachList repeats it
    // after each drag.
    for (ui::Button* b : listButtons()) alsoScrolls(*b);

    // The frame the list scrolls beneath.
    image(g, "assets/shop_top.png", 173, 41.5f, {173.0f / 2, 41.5f / 2});
    eng::Text& gold = eng::scene().newText(&g, "0", 105, 41.5f / 2, eng::Font::Bold, 30);
    gold.color = kGoldColor;
    s.goldText = gold;
    image(g, "assets/shop_bottom.png", W(), 111.5f, {W() / 2, H() - 111.5f / 2});
    s.back = button(&g, "assets/shop_back.png", "assets/shop_back_1.png", 77, 78,
                    {97.0f / 640 * W(), 782.0f / 960 * H()}, 0, goBack);
    // Made last so that the popup covers the list and the frame.
    s.popupLayer = eng::scene().newGroup(&g);

    eng::input().addWheelListener(turnWheel, g.handle());

    // Has to follow the building, since it writes into the labels and marks through their refs.
    showStore();
    s.top = 1;
    placeItems(false);
    screens::setScreen("skillLevelUpView");
}

// Drops the refs but takes nothing off the scene; leave tears the group down first.
void reset() { state() = State{}; }

bool atRest() { return state() == State{}; }

// Gives the balance as shown, which is 0 for a negative stored one.
nlohmann::json dumpState() {
    const State& s = state();
    return {{"gold", s.gold}, {"top", s.top}, {"popup", s.popupOpen}};
}

}  // namespace skillLevelUpView
