#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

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
    static bool playsOnSeedRows() {
        if (database::getMyGolds().number != 0 || database::getSkillLevel().size() != 5) return false;
        database::updateGolds(7);  // play goes on in memory
        return database::getMyGolds().number == 7;
    }
    // The bytes of the store's file, or the entries of a folder in its place.
    std::string contentsAtTheFile() const {
        if (!fs::is_directory(dbFile())) return readBytes(dbFile());
        std::string out = "folder:";
        for (const auto& e : fs::directory_iterator(dbFile())) out += " " + e.path().filename().string();
        return out;
    }
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

struct Unusable {
    const char* what;
    std::function<void()> put;  // puts it where the store's file goes
};

TEST_F(DatabaseFaultsTest, WhatCannotBeUsedIsLeftAloneAndPlayGoesOnInMemory) {
    const std::string header = std::string("SQLite format 3") + '\0';
    auto writes = [this](std::string bytes) { return [this, bytes] { writeBytes(dbFile(), bytes); }; };
    const Unusable cases[] = {
        {"a text file", writes(std::string(3000, 'x'))},
        {"a JSON file", writes("{\"golds\": 100}\n")},
        {"the right header over garbage", writes(header + std::string(4096 * 3, '\xA5'))},
        {"a database with damaged pages",
         [this] {
             goodFileWith42Gold();
             std::string bytes = readBytes(dbFile());
             ASSERT_GT(bytes.size(), 4096u * 3);
             for (size_t i = 4096; i < 4096 * 3; ++i) bytes[i] = static_cast<char>(i * 7);  // pages 2 and 3
             writeBytes(dbFile(), bytes);
         }},
        {"a folder", [this] { fs::create_directory(dbFile()); }},
    };
    for (const Unusable& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
        c.put();
        const std::string before = contentsAtTheFile();
        logLines();  // what setting it up logged
        launch();
        EXPECT_TRUE(playsOnSeedRows());
        auto lines = logLines();
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_TRUE(anyContains(lines, "cannot use " + dbFile().string()));
        EXPECT_TRUE(anyContains(lines, "in-memory"));
        database::reset();
        EXPECT_EQ(contentsAtTheFile(), before);
        EXPECT_EQ(filesInDir(), std::vector<std::string>{"ovradatabase.db"});
    }
}

TEST_F(DatabaseFaultsTest, ALockedFileIsLeftAloneAfterTheBusyTimeout) {
    goodFileWith42Gold();
    // Another process holds the file: rollback journal, exclusive lock, never released meanwhile.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; UPDATE golds SET param = 1;",
                           nullptr, nullptr, nullptr),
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

    launch();
    EXPECT_EQ(database::getMyGolds().number, 42);
}

constexpr uid_t kNobody = 65534;
constexpr int kCannotDropRoot = 3;

// Runs `check` in a child process as a user bound by file modes (root
// ignores them); the child's exit code: 0 when `check` found no problem.
int asUnprivilegedUser(const std::function<std::string()>& check) {
    pid_t pid = fork();
    if (pid == 0) {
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
    const ReadOnlyCase cases[] = {
        {"read-only folder", 0555, 0644},
        {"read-only file", 0777, 0444},
        {"both", 0555, 0444},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        goodFileWith42Gold();
        std::string bytes = readBytes(dbFile());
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
            return std::string();
        });
        ::chmod(dir().c_str(), 0700);
        if (exitCode == kCannotDropRoot) GTEST_SKIP() << "cannot drop root here";
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(readBytes(dbFile()), bytes);
        ::chmod(dbFile().c_str(), 0644);
    }
}

}  // namespace
