/*
 * Drives the shop screen through a headless harness: taps, drags and wheel turns go in, and the
 * scene, state, log and audio record are read back. The fixture opens the shop from the menu,
 * often after putting gold, skills, slots or characters into the store, and turns item numbers
 * into screen positions, so that a test can tap a row or read its price. Those positions shift
 * with the item at the top, so the row helpers ask for top() on each call and expect a list at
 * rest. Changes made straight to the store come before the shop is opened or reopened.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "game/runState.h"
#include "progress/database.h"

namespace {

using nlohmann::json;

class Shop : public testing::Test {
protected:
    eng::headless::Harness h{app::automationHooks()};

    float W() { return eng::display().contentWidth(); }
    float H() { return eng::display().contentHeight(); }
    // Centre of an item's row once the list rests with `top` first; rows lie a quarter of the
    // content height apart. With H() = 480 and item 1 at the top, item 1 is at 109.5 and item 3 at
    // 109.5 + 2 * 120 = 349.5. An item before the top gets a negative y.
    float restY(int item, int top) { return 219.0f / 960 * H() + static_cast<float>(item - top) * H() / 4; }

    // Starts the game, lets `store` put the progress in some state, then opens the shop from the menu.
    void open(const std::function<void()>& store = {}) {
        h.start();
        h.wait(100);
        if (store) store();
        h.tapImage("assets/main_store.png");
        h.wait(50);
        ASSERT_EQ(h.state()["screen"], "skillLevelUpView");
        // Both results are dropped on purpose: clicks() and the tests that expect a single log
        // line count only what happens after the shop has opened.
        h.logLines();
        h.must("dump audio");
    }
    // Back to the menu, `store` changes the progress, and the shop again.
    void reopenWith(const std::function<void()>& store) {
        // Back does nothing while the popup is open, so a popup left by the previous step has to
        // be closed first.
        if (popup()) h.tapImage("assets/btn_x.png");
        h.tapImage("assets/shop_back.png");
        ASSERT_EQ(h.state()["screen"], "mainView");
        if (store) store();
        h.tapImage("assets/main_store.png");
        h.logLines();
        h.must("dump audio");
    }
    int top() { return h.state()["top"]; }
    int64_t shownGold() { return h.state()["gold"]; }
    bool popup() { return h.state()["popup"]; }
    // Along the left edge, clear of the popup's buttons.
    void drag(float dy) {
        const std::string x = "30";
        h.must("down " + x + " 300");
        // The finger moves in two steps, to half and then to the full distance, before it lifts
        // where it last was.
        h.must("move " + x + " " + std::to_string(300 + dy / 2));
        h.must("move " + x + " " + std::to_string(300 + dy));
        h.must("up " + x + " " + std::to_string(300 + dy));
        h.wait(600);  // the glide
    }
    void scrollTo(int item) {
        // A drag of 50 shifts the list by one item, so top() is checked after each. Twelve tries
        // cover the longest way, from 1 to 12. Item 13 cannot rest at the top, so asking for it
        // fails the assertion, which leaves this helper but not the calling test.
        for (int i = 0; i < 12 && top() < item; ++i) drag(-50);
        for (int i = 0; i < 12 && top() > item; ++i) drag(50);
        ASSERT_EQ(top(), item);
    }
    // The row's button (buy, up) and the row itself away from its buttons, as the list rests.
    void tapButtonOf(int item) { h.tap(W() / 2 + 98, restY(item, top()) - 8); }
    void tapRowOf(int item) { h.tap(W() / 2 - 40, restY(item, top()) - 30); }

    // Finds scene objects by kind and centre, each coordinate less than 1 away. Row parts sit at
    // fixed offsets from the row's centre, so a position is enough to tell which item a price,
    // button or mark belongs to.
    std::vector<json> near(const std::string& kind, float x, float y) {
        std::vector<json> out;
        for (const json& o : h.scene())
            if (o["kind"] == kind && std::fabs(o["x"].get<float>() - x) < 1 && std::fabs(o["y"].get<float>() - y) < 1)
                out.push_back(o);
        return out;
    }
    // "(none)" means that no text object is there at all, which differs from a text that is
    // present but empty, as on a character just bought.
    std::string priceOf(int item) {
        auto t = near("text", W() / 2 + 98, restY(item, top()) - 36);
        return t.empty() ? "(none)" : t[0]["text"].get<std::string>();
    }
    bool hasBuyButton(int item) { return !near("image", W() / 2 + 98, restY(item, top()) - 8).empty(); }
    // Looks at the five mark positions, 28.5 apart from 40 left of the centre line, and counts the
    // images that stand for a filled mark. Accepting either file lets one helper serve the skills
    // and the single-use slots.
    int filledMarks(int item) {
        int n = 0;
        for (int k = 0; k < 5; ++k)
            for (const json& o : near("image", W() / 2 - 40 + 28.5f * k, restY(item, top()) + 29.5f))
                n += o["file"] == "assets/skill_rect.png" || o["file"] == "assets/life.png";
        return n;
    }
    // A missing row gives -100, a value no test stores, so it cannot pass for a real level or for
    // the damaged -3.
    static int level(const std::string& skill) {
        for (const auto& row : database::getSkillLevel())
            if (row.skillname == skill) return row.level;
        return -100;
    }
    // One letter per row, in the order getAlive() returns them; anything but the exact text "true"
    // counts as F.
    static std::string slots() {
        std::string out;
        for (const auto& s : database::getAlive()) out += s.param == "true" ? 'T' : 'F';
        return out;
    }
    // The pattern may have at most five letters, one per name; a shorter one leaves the remaining
    // slots as they were.
    static void setSlots(const std::string& pattern) {
        const char* names[] = {"one", "two", "three", "four", "five"};
        for (size_t k = 0; k < pattern.size(); ++k)
            database::updateAlive(names[k], pattern[k] == 'T' ? "true" : "false");
    }
    // Raw SQL on the store's file, for states the game never writes.
    void sql(const std::string& statements) {
        // This is a second connection beside the game's own, so the shop has to be reopened before
        // a test looks at what it shows.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((h.dataDir() / "ovradatabase.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Counts button sounds since the last "dump audio". Each dump starts the next count afresh, so
    // a second call right after the first does not see the same clicks again.
    int clicks() {
        int n = 0;
        const json audio = h.must("dump audio");  // kept: the loop reads into it
        for (const auto& e : audio["events"])
            n += e["op"] == "play" && e["channel"] == 32 && e["file"] == "music/buttton_others.mp3";
        return n;
    }
};

TEST_F(Shop, TheListRestsWithItsFirstItemAtTheTop) {
    open();
    struct Part {
        const char* file;
        int item;
        float dx, w, h;  // from the centre line
    };
    // Items 1, 6 and 8 are the section headers; 2 to 5 are skills, 7 is the single-use row and 9
    // to 13 are the characters. The headers count as items when scrolling.
    for (Part p : {Part{"assets/UPGRADES.png", 1, -10, 283, 41.5f}, Part{"assets/skill_1.png", 2, 0, 304, 109.5f},
                   Part{"assets/skill_4.png", 5, 0, 304, 109.5f}, Part{"assets/SINGLE USE.png", 6, -10, 283, 41.5f},
                   Part{"assets/skill_5.png", 7, 0, 304, 109.5f}, Part{"assets/CHARACTERS.png", 8, -10, 283, 41.5f},
                   Part{"assets/game_jiqiren_smallIcon_1.png", 9, 0, 304, 109.5f},
                   Part{"assets/game_jiqiren_smallIcon_5.png", 13, 0, 304, 109.5f}}) {
        auto o = h.findImage(p.file);
        ASSERT_TRUE(o) << p.file;
        // dx is measured on a width of 320 and scaled to W(), whereas w and h are compared as they
        // stand.
        EXPECT_NEAR((*o)["x"].get<float>(), W() / 2 + p.dx / 320 * W(), 1e-3) << p.file;
        EXPECT_NEAR((*o)["y"].get<float>(), restY(p.item, 1), 1e-3) << p.file;
        EXPECT_NEAR((*o)["w"].get<float>(), p.w, 1e-3) << p.file;
        EXPECT_NEAR((*o)["h"].get<float>(), p.h, 1e-3) << p.file;
    }
    auto back = h.findImage("assets/shop_back.png");
    ASSERT_TRUE(back);
    EXPECT_NEAR((*back)["x"].get<float>(), 97.0f / 640 * W(), 1e-3);
    EXPECT_NEAR((*back)["y"].get<float>(), 782.0f / 960 * H(), 1e-3);
    auto gold = h.findText("0");
    ASSERT_TRUE(gold);
    EXPECT_NEAR((*gold)["y"].get<float>(), 41.5f / 2, 1e-3);

    // A fresh store: every price is the first step's, the first character owned and selected.
    const std::vector<std::string> prices = {"120", "96", "40", "108"};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(priceOf(2 + r), prices[r]);
    EXPECT_EQ(priceOf(7), "48");
    const std::vector<std::string> characterPrices = {"(none)", "2880", "20000", "45000", "70000"};
    for (int t = 0; t < 5; ++t) EXPECT_EQ(priceOf(9 + t), characterPrices[t]);
    EXPECT_FALSE(hasBuyButton(9));
    auto selected = h.findAllImages("assets/Selected.png");
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_NEAR(selected[0]["y"].get<float>(), restY(9, 1) - 30, 1e-3);
}

TEST_F(Shop, DragsMoveTheListByItemsAndGlideToRest) {
    open();
    struct Case {
        int from;
        float dy;  // negative: the finger goes up
        int to;
    };
    // Beyond 40 the list goes on to the next item in the drag's direction: from 4, a drag of 40
    // falls back to 4, 40.5 gives 3, and 130, just over one row of 120, gives 2. The ends hold at
    // 1 and 12 however long the drag is.
    for (Case c :
         {Case{1, -50, 2}, Case{1, -250, 4}, Case{1, 50, 1}, Case{1, -40, 1}, Case{4, 40, 4}, Case{4, 40.5f, 3},
          Case{4, 130, 2}, Case{2, 500, 1}, Case{1, -2000, 12}, Case{12, -50, 12}, Case{12, 50, 11}}) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " by " + std::to_string(c.dy));
        scrollTo(c.from);
        drag(c.dy);
        EXPECT_EQ(top(), c.to);
        auto header = h.findImage("assets/UPGRADES.png");
        ASSERT_TRUE(header);
        // The header stays in the scene after it has left the screen, so it shows the exact offset
        // of the list: with 12 at the top it rests eleven rows above its first place.
        EXPECT_NEAR((*header)["y"].get<float>(), restY(1, c.to), 0.01);
    }
}

TEST_F(Shop, TheWheelStepsTheListByOneItemANotch) {
    open();
    struct Case {
        const char* turn;  // `wheel DX DY`
        int top;           // afterwards
    };
    // Each case goes on from where the one before it ended. The two half notches add up, 4 staying
    // 4 and then becoming 5, and a purely horizontal turn is still reported as handled though the
    // list stays put.
    for (Case c : {Case{"0 1", 2}, Case{"0 3", 5}, Case{"0 -1", 4}, Case{"0 0.5", 4}, Case{"0 0.5", 5},
                   Case{"0 20", 12}, Case{"0 -30", 1}, Case{"2 0", 1}}) {
        SCOPED_TRACE(c.turn);
        EXPECT_TRUE(h.must(std::string("wheel ") + c.turn)["handled"]);
        h.wait(600);
        EXPECT_EQ(top(), c.top);
        EXPECT_NEAR(h.findImage("assets/UPGRADES.png")->at("y").get<float>(), restY(1, c.top), 0.01);
    }
}

TEST_F(Shop, WhileTheFingerMovesTheListFollowsAndItsButtonsStayQuiet) {
    // 1000 is more than the 120 the first level costs, so if nothing is bought below, it is the
    // drag that prevented it and not the gold.
    open([] { database::updateGolds(1000); });
    const std::string at = std::to_string(W() / 2 + 98) + " " + std::to_string(restY(2, 1) - 8);
    h.must("down " + at);
    h.must("move " + std::to_string(W() / 2 + 98) + " " + std::to_string(restY(2, 1) - 8 - 30));
    EXPECT_NEAR(h.findImage("assets/UPGRADES.png")->at("y").get<float>(), restY(1, 1) - 30, 1e-3);
    h.must("move " + at);
    h.must("up " + at);  // back on the button it began on: still no purchase
    h.wait(600);
    EXPECT_EQ(level("yellow"), 0);
    EXPECT_EQ(shownGold(), 1000);
    tapButtonOf(2);  // the buttons work again
    EXPECT_EQ(level("yellow"), 1);
}

// One row of the purchase table. `store` prepares the progress before the shop is reopened, and
// `stored` is asked after the tap, so both are functions rather than values.
struct Purchase {
    const char* what;
    std::function<void()> store;
    int item;  // whose button is tapped
    int64_t goldAfter;
    bool popup;
    std::string priceAfter;
    int marksAfter;
    std::function<bool()> stored;  // what the store then holds
};

TEST_F(Shop, EachKindOfPurchase) {
    // These helpers return functions that run later, from reopenWith(), so they capture their
    // arguments by value; references would be dangling by then.
    auto gold = [](int64_t g) { return [g] { database::updateGolds(g); }; };
    auto yellowAt = [](int64_t level, int64_t g) {
        return [=] {
            database::updateSkillLevel("yellow", level);
            database::updateGolds(g);
        };
    };
    auto slotsAnd = [](std::string pattern, int64_t g) {
        return [=] {
            setSlots(pattern);
            database::updateGolds(g);
        };
    };
    // A slot's price goes with its place, not with the number held: with FTTFF the first slot is
    // bought for 48 although two are held, and the next price, 1440, is that of the fourth. A
    // level of -3 is bought up to 1, not to -2.
    const Purchase cases[] = {
        {"119 gold is one short", gold(119), 2, 119, true, "120", 0, [] { return level("yellow") == 0; }},
        {"120 gold buys the first level", gold(120), 2, 0, false, "1080", 1, [] { return level("yellow") == 1; }},
        {"the fifth level", yellowAt(4, 51840), 2, 0, false, "MAX", 5, [] { return level("yellow") == 5; }},
        {"at MAX the button only clicks", yellowAt(5, 99999), 2, 99999, false, "MAX", 5,
         [] { return level("yellow") == 5; }},
        {"a damaged level above 5 shows as MAX", yellowAt(9, 99999), 2, 99999, false, "MAX", 5,
         [] { return level("yellow") == 9; }},
        {"a damaged level below 0 shows as 0", yellowAt(-3, 120), 2, 0, false, "1080", 1,
         [] { return level("yellow") == 1; }},
        {"another skill's own prices", gold(1000), 4, 960, false, "480", 1, [] { return level("blue") == 1; }},
        {"the lowest empty slot, not the next", slotsAnd("FTTFF", 48), 7, 0, false, "1440", 3,
         [] { return slots() == "TTTFF"; }},
        {"all five slots held", slotsAnd("TTTTT", 5000), 7, 5000, false, "MAX", 5, [] { return slots() == "TTTTT"; }},
    };
    open();
    for (const Purchase& c : cases) {
        SCOPED_TRACE(c.what);
        // Skills and slots are cleared first so that no case inherits from the one before; gold is
        // not, so each case's own `store` has to set it.
        reopenWith([&] {
            for (const char* skill : {"yellow", "green", "blue", "purple"}) database::updateSkillLevel(skill, 0);
            setSlots("FFFFF");
            c.store();
        });
        // Rows too near the bottom edge are brought up to second place. With H() = 480 the limit
        // is 368.5: item 2 at 229.5 can be tapped at once, item 4 at 469.5 needs top 3.
        if (restY(c.item, top()) > H() - 111.5f) scrollTo(c.item - 1);
        tapButtonOf(c.item);
        // One click is expected whether the purchase succeeds, is refused for lack of gold, or
        // finds nothing left to buy.
        EXPECT_EQ(clicks(), 1);
        EXPECT_EQ(shownGold(), c.goldAfter);
        EXPECT_EQ(database::getMyGolds().number, c.goldAfter);
        EXPECT_EQ(popup(), c.popup);
        EXPECT_EQ(priceOf(c.item), c.priceAfter);
        EXPECT_EQ(filledMarks(c.item), c.marksAfter);
        EXPECT_TRUE(c.stored());
    }
}

TEST_F(Shop, WithoutAGoldRowThereIsNoneToSpend) {
    open();
    sql("DELETE FROM golds");
    reopenWith({});
    EXPECT_EQ(shownGold(), 0);
    tapButtonOf(2);
    EXPECT_TRUE(popup());
    EXPECT_EQ(level("yellow"), 0);
}

TEST_F(Shop, AMissingRowIsNotBoughtAndSaysSo) {
    open([] { database::updateGolds(1000); });
    sql("DELETE FROM alives WHERE name = 'one'");
    reopenWith({});
    scrollTo(6);
    EXPECT_EQ(priceOf(7), "48");  // the missing slot reads as empty
    tapButtonOf(7);
    EXPECT_EQ(shownGold(), 1000);
    // The shown and the stored gold both stay whole: a slot that cannot be written must not cost
    // anything.
    EXPECT_EQ(database::getMyGolds().number, 1000);
    auto lines = h.logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no row for slot one"), std::string::npos);
}

TEST_F(Shop, CharactersAreBoughtThenSelected) {
    open([] { database::updateGolds(20000); });
    scrollTo(10);  // "two" at the top, "three" below it
    tapRowOf(11);  // not owned yet: nothing changes
    EXPECT_EQ(database::getPlayerType(), "one");
    tapButtonOf(11);
    // The price of "three" is exactly 20000, so nothing is left, which is also why "four" is
    // refused at the end.
    EXPECT_EQ(shownGold(), 0);
    EXPECT_EQ(database::getPlayerBuy()[2].isPurchase, "1");
    EXPECT_EQ(priceOf(11), "");
    EXPECT_FALSE(hasBuyButton(11));
    EXPECT_EQ(database::getPlayerType(), "one");  // buying does not select
    tapRowOf(11);
    EXPECT_EQ(database::getPlayerType(), "three");
    auto marks = h.findAllImages("assets/Selected.png");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0]["y"].get<float>(), restY(11, top()) - 30, 1e-3);
    json types = h.must("dump store")["tables"]["playerTypes"];
    int selected = 0;
    // Selecting has to clear the mark of the former character as well as set the new one, or two
    // rows would hold 1.
    for (const auto& row : types) selected += row["param"] == 1;
    EXPECT_EQ(selected, 1);
    tapButtonOf(12);  // short of gold for "four"
    EXPECT_TRUE(popup());
}

TEST_F(Shop, ThePopupOpensOnceAndTheListStillSells) {
    // 100 gold is short of 120 for yellow but covers 40 for blue, and "two" is already owned, so
    // that selecting it can be tried with the popup open and again after it closes.
    open([] {
        database::updateGolds(100);
        database::updatePlayerBuy("two", "1");
    });
    tapButtonOf(2);  // 120: short
    ASSERT_TRUE(popup());
    // Half the image's size in from the right and bottom edges, which puts the shell flush in that
    // corner.
    const float shellX = W() - 279.5f / 2, shellY = H() - 234.0f / 2;
    auto shell = h.findImage("assets/enough Shell.png");
    ASSERT_TRUE(shell);
    EXPECT_NEAR((*shell)["x"].get<float>(), shellX, 1e-3);
    EXPECT_NEAR((*shell)["y"].get<float>(), shellY, 1e-3);
    auto frame = h.findImage("assets/not enough_kuang.png");
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame)["rotation"], -10);
    auto free = h.findImage("assets/btn_skillfree.png");  // tilted with its button: wider bounds
    ASSERT_TRUE(free);
    const float a = 10 * 3.14159265f / 180;
    // The box around a tilted rectangle is w * cos + h * sin wide: 160.52 + 6.42, about 166.95
    // rather than 163.
    EXPECT_NEAR((*free)["w"].get<float>(), 163 * std::cos(a) + 37 * std::sin(a), 0.01);
    auto close = h.findImage("assets/btn_x.png");
    ASSERT_TRUE(close);
    EXPECT_EQ((*close)["w"], 32);

    h.tapImage("assets/btn_skillfree.png");  // the offer wall's network never starts: nothing shows
    EXPECT_TRUE(popup());
    tapButtonOf(2);  // short again: still one popup
    EXPECT_EQ(h.findAllImages("assets/enough Shell.png").size(), 1u);
    h.tapImage("assets/shop_back.png");  // Back is off meanwhile
    EXPECT_EQ(h.state()["screen"], "skillLevelUpView");
    tapButtonOf(4);  // 40 is covered: it sells
    EXPECT_EQ(shownGold(), 60);
    scrollTo(9);
    tapRowOf(10);  // selection waits for the popup to close
    EXPECT_EQ(database::getPlayerType(), "one");

    h.tapImage("assets/btn_x.png");
    EXPECT_FALSE(popup());
    EXPECT_FALSE(h.findImage("assets/enough Shell.png"));
    EXPECT_FALSE(h.findImage("assets/btn_x.png"));
    tapRowOf(10);
    EXPECT_EQ(database::getPlayerType(), "two");
    h.tapImage("assets/shop_back.png");
    EXPECT_EQ(h.state()["screen"], "mainView");
}

TEST_F(Shop, APurchaseTheLockedStoreRefusesChangesNothing) {
    open([] { database::updateGolds(120); });
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((h.dataDir() / "ovradatabase.db").c_str(), &other), SQLITE_OK);
    // An open exclusive transaction on another connection keeps the game from starting its own,
    // which is how the refusal is brought about.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    tapButtonOf(2);
    EXPECT_EQ(shownGold(), 120);
    EXPECT_EQ(priceOf(2), "120");
    // A refusal by the store is not shown as a lack of gold; it leaves just the log line. Until
    // the lock is released the checks look only at the screen and the log.
    EXPECT_FALSE(popup());
    auto lines = h.logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the purchase of level 1 of yellow could not start"), std::string::npos);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    tapButtonOf(2);
    EXPECT_EQ(shownGold(), 0);
    EXPECT_EQ(level("yellow"), 1);
}

TEST_F(Shop, BackLeadsToTheMenuAndTheShopOpensAtItsTop) {
    open();
    scrollTo(4);
    h.tapImage("assets/shop_back.png");
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(h.state()["screen"], "mainView");
    EXPECT_FALSE(h.findImage("assets/shop_bg.png"));
    h.tapImage("assets/main_store.png");
    // The scroll position is not kept between visits: the list was left at 4 and starts at 1
    // again.
    EXPECT_EQ(top(), 1);
}

TEST_F(Shop, TheNextRunPlaysWithWhatWasBought) {
    // Exactly enough for the first yellow level and for "three", which must also be selected by a
    // tap on its row, as buying alone would leave "one" in play.
    open([] { database::updateGolds(20000 + 120); });
    tapButtonOf(2);
    scrollTo(10);
    tapButtonOf(11);
    tapRowOf(11);
    h.tapImage("assets/shop_back.png");
    h.tapImage("assets/main_play.png");
    ASSERT_EQ(h.state()["screen"], "gameView");
    EXPECT_EQ(gameView::run().skills.at(0), (gameView::Skill{"yellow", 1}));
    bool threeShown = false;
    // The run's character is recognised by its sprite; for "three" that is the file numbered 2.
    for (const json& o : h.scene()) threeShown |= o["kind"] == "sprite" && o["file"] == "assets/game_jiqiren_2.png";
    EXPECT_TRUE(threeShown);
}

}  // namespace
