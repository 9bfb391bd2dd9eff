#pragma once
// Shared by the progress tests: a fresh engine and data dir per test, file
// helpers, and raw SQL for putting the store in states the game never writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/headless/harness.h"
#include "engine/system/log.h"
#include "progress/SafeData.h"
#include "progress/database.h"

namespace progress_test {

namespace fs = std::filesystem;

inline std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline eng::headless::AppHooks hooks() {
    eng::headless::AppHooks h;
    h.resetAll = [] {
        database::reset();
        SafeData::reset();
    };
    return h;
}

// The suite's long run (ZZ_LONG=1): many more trials for the kill tests.
inline bool longRun() {
    const char* v = std::getenv("ZZ_LONG");
    return v && std::string(v) == "1";
}

inline bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
}

// Runs statements on the file through a connection of its own; "" on success.
inline std::string sql(const fs::path& file, const std::string& statements) {
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) error = sqlite3_errmsg(db);
    char* msg = nullptr;
    if (error.empty() && sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        error = msg ? msg : "failed";
        sqlite3_free(msg);
    }
    sqlite3_close(db);
    return error;
}

class ProgressTest : public testing::Test {
protected:
    eng::headless::Harness harness{hooks()};

    void SetUp() override {
        eng::setLogRecording(true);
        eng::takeLogLines();
    }
    fs::path dir() const { return harness.dataDir(); }
    fs::path dbFile() const { return dir() / "ovradatabase.db"; }
    static std::vector<std::string> logLines() { return eng::takeLogLines(); }

    // A first launch as start-up runs it.
    static void launch() {
        database::load();
        database::updateSound("on");
        database::createTable();
    }
    // The process ends and the game starts again on the same files.
    static void relaunch() {
        database::reset();
        launch();
    }
};

}  // namespace progress_test
