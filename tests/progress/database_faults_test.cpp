/*
 * Puts the game's store into bad conditions and checks that play continues and that files the game
 * cannot use stay as they were. Most tests write a good file holding 42 gold, damage, lock or
 * restrict it, launch, and then look at the values, the log lines and the bytes on disk. The
 * database is one shared state per process, so database::reset() has to close it before a file is
 * altered or compared. LockedWhilePlaying instead takes the lock after the launch, which makes
 * writes wait while reads still work. Tests that need a second game or a user without root rights
 * fork a child and judge it by its exit code or a pipe.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/engine.h"
#include "progress_fixture.h"

namespace {

using progress_test::anyContains;
using progress_test::readBytes;
using progress_test::sql;
using progress_test::writeBytes;
namespace fs = std::filesystem;

class DatabaseFaultsTest : public progress_test::ProgressTest {
protected:
    // A good file from an earlier session holding 42 gold, closed cleanly.
    void goodFileWith42Gold() {
        launch();
        database::updateGolds(42);
        database::reset();
    }
    // Tells the seed rows from a stored file by the gold: 0 here, 42 in the good file. It leaves 7
    // gold behind, so a second call without a new launch returns false.
    static bool playsOnSeedRows() {
        if (database::getMyGolds().number != 0 || database::getSkillLevel().size() != 5) return false;
        if (database::getSoundControl().state != "on") return false;
        database::updateGolds(7);  // play goes on in memory
        return database::getMyGolds().number == 7;
    }
    // Every entry of the data dir with its kind and, for plain files, its bytes;
    // never opens anything that could block.
    std::vector<std::string> snapshot() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir())) {
            std::string line = e.path().filename().string() + ": ";
            // symlink_status does not follow links, so a link to /dev/null or to a missing target
            // is recorded as a link. A FIFO ends up as "other" without being opened, since opening
            // one can wait for a writer.
            fs::file_status st = fs::symlink_status(e.path());
            if (fs::is_symlink(st))
                line += "link to " + fs::read_symlink(e.path()).string();
            else if (fs::is_regular_file(st))
                line += readBytes(e.path());
            else if (fs::is_directory(st))
                line += "folder";
            else
                line += "other";
            out.push_back(line);
        }
        // Directory order is unspecified; without sorting, two equal folders could compare as
        // different.
        std::sort(out.begin(), out.end());
        return out;
    }
    // A store of the game's whose schema then gets one change of a stranger's.
    auto altered(std::string statements) {
        // The statements are captured by value because the returned function runs long after this
        // call has ended. An empty string from sql() means success.
        return [this, statements] {
            goodFileWith42Gold();
            ASSERT_EQ(sql(dbFile(), statements), "");
        };
    }
};

struct Unusable {
    const char* what;
    std::function<void()> put;  // puts it where the store's file goes
};

TEST_F(DatabaseFaultsTest, WhatCannotBeUsedIsLeftAloneAndPlayGoesOnInMemory) {
    // The literal's own terminating zero is dropped by std::string, so it is added by hand: 15
    // characters plus the zero make the 16 bytes that open an SQLite file.
    const std::string header = std::string("SQLite format 3") + '\0';
    auto writes = [this](std::string bytes) { return [this, bytes] { writeBytes(dbFile(), bytes); }; };
    auto fifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
    // The cases run from files that are no database, through damaged ones and special files, to
    // valid databases whose schema differs from the game's. The last group opens without an SQLite
    // error, so only a look at the schema can turn it down.
    const Unusable cases[] = {
        {"a text file", writes(std::string(3000, 'x'))},
        {"a JSON file", writes("{\"golds\": 100}\n")},
        {"the right header over garbage", writes(header + std::string(4096 * 3, '\xA5'))},
        {"a database with damaged pages",
         [this] {
             goodFileWith42Gold();
             std::string bytes = readBytes(dbFile());
             // The loop below writes up to byte 12287, so the file must be longer than three
             // pages.
             ASSERT_GT(bytes.size(), 4096u * 3);
             // Page 1 with the file header stays intact, so the header alone does not give the
             // damage away. The cast keeps the low byte of i * 7, a pattern that changes from byte
             // to byte.
             for (size_t i = 4096; i < 4096 * 3; ++i) bytes[i] = static_cast<char>(i * 7);  // pages 2 and 3
             writeBytes(dbFile(), bytes);
         }},
        {"the last page cut short",  // an index that no longer matches its table
         [this] {
             goodFileWith42Gold();
             fs::resize_file(dbFile(), fs::file_size(dbFile()) - 1);
         }},
        {"a folder", [this] { fs::create_directory(dbFile()); }},
        {"a FIFO", [&] { fifo(dbFile()); }},
        {"a FIFO beside it as its log",
         [&] {
             // The store itself is good here; only the file where SQLite looks for its write-ahead
             // log is wrong, and opening that must not hang the launch.
             goodFileWith42Gold();
             fifo(dir() / "ovradatabase.db-wal");
         }},
        {"a link to /dev/null", [this] { fs::create_symlink("/dev/null", dbFile()); }},
        {"a link to nothing", [this] { fs::create_symlink(dir() / "gone.db", dbFile()); }},
        {"a trigger that never ends",
         altered("CREATE TRIGGER spin AFTER UPDATE ON soundControls BEGIN "
                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c; END")},
        {"a trigger that raises",
         altered("CREATE TRIGGER no BEFORE UPDATE ON golds BEGIN SELECT RAISE(ABORT, 'no'); END")},
        {"a view in place of a table",
         altered("DROP TABLE golds; CREATE VIEW golds AS SELECT 'mygold' AS name, 500 AS param")},
        {"a column of another type",
         altered("DROP TABLE soundControls; CREATE TABLE soundControls (name text PRIMARY KEY, isPurchase integer)")},
        {"a missing column", altered("DROP TABLE soundControls; CREATE TABLE soundControls (name text PRIMARY KEY)")},
        {"a generated column",
         altered("DROP TABLE golds; CREATE TABLE golds (name text PRIMARY KEY, param integer, twice AS (param * 2))")},
        {"a table without row ids",
         altered("DROP TABLE golds; CREATE TABLE golds (name text PRIMARY KEY, param integer) WITHOUT ROWID")},
        {"a wrong table listed under another name",  // SQLite names it after its statement
         altered("DROP TABLE golds; CREATE TABLE golds (name text PRIMARY KEY, gold integer); "
                 "PRAGMA writable_schema=ON; UPDATE sqlite_master SET name = 'hidden' WHERE name = 'golds'")},
    };
    // The desktop opens the store on another thread while the window comes up; the outcome is the same.
    for (const bool ahead : {false, true})
        for (const Unusable& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ahead ? ", opened ahead" : ""));
            // The previous case's file has to go first, or the next one would be built on top of
            // it. For a link, remove_all deletes the link and not its target.
            for (const auto& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
            c.put();
            const std::vector<std::string> before = snapshot();
            // Emptying the log here lets the count of one below cover the launch alone.
            logLines();  // what setting it up logged
            if (ahead) database::openAhead();
            launch();
            EXPECT_TRUE(playsOnSeedRows());
            auto lines = logLines();
            EXPECT_EQ(lines.size(), 1u);
            EXPECT_TRUE(anyContains(lines, "cannot use " + dbFile().string()));
            EXPECT_TRUE(anyContains(lines, "in-memory"));
            // An error text with a line break in it would spread one report over several lines of
            // the log.
            EXPECT_FALSE(anyContains(lines, "\n"));
            EXPECT_EQ(database::unavailableReason().empty(), false);
            // The store is closed before the comparison, so changes made while closing would show
            // too. The snapshot also lists names, so a log or journal file left behind fails the
            // test.
            database::reset();
            EXPECT_EQ(snapshot(), before);
        }
}

// The second half repeats the opening to show that the abandoned one harmed neither the file nor
// the next launch: the 42 gold are read and nothing is logged.
TEST_F(DatabaseFaultsTest, AnOpeningBegunAheadAndNeverTakenIsClosedByTheReset) {
    goodFileWith42Gold();
    database::openAhead();
    EXPECT_FALSE(database::atRest());
    database::reset();
    EXPECT_TRUE(database::atRest());
    database::openAhead();
    launch();
    EXPECT_EQ(database::getMyGolds().number, 42);
    EXPECT_TRUE(logLines().empty());
}

// Counterpart to the refused schemas: the extra trigger hangs on the added table, not on one of
// the game's, and the extra index leaves the columns of scores alone.
TEST_F(DatabaseFaultsTest, AStoreOfOursWithHarmlessAdditionsIsUsed) {
    goodFileWith42Gold();
    ASSERT_EQ(sql(dbFile(),
                  "CREATE TABLE notes (text); CREATE VIEW rich AS SELECT * FROM golds; "
                  "CREATE TRIGGER t AFTER INSERT ON notes BEGIN SELECT 1; END; CREATE INDEX byScore ON scores(score)"),
              "");
    launch();
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(database::getMyGolds().number, 42);
    EXPECT_EQ(database::unavailableReason(), "");
}

TEST_F(DatabaseFaultsTest, AFileLockedAtTheStartIsLeftAloneAfterTheBusyTimeout) {
    goodFileWith42Gold();
    // Another process holds the file: rollback journal, exclusive lock, never released meanwhile.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile().c_str(), &other), SQLITE_OK);
    // The journal mode matters: with a rollback journal an exclusive lock shuts out readers too,
    // while in WAL mode they could still read. The update to 1 is never committed.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; UPDATE golds SET param = 1;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    std::string bytes = readBytes(dbFile());
    database::setBusyTimeoutMs(50);  // the game's two seconds would only slow the test
    launch();
    EXPECT_TRUE(playsOnSeedRows());
    auto lines = logLines();
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(anyContains(lines, "locked"));
    database::reset();
    EXPECT_EQ(readBytes(dbFile()), bytes);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // With the lock gone the same file is used again. It reads 42, so neither the rolled back 1
    // nor the 7 played in memory reached it.
    launch();
    EXPECT_EQ(database::getMyGolds().number, 42);
}

// Starts each test with the store open, 42 gold in it and the write lock held by a second
// connection. The order in SetUp matters: locking before the launch would test the opening instead
// of the writes. The log is emptied so that tests count only their own lines.
class LockedWhilePlaying : public DatabaseFaultsTest {
protected:
    sqlite3* other = nullptr;
    void SetUp() override {
        DatabaseFaultsTest::SetUp();
        goodFileWith42Gold();
        database::setBusyTimeoutMs(50);
        launch();
        logLines();
        lock();
    }
    void TearDown() override {
        unlock();
        sqlite3_close(other);
    }
    // Another program takes the write lock and keeps it.
    void lock() {
        // The connection is opened once and kept, so lock() can be called again after unlock().
        if (!other) {
            ASSERT_EQ(sqlite3_open(dbFile().c_str(), &other), SQLITE_OK);
        }
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // The result is ignored on purpose of reuse: TearDown calls this even when the test has
    // already unlocked, and a rollback without a transaction merely returns an error.
    void unlock() { sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr); }
};

// The second gold update builds on the first while both wait: 42 + 8 = 50, then 50 + 10 = 60. Had
// the read gone to the file, the result would be 52.
TEST_F(LockedWhilePlaying, WritesWaitInOrderAndReadsSeeThem) {
    database::updateGolds(database::getMyGolds().number.value_or(0) + 8);  // 50
    database::updateSound("off");
    database::updateScores("amy", 70);
    database::updateGolds(database::getMyGolds().number.value_or(0) + 10);  // the reward on what the game sees
    EXPECT_EQ(database::pendingWrites(), 4u);
    EXPECT_EQ(database::getMyGolds().number, 60);
    EXPECT_EQ(database::getSoundControl().state, "off");
    ASSERT_EQ(database::getScores().list.size(), 1u);
    EXPECT_TRUE(database::writeFailed());
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u) << "one line for the session, not one per write";
    EXPECT_TRUE(anyContains(lines, "another program holds the store"));

    harness.wait(1000);  // still held: nothing is lost, nothing is written
    EXPECT_EQ(database::pendingWrites(), 4u);
    unlock();
    // No further write is made here, so the passing of time alone must get the waiting writes
    // saved.
    harness.wait(300);
    EXPECT_EQ(database::pendingWrites(), 0u);
    EXPECT_TRUE(anyContains(logLines(), "4 waiting writes were saved"));
    relaunch();
    EXPECT_EQ(database::getMyGolds().number, 60);
    EXPECT_EQ(database::getSoundControl().state, "on");  // the launch's own update came after
    EXPECT_EQ(database::getScores().list.at(0).name, "amy");
}

// Unlike single updates, a transaction is not queued: it returns false and both of its changes are
// gone, leaving 42 gold instead of 0 and level 0 instead of 1.
TEST_F(LockedWhilePlaying, APurchaseIsRefusedWholeAndSaysSo) {
    EXPECT_FALSE(database::transaction([] {
        database::updateGolds(0);
        database::updateSkillLevel("yellow", 1);
    }));
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(anyContains(lines, "nothing was changed"));
    EXPECT_EQ(database::getMyGolds().number, 42);
    EXPECT_EQ(database::getSkillLevel().at(0).level, 0);
    EXPECT_TRUE(database::writeFailed());

    // A purchase never overtakes writes that still wait.
    database::updateGolds(43);
    unlock();
    // The waiting 43 must be saved first, so the purchase reads 43 and leaves 42. If the 43 were
    // written afterwards, it would wipe out the payment.
    EXPECT_TRUE(database::transaction([] { database::updateGolds(database::getMyGolds().number.value_or(0) - 1); }));
    EXPECT_EQ(database::getMyGolds().number, 42);
    EXPECT_EQ(database::pendingWrites(), 0u);
}

TEST_F(LockedWhilePlaying, WritesStillWaitingAtTheExitAreReported) {
    database::updateGolds(99);
    // Drops the line about the held store, so the one counted below comes from the exit.
    logLines();
    eng::lifecycle().notify(eng::SystemEvent::Exit);
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(anyContains(lines, "1 writes of this session could not be saved"));
    unlock();
    relaunch();
    // The 99 was reported as unsaved, and indeed the file still holds the old amount.
    EXPECT_EQ(database::getMyGolds().number, 42);
}

// Two games on one folder: every purchase either process was told of is there.
TEST_F(DatabaseFaultsTest, TwoGamesOnOneFolderBothBuy) {
    constexpr int kEach = 60;
    launch();
    database::updateGolds(1000);
    // Closed before the fork, because an SQLite connection must not be carried into a child
    // process. The 1000 gold cover the 120 purchases that are possible at most.
    database::reset();
    auto buyer = [](int fd) {
        database::reset();
        database::load();
        // Counts only purchases reported as done; one refused because the other process held the
        // lock is not an error.
        int confirmed = 0;
        for (int i = 0; i < kEach; ++i)
            confirmed += database::transaction([] {
                database::updateGolds(database::getMyGolds().number.value_or(0) - 1);
                // Reads the level at index 2 and writes it under "blue", so that row must stay
                // third for the sums to work out.
                database::updateSkillLevel("blue", database::getSkillLevel().at(2).level + 1);
            });
        database::reset();
        if (write(fd, &confirmed, sizeof confirmed) != sizeof confirmed) _exit(1);
        // _exit ends the child without running the exit handlers and static destructors it
        // inherited from the test program.
        _exit(0);
    };
    int fds[2][2];
    pid_t pids[2];
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(pipe(fds[k]), 0);
        pids[k] = fork();
        if (pids[k] == 0) buyer(fds[k][1]);
        ::close(fds[k][1]);
    }
    int total = 0;
    for (int k = 0; k < 2; ++k) {
        int confirmed = 0;
        // The parent has closed its writing end, so if a child dies early this read returns 0 and
        // fails instead of waiting forever.
        ASSERT_EQ(read(fds[k][0], &confirmed, sizeof confirmed), static_cast<ssize_t>(sizeof confirmed));
        ::close(fds[k][0]);
        waitpid(pids[k], nullptr, 0);
        EXPECT_GT(confirmed, 0);
        total += confirmed;
    }
    launch();
    // If one process overwrote the other's purchase, the level would fall short of the total. With
    // 60 and 57 confirmed, for example, it must be 117 and the gold 883.
    EXPECT_EQ(database::getSkillLevel().at(2).level, total);
    EXPECT_EQ(database::getMyGolds().number, 1000 - total);
}

constexpr uid_t kNobody = 65534;
// Differs from 0 and 1, the results of a check, and from 128, which stands for a child that did
// not exit normally.
constexpr int kCannotDropRoot = 3;

// Runs `check` in a child process as a user bound by file modes (root
// ignores them); the child's exit code: 0 when `check` found no problem.
int asUnprivilegedUser(const std::function<std::string()>& check) {
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once setuid has given up root, setgid would no longer be allowed.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(kCannotDropRoot);
        std::string problem = check();
        if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
        _exit(problem.empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

struct ReadOnlyCase {
    const char* what;
    mode_t dirMode, fileMode;
};

TEST_F(DatabaseFaultsTest, ReadOnlyPlacesKeepTheFileAsItIs) {
    // 0555 stops new files from being created beside the store; 0777 allows them, so that case
    // depends on the file's mode alone.
    const ReadOnlyCase cases[] = {
        {"read-only folder", 0555, 0644},
        {"read-only file", 0777, 0444},
        {"both", 0555, 0444},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        goodFileWith42Gold();
        std::string bytes = readBytes(dbFile());
        // Under root the file would belong to root, and 0644 would already be read-only for the
        // child. Making the child's user the owner lets the owner bits decide.
        if (geteuid() == 0) {
            ASSERT_EQ(::chown(dbFile().c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chmod(dbFile().c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(dir().c_str(), c.dirMode), 0);
        int exitCode = asUnprivilegedUser([] {
            launch();
            auto lines = logLines();
            if (lines.size() != 1) return "log lines: " + std::to_string(lines.size());
            // What the file held stays readable, or the seed rows stand in.
            auto gold = database::getMyGolds().number;
            if (gold != 42 && gold != 0) return "gold " + std::to_string(gold.value_or(-1));
            database::updateGolds(5);
            database::updateScores("eve", 10);
            database::reset();
            // Spelled out as a string because the lambda's return type is deduced and all its
            // returns must agree.
            return std::string();
        });
        ::chmod(dir().c_str(), 0700);
        if (exitCode == kCannotDropRoot) {
            GTEST_SKIP() << "cannot drop root here";
        }
        EXPECT_EQ(exitCode, 0);
        // The child's 5 gold and its score must not have reached the file.
        EXPECT_EQ(readBytes(dbFile()), bytes);
        ::chmod(dbFile().c_str(), 0644);
    }
}

}  // namespace
