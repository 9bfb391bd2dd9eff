/*
 * Checks the game's persistent store by driving the database:: functions against an SQLite file in
 * the harness's data directory. Every test begins with the fixture's launch sequence, so the
 * tables and their seed rows exist before the body runs. A test then changes the store through the
 * game's own calls, or through sql(), which opens a second connection to the same file, and reads
 * the result back with the getters or as JSON from dumpTables(). The getters find a row by its
 * position in the seed order, so that order is part of what is tested.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "progress_fixture.h"

namespace {

using nlohmann::json;
using progress_test::ProgressTest;
using progress_test::sql;

class DatabaseTest : public ProgressTest {
protected:
    void SetUp() override {
        // The base set-up starts log recording and discards older lines, so it comes before
        // launch() and the launch's own messages stay readable.
        ProgressTest::SetUp();
        launch();
    }
    // Goes through getScores(), which also deletes rows below the fifth score, so calling this
    // helper can change the table.
    static std::vector<int64_t> scoreValues() {
        std::vector<int64_t> out;
        for (const auto& row : database::getScores().list) out.push_back(row.score);
        return out;
    }
    // Counts table rows instead of list entries. Called after scoreValues(), it shows which rows
    // the reading left behind.
    static size_t scoreRows() { return database::dumpTables()["scores"].size(); }
    // Writes rows directly, past the top-five check in updateScores(), so a test can store more
    // than five. A failing ASSERT_EQ leaves only this helper, and the calling test goes on.
    void insertScores(const std::vector<int64_t>& scores) {
        for (int64_t s : scores)
            ASSERT_EQ(sql(dbFile(), "INSERT INTO scores VALUES ('p', " + std::to_string(s) + ")"), "");
    }
};

TEST_F(DatabaseTest, FreshInstallHoldsTheSeedValues) {
    EXPECT_EQ(database::getMyGolds().number, 0);
    auto skills = database::getSkillLevel();
    ASSERT_EQ(skills.size(), 5u);
    const char* names[] = {"yellow", "green", "blue", "purple", "alive"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(skills[i].skillname, names[i]);
        EXPECT_EQ(skills[i].level, 0);
    }
    EXPECT_EQ(database::getPlayerType(), "one");
    auto owned = database::getPlayerBuy();
    ASSERT_EQ(owned.size(), 5u);
    // Only the first character is owned from the start; the other four read "0".
    EXPECT_EQ(owned[0].isPurchase, "1");
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(owned[i].isPurchase, "0");
    auto slots = database::getAlive();
    ASSERT_EQ(slots.size(), 5u);
    for (const auto& s : slots) EXPECT_EQ(s.param, "false");
    EXPECT_EQ(database::getSoundControl().state, "on");
    auto rate = database::getRatePass();
    EXPECT_EQ(rate.ratePass, "false");
    EXPECT_EQ(rate.rateTime, "0");
    EXPECT_EQ(rate.rateTimes, 0);
    EXPECT_EQ(database::getLastScore(), 0);
    EXPECT_EQ(database::getMMM(), 0);
    auto scores = database::getScores();
    EXPECT_TRUE(scores.list.empty());
    EXPECT_FALSE(scores.fifth);
}

// Type affinity decides the stored forms: numbers in "integer" columns, text elsewhere.
TEST_F(DatabaseTest, StoredFormsFollowTheDeclaredTypes) {
    // The comparisons below are strict about kind: in JSON the number 0 and the text "0" differ,
    // so a column with another affinity would fail here.
    json t = database::dumpTables();
    EXPECT_EQ(t.size(), 11u);
    EXPECT_EQ(t["golds"], json::parse(R"([{"name":"mygold","param":0}])"));
    EXPECT_EQ(t["playerTypes"][0]["param"], 1);
    EXPECT_EQ(t["alives"][4], json::parse(R"({"name":"five","param":"false"})"));
    EXPECT_EQ(t["playerBuy"][0]["isPurchase"], "1");
    EXPECT_EQ(t["gameRates"], json::parse(R"([{"name":"rate","ratePass":"false","rateTime":"0","rateTimes":0}])"));
    EXPECT_EQ(t["shares"], json::parse(R"([{"name":"facebook","param":0},{"name":"twitter","param":0}])"));
    EXPECT_EQ(t["mo"][0]["param"], 0);

    // The time is passed as a number yet comes back as text, while the gold stays a number.
    database::updateRateTime(1700000000);
    database::updateGolds(123);
    t = database::dumpTables();
    EXPECT_EQ(t["gameRates"][0]["rateTime"], "1700000000");
    EXPECT_EQ(t["golds"][0]["param"], 123);
}

TEST_F(DatabaseTest, SecondStartChangesNothing) {
    database::updateGolds(480);
    database::updatePlayerBuy("three", "1");
    // The player type is a flag on each row, so a change takes two writes: clear the old one, then
    // set the new one.
    database::updatePlayerType("one", 0);
    database::updatePlayerType("three", 1);
    database::updateSkillLevel("blue", 3);
    database::updateAlive("one", "true");
    database::updateSound("off");
    database::updateScores("ANNA", 1200);
    database::setLastScore(1200);
    database::updateMMM();
    // Taken before the restart as the reference for all tables; "three" and the raised counter
    // must not fall back to seed values.
    json before = database::dumpTables();

    relaunch();  // sets the sound "on" again, as every start does
    json after = database::dumpTables();
    EXPECT_EQ(after["soundControls"][0]["isPurchase"], "on");
    // The sound went from "off" to "on", the one expected difference, so its table is levelled out
    // before the full comparison.
    after["soundControls"] = before["soundControls"];
    EXPECT_EQ(after, before);
    EXPECT_EQ(database::getPlayerType(), "three");
    EXPECT_EQ(database::getMMM(), 1);
}

TEST_F(DatabaseTest, TheFirstLaunchSoundUpdateFindsNoTable) {
    // The store is closed before its file is removed; load() then opens a new file that has no
    // tables until createTable() runs.
    database::reset();
    std::filesystem::remove(dbFile());
    database::load();
    database::updateSound("off");  // no table yet: no effect
    database::createTable();
    EXPECT_EQ(database::getSoundControl().state, "on");
}

// One trial: `stored` is inserted raw, `recorded` goes through updateScores(), and `listAfter` is
// what getScores() then returns, highest first. The row count can exceed the list's length when
// scores tie with the fifth.
struct PruneCase {
    std::vector<int64_t> stored;
    int64_t recorded;
    std::vector<int64_t> listAfter;
    size_t rowsAfterReading;
};

TEST_F(DatabaseTest, TopFiveRecordingAndPruning) {
    const PruneCase cases[] = {
        {{100, 90, 80, 70, 60}, 60, {100, 90, 80, 70, 60}, 5},      // equal to the fifth: not recorded
        {{100, 90, 80, 70, 60}, 61, {100, 90, 80, 70, 61}, 5},      // enters; 60 goes at the next reading
        {{100, 90, 80, 70, 70, 70}, 10, {100, 90, 80, 70, 70}, 6},  // ties with the fifth stay
        {{50}, 0, {50, 0}, 2},                                      // fewer than five: anything goes in
        {{}, 7, {7}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "recording " << c.recorded);
        // Rows left by the previous case would shift the fifth score, so each case starts with an
        // empty table.
        ASSERT_EQ(sql(dbFile(), "DELETE FROM scores"), "");
        insertScores(c.stored);
        database::updateScores("p", c.recorded);
        // This reading does the pruning, so it must come before the row count. With 61 recorded
        // over a fifth of 60 there are six rows; the fifth is now 61, the 60 is deleted and five
        // remain.
        EXPECT_EQ(scoreValues(), c.listAfter);
        EXPECT_EQ(scoreRows(), c.rowsAfterReading);
    }
}

TEST_F(DatabaseTest, ReadingReportsTheFifthScoreAndPrunesBelowIt) {
    // Inserted out of order to show that reading sorts. The fifth highest of the seven is 60, so 5
    // and 1 are deleted and five rows stay.
    insertScores({5, 100, 90, 80, 70, 60, 1});
    auto scores = database::getScores();
    EXPECT_EQ(scores.fifth, 60);
    ASSERT_EQ(scores.list.size(), 5u);
    EXPECT_EQ(scores.list.front().score, 100);
    EXPECT_EQ(scoreRows(), 5u);

    ASSERT_EQ(sql(dbFile(), "DELETE FROM scores"), "");
    // With three scores there is no fifth, hence no limit to prune by, and all the rows stay.
    insertScores({3, 2, 1});
    EXPECT_FALSE(database::getScores().fifth);
    EXPECT_EQ(scoreRows(), 3u);
}

TEST_F(DatabaseTest, NamesAreStoredExactly) {
    // Quotes of each kind, SQL fragments, multi-byte UTF-8, a text of over 10000 bytes and an
    // empty name must all come back byte for byte.
    const std::string names[] = {
        "O'Brien \"the\" `great`",
        "Robert'); DROP TABLE scores;--",
        "x' OR '1'='1",
        "\xF0\x9F\x90\x99 Zub \xE2\x9C\xA8 \xE4\xBD\xA0\xE5\xA5\xBD",
        std::string(10000, 'z') + "\xC3\xA9",
        "",
    };
    int64_t score = 1000;
    for (const auto& name : names) {
        ASSERT_EQ(sql(dbFile(), "DELETE FROM scores"), "");
        database::updateScores(name, score++);
        auto list = database::getScores().list;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, name);
    }
    // All the tables still exist, so the DROP TABLE text was stored as a name and not run.
    EXPECT_EQ(database::dumpTables().size(), 11u);
}

TEST_F(DatabaseTest, MissingRowsReadAsNothing) {
    ASSERT_EQ(sql(dbFile(), "DELETE FROM params; DELETE FROM golds; DELETE FROM mo; DELETE FROM gameRates;"), "");
    // The last score falls back to 0, while the getters below return an empty optional, which
    // keeps a missing row distinct from a stored 0 or "false".
    EXPECT_EQ(database::getLastScore(), 0);
    EXPECT_FALSE(database::getMyGolds().number);
    EXPECT_FALSE(database::getMMM());
    EXPECT_FALSE(database::getRatePass().ratePass);
    // "one" holds the only set flag after a fresh launch; clearing it leaves no current type.
    database::updatePlayerType("one", 0);
    EXPECT_FALSE(database::getPlayerType());
}

TEST_F(DatabaseTest, OperationsOnAMissingTableChangeNothing) {
    ASSERT_EQ(sql(dbFile(), "DROP TABLE skill"), "");
    database::updateSkillLevel("green", 2);
    EXPECT_TRUE(database::getSkillLevel().empty());
    database::createTable();  // a dropped table comes back with its seed rows
    EXPECT_EQ(database::getSkillLevel().size(), 5u);
}

TEST_F(DatabaseTest, UpdatesReachTheirRows) {
    database::updateSkillLevel("purple", 5);
    database::updateAlive("three", "true");
    database::setRatePass("true");
    database::setRateTimes(4);
    database::updateRateTime(1712345678);
    database::updateSound("off");
    database::setLastScore(98765);
    // Index 3 is "purple" in the seed order. The neighbour at index 2 is checked too, since an
    // update without a row condition would change both.
    EXPECT_EQ(database::getSkillLevel()[3].level, 5);
    EXPECT_EQ(database::getSkillLevel()[2].level, 0);
    EXPECT_EQ(database::getAlive()[2].param, "true");
    EXPECT_EQ(database::getAlive()[1].param, "false");
    auto rate = database::getRatePass();
    EXPECT_EQ(rate.ratePass, "true");
    EXPECT_EQ(rate.rateTimes, 4);
    EXPECT_EQ(rate.rateTime, "1712345678");
    EXPECT_EQ(database::getSoundControl().state, "off");
    EXPECT_EQ(database::getLastScore(), 98765);
}

TEST_F(DatabaseTest, APurchaseCommitsAllOrNothing) {
    database::updateGolds(1000);
    bool committed = database::transaction([] {
        // Inside the group these are ordinary calls; the surrounding transaction makes them one
        // commit.
        database::updateGolds(700);
        database::updatePlayerBuy("two", "1");
    });
    EXPECT_TRUE(committed);
    EXPECT_EQ(database::getMyGolds().number, 700);
    EXPECT_EQ(database::getPlayerBuy()[1].isPurchase, "1");

    // The skill table is gone, so the level write fails: the gold stays too.
    ASSERT_EQ(sql(dbFile(), "DROP TABLE skill"), "");
    // The gold write succeeds by itself, but the failed level write undoes the whole group: 700
    // becomes 200 and then 700 again.
    committed = database::transaction([] {
        database::updateGolds(200);
        database::updateSkillLevel("yellow", 1);
    });
    EXPECT_FALSE(committed);
    EXPECT_EQ(database::getMyGolds().number, 700);
    EXPECT_TRUE(progress_test::anyContains(logLines(), "undone"));

    // An exception from the callback doesn't reach the caller; it undoes the group and is reported
    // as false.
    committed = database::transaction([] {
        database::updateGolds(1);
        throw std::runtime_error("caller bug");
    });
    EXPECT_FALSE(committed);
    EXPECT_EQ(database::getMyGolds().number, 700);
}

TEST_F(DatabaseTest, NestedGroupsJoinTheOuterOne) {
    bool committed = database::transaction([] {
        database::updateGolds(5);
        // SQLite refuses a BEGIN inside an open transaction, so the inner call has to run within
        // the outer one. Its true result comes before the outer commit.
        EXPECT_TRUE(database::transaction([] { database::updateAlive("one", "true"); }));
    });
    EXPECT_TRUE(committed);
    EXPECT_EQ(database::getMyGolds().number, 5);
    EXPECT_EQ(database::getAlive()[0].param, "true");
}

TEST_F(DatabaseTest, TheExitNotificationClosesTheStore) {
    database::updateGolds(33);
    // Suspend leaves the store open, so the gold is still readable.
    eng::lifecycle().notify(eng::SystemEvent::Suspend);
    EXPECT_EQ(database::getMyGolds().number, 33);
    eng::lifecycle().notify(eng::SystemEvent::Exit);
    // After Exit the write is dropped, the getters return nothing and even an empty transaction
    // reports false. The relaunch finds 33, not 44.
    database::updateGolds(44);
    EXPECT_FALSE(database::getMyGolds().number);
    EXPECT_TRUE(database::getSkillLevel().empty());
    EXPECT_FALSE(database::transaction([] {}));
    relaunch();
    EXPECT_EQ(database::getMyGolds().number, 33);
}

TEST_F(DatabaseTest, TheFileRunsInWalMode) {
    // WAL mode is recorded in the database file itself, so a separate read-only connection can see
    // what the store chose.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string mode;
    // sqlite3_exec takes a plain function pointer, so the lambda can't capture; `mode` travels
    // through the void pointer instead.
    sqlite3_exec(
        db, "PRAGMA journal_mode",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0];
            // A non-zero result would make sqlite3_exec abort the query.
            return 0;
        },
        &mode, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(mode, "wal");
}

}  // namespace
