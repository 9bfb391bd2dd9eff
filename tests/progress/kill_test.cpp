// Writers killed at random moments (SIGKILL, no chance to clean up) must
// leave files that open: every purchase whole, the data pair the old save or
// the new one. ZZ_LONG=1 runs 200 kills per test instead of a handful.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "progress_fixture.h"

namespace {

using progress_test::anyContains;
namespace fs = std::filesystem;

const int kKills = progress_test::longRun() ? 200 : 20;
constexpr int64_t kStartGold = 1000000;

// Forks a child that runs `work` (which reports progress by writing one byte
// per finished step to `fd`) and kills it `delay` after its first step.
// The number of finished steps.
int runAndKill(const std::function<void(int fd)>& work, std::chrono::microseconds delay) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        work(fds[1]);
        _exit(0);
    }
    ::close(fds[1]);
    char byte;
    int steps = 0;
    if (read(fds[0], &byte, 1) == 1) ++steps;
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (read(fds[0], &byte, 1) == 1) ++steps;
    ::close(fds[0]);
    return steps;
}

void step(int fd) {
    char byte = 1;
    if (write(fd, &byte, 1) != 1) _exit(1);
}

class KillTest : public progress_test::ProgressTest {
protected:
    std::mt19937 random{20240611};
    std::chrono::microseconds randomDelay(int maxUs) {
        return std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxUs)(random));
    }
};

// A purchase: gold goes down by one and the level up by one, together.
void purchasesForever(int fd) {
    for (;;) {
        database::transaction([] {
            int64_t gold = database::getMyGolds().number.value_or(-1);
            int level = database::getSkillLevel().at(0).level;
            database::updateGolds(gold - 1);
            database::updateSkillLevel("yellow", level + 1);
        });
        step(fd);
    }
}

void startAndBuy(int fd) {
    database::reset();
    database::load();
    database::createTable();
    purchasesForever(fd);
}

// The first step is the file opened, so the kill lands in the table creation or after it.
void firstLaunchAndBuy(int fd) {
    database::reset();
    database::load();
    step(fd);
    database::createTable();
    purchasesForever(fd);
}

TEST_F(KillTest, EveryCommittedPurchaseSurvivesWhole) {
    launch();
    database::updateGolds(kStartGold);
    database::reset();  // no connection may cross a fork
    int committed = 0;
    for (int i = 0; i < kKills; ++i) {
        committed += runAndKill(startAndBuy, randomDelay(20000));
        launch();
        EXPECT_FALSE(anyContains(logLines(), "cannot use")) << "after kill " << i;
        int64_t gold = database::getMyGolds().number.value_or(-1);
        int level = database::getSkillLevel().at(0).level;
        EXPECT_EQ(gold + level, kStartGold) << "after kill " << i;
        EXPECT_GE(level, committed) << "after kill " << i;
        database::reset();
    }
}

TEST_F(KillTest, AnInterruptedFirstLaunchLeavesNoTableWithoutItsRows) {
    for (int i = 0; i < kKills; ++i) {
        for (const char* f : {"ovradatabase.db", "ovradatabase.db-wal", "ovradatabase.db-shm"}) fs::remove(dir() / f);
        runAndKill(firstLaunchAndBuy, randomDelay(40000));
        launch();
        nlohmann::json tables = database::dumpTables();
        EXPECT_EQ(tables.size(), 11u);
        EXPECT_EQ(tables["skill"].size(), 5u);
        EXPECT_EQ(tables["playerBuy"].size(), 5u);
        EXPECT_EQ(tables["alives"].size(), 5u);
        EXPECT_EQ(tables["gameRates"].size(), 1u);
        EXPECT_EQ(tables["mo"].size(), 1u);
        EXPECT_EQ(database::getMyGolds().number.value_or(-1) + database::getSkillLevel().at(0).level, 0);
        database::reset();
    }
}

// ---- The shop, driven as a player drives it, killed between any two frames.

constexpr int64_t kShopGold = 1000000000;
const int64_t kStepPrices[5][5] = {{120, 1080, 4320, 17280, 51840},
                                   {96, 600, 3600, 13200, 46800},
                                   {40, 480, 3360, 12000, 44760},
                                   {108, 840, 3960, 15000, 49800},
                                   {48, 240, 720, 1440, 2880}};
const int64_t kCharacterPrices[5] = {0, 2880, 20000, 45000, 70000};

// Taps every button of the shop in turn, reporting the shown gold after each
// tap: the shop shows what the store holds, so each report is a purchase the
// store confirmed.
void shopsUntilKilled(int fd) {
    eng::headless::Harness h(app::automationHooks());
    fs::path own = h.dataDir();
    h.must("datadir " + std::string(getenv("ZZ_SHOP_DIR")));
    fs::remove_all(own);
    h.start();
    h.wait(100);
    h.tapImage("assets/main_store.png");
    step(fd);
    const float W = eng::display().contentWidth(), H = eng::display().contentHeight();
    auto restY = [&](int item, int top) { return 219.0f / 960 * H + static_cast<float>(item - top) * H / 4; };
    auto report = [&] {
        int64_t gold = h.state()["gold"];
        if (write(fd, &gold, sizeof gold) != sizeof gold) _exit(1);
    };
    auto buyAt = [&](int item, int top, int times) {
        for (int i = 0; i < times; ++i) {
            h.tap(W / 2 + 98, restY(item, top) - 8);
            report();
        }
    };
    auto dragUp = [&](int items) {
        for (int i = 0; i < items; ++i) {
            h.must("down 30 300");
            h.must("move 30 250");
            h.must("up 30 250");
            h.wait(600);
        }
    };
    for (int item = 2; item <= 4; ++item) buyAt(item, 1, 5);
    dragUp(5);  // the continue row
    buyAt(7, 6, 5);
    dragUp(4);  // the characters
    for (int item = 10; item <= 13; ++item) buyAt(item, 10, 1);
    const int64_t done = -1;
    if (write(fd, &done, sizeof done) != sizeof done) _exit(1);
    for (;;) pause();
}

// Runs the shopper once, as the kill test does, and waits for its last
// purchase: how long its purchases take here.
std::chrono::microseconds shoppingTime() {
    int fds[2];
    if (pipe(fds) != 0) return std::chrono::microseconds(20000);
    pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        shopsUntilKilled(fds[1]);
        _exit(0);
    }
    ::close(fds[1]);
    char opened;
    auto start = std::chrono::steady_clock::now();
    if (read(fds[0], &opened, 1) == 1) start = std::chrono::steady_clock::now();
    int64_t gold = 0;
    while (read(fds[0], &gold, sizeof gold) == static_cast<ssize_t>(sizeof gold) && gold != -1) {}
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ::close(fds[0]);
    return took;
}

struct Spent {
    int64_t gold = -1, items = 0, cost = 0;
};

// What the store's file holds, read without the game.
Spent readShop(const fs::path& file, std::string& integrity) {
    Spent out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        integrity = "cannot open";
        sqlite3_close(db);
        return out;
    }
    auto each = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    };
    auto text = [](sqlite3_stmt* st, int c) {
        const unsigned char* p = sqlite3_column_text(st, c);
        return std::string(p ? reinterpret_cast<const char*>(p) : "");
    };
    each("PRAGMA integrity_check", [&](sqlite3_stmt* st) { integrity = text(st, 0); });
    each("SELECT param FROM golds", [&](sqlite3_stmt* st) { out.gold = sqlite3_column_int64(st, 0); });
    int row = 0;
    each("SELECT param FROM skill ORDER BY rowid", [&](sqlite3_stmt* st) {
        for (int l = 0; l < sqlite3_column_int(st, 0) && row < 4; ++l, ++out.items) out.cost += kStepPrices[row][l];
        ++row;
    });
    int slot = 0;
    each("SELECT param FROM alives ORDER BY rowid", [&](sqlite3_stmt* st) {
        if (text(st, 0) == "true") out.cost += kStepPrices[4][slot], ++out.items;
        ++slot;
    });
    int type = 0;
    each("SELECT isPurchase FROM playerBuy ORDER BY rowid", [&](sqlite3_stmt* st) {
        if (type > 0 && text(st, 0) == "1") out.cost += kCharacterPrices[type], ++out.items;
        ++type;
    });
    sqlite3_close(db);
    return out;
}

TEST_F(KillTest, EveryPurchaseTheShopConfirmedSurvivesWhole) {
    const int kTrials = progress_test::longRun() ? 200 : 5;
    const fs::path file = dir() / "ovradatabase.db";
    setenv("ZZ_SHOP_DIR", dir().c_str(), 1);
    int64_t everConfirmed = 0;
    std::chrono::microseconds span{0};
    for (int i = 0; i < kTrials; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        for (const auto& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
        launch();
        database::updateGolds(kShopGold);
        database::reset();
        if (i == 0) {  // kills land anywhere among the purchases, however fast this machine is
            span = shoppingTime();
            for (const auto& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
            launch();
            database::updateGolds(kShopGold);
            database::reset();
        }
        // The reports: one byte when the shop is open, then the gold after each purchase.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            ::close(fds[0]);
            shopsUntilKilled(fds[1]);
            _exit(0);
        }
        ::close(fds[1]);
        char opened;
        ASSERT_EQ(read(fds[0], &opened, 1), 1);
        std::this_thread::sleep_for(randomDelay(static_cast<int>(span.count())));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        int64_t confirmed = kShopGold, gold = 0;
        while (read(fds[0], &gold, sizeof gold) == static_cast<ssize_t>(sizeof gold))
            if (gold >= 0) confirmed = gold;
        ::close(fds[0]);
        everConfirmed += kShopGold - confirmed;

        std::string integrity;
        Spent spent = readShop(file, integrity);
        EXPECT_EQ(integrity, "ok");
        EXPECT_EQ(spent.gold + spent.cost, kShopGold);  // never the gold without the item, nor the item without it
        EXPECT_LE(spent.gold, confirmed);               // every confirmed purchase is there
    }
    EXPECT_GT(everConfirmed, 0);  // the kills did land among purchases
}

// Each save holds a counter and a filler made from it, so a torn file shows.
std::string filler(int n) { return std::string(20000 + n % 1000, static_cast<char>('a' + n % 26)); }

void savesForever(int fd, bool encrypted) {
    SafeData::reset();
    SafeData::Instance d = SafeData::create("kill").instance;
    if (encrypted) d.encrypt();
    for (int n = 1;; ++n) {
        d.set("n", n);
        d.set("filler", filler(n));
        d.save();
        step(fd);
    }
}

TEST_F(KillTest, TheDataPairLoadsAsTheOldSaveOrTheNewOne) {
    for (bool encrypted : {true, false}) {
        for (int i = 0; i < kKills; ++i) {
            SCOPED_TRACE(std::string(encrypted ? "encrypted" : "plain") + ", kill " + std::to_string(i));
            for (const auto& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
            int saved = runAndKill([encrypted](int fd) { savesForever(fd, encrypted); }, randomDelay(20000));
            SafeData::reset();
            eng::resetNative();
            auto [d, valid] = SafeData::create("kill");
            EXPECT_TRUE(valid);
            EXPECT_TRUE(eng::openAlerts().empty());
            SafeData::Value n = d.get("n");
            ASSERT_TRUE(n.isNumber());
            EXPECT_GE(n.number(), saved);      // every save that finished
            EXPECT_LE(n.number(), saved + 1);  // or the one under way
            EXPECT_EQ(d.get("filler"), SafeData::Value(filler(static_cast<int>(n.number()))));
            std::vector<std::string> files;
            for (const auto& e : fs::directory_iterator(dir())) files.push_back(e.path().filename().string());
            std::sort(files.begin(), files.end());
            EXPECT_EQ(files, (std::vector<std::string>{"kill.hash", "kill.json"}));
        }
    }
    SafeData::reset();
}

}  // namespace
