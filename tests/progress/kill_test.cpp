// Writers killed at random moments (SIGKILL, no chance to clean up) must
// leave files that open: every purchase whole, the data pair the old save or
// the new one. ZZ_LONG=1 runs 200 kills per test instead of a handful.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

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
