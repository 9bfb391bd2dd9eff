#include "progress/database.h"

#include <sqlite3.h>

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "engine/engine.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"

namespace database {
namespace {

namespace fs = std::filesystem;

// Declared types matter: SQLite's type affinity turns the quoted seed values
// into whole numbers in "integer" columns and leaves them text elsewhere.
struct Table {
    const char* create;
    const char* insert;
    std::vector<std::vector<const char*>> seeds;
};

const std::vector<Table>& tables() {
    static const std::vector<Table> t = {
        {"CREATE TABLE scores (name text, score integer)", "", {}},
        {"CREATE TABLE params (name text PRIMARY KEY, param integer)", "INSERT INTO params VALUES (?, ?)",
         {{"lastscore", "0"}}},
        {"CREATE TABLE golds (name text PRIMARY KEY, param integer)", "INSERT INTO golds VALUES (?, ?)",
         {{"mygold", "0"}}},
        {"CREATE TABLE skill (name text PRIMARY KEY, param integer)", "INSERT INTO skill VALUES (?, ?)",
         {{"yellow", "0"}, {"green", "0"}, {"blue", "0"}, {"purple", "0"}, {"alive", "0"}}},
        {"CREATE TABLE playerTypes (name text PRIMARY KEY, param integer)", "INSERT INTO playerTypes VALUES (?, ?)",
         {{"one", "1"}, {"two", "0"}, {"three", "0"}, {"four", "0"}, {"five", "0"}}},
        {"CREATE TABLE alives (name text PRIMARY KEY, param)", "INSERT INTO alives VALUES (?, ?)",
         {{"one", "false"}, {"two", "false"}, {"three", "false"}, {"four", "false"}, {"five", "false"}}},
        {"CREATE TABLE gameRates (name text PRIMARY KEY, ratePass, rateTime, rateTimes integer)",
         "INSERT INTO gameRates VALUES (?, ?, ?, ?)",
         {{"rate", "false", "0", "0"}}},
        {"CREATE TABLE soundControls (name text PRIMARY KEY, isPurchase)", "INSERT INTO soundControls VALUES (?, ?)",
         {{"sound", "on"}}},
        {"CREATE TABLE playerBuy (name text PRIMARY KEY, isPurchase)", "INSERT INTO playerBuy VALUES (?, ?)",
         {{"one", "1"}, {"two", "0"}, {"three", "0"}, {"four", "0"}, {"five", "0"}}},
        {"CREATE TABLE shares (name text PRIMARY KEY, param integer)", "INSERT INTO shares VALUES (?, ?)",
         {{"facebook", "0"}, {"twitter", "0"}}},
        {"CREATE TABLE mo (name text PRIMARY KEY, param integer)", "INSERT INTO mo VALUES (?, ?)", {{"mov", "0"}}},
    };
    return t;
}

struct State {
    sqlite3* db = nullptr;
    int busyTimeoutMs = 2000;
    eng::ListenerId exitListener = 0;
    bool inTransaction = false;
    bool transactionFailed = false;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

using Arg = std::variant<int64_t, std::string_view>;
using RowFn = std::function<void(sqlite3_stmt*)>;

// Every statement goes through here, its values bound, never spliced into
// the SQL. Each row goes to `row`. False when anything failed.
bool run(std::string_view sql, std::initializer_list<Arg> args = {}, const RowFn& row = {}) {
    State& s = state();
    if (!s.db) return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(s.db, sql.data(), static_cast<int>(sql.size()), &st, nullptr) == SQLITE_OK && st;
    int index = 1;
    for (const Arg& a : args) {
        if (!ok) break;
        if (auto* n = std::get_if<int64_t>(&a)) ok = sqlite3_bind_int64(st, index++, *n) == SQLITE_OK;
        else {
            auto text = std::get<std::string_view>(a);
            ok = sqlite3_bind_text64(st, index++, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
                 SQLITE_OK;
        }
    }
    while (ok) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            if (row) row(st);
            continue;
        }
        ok = rc == SQLITE_DONE;
        break;
    }
    sqlite3_finalize(st);
    if (!ok && s.inTransaction) s.transactionFailed = true;
    return ok;
}

std::string text(sqlite3_stmt* st, int col) {
    const unsigned char* p = sqlite3_column_text(st, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}
int64_t integer(sqlite3_stmt* st, int col) { return sqlite3_column_int64(st, col); }

std::string firstRowText(sqlite3* db, const char* sql) {
    std::string out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) out = text(st, 0);
    sqlite3_finalize(st);
    return out;
}

// Opens the file; the empty text when it is in use, else why it cannot be.
// Nothing is written before the file has been read whole and found sound,
// so a file that is not ours, damaged or locked stays exactly as it was.
std::string openFile(const fs::path& file) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return why;
    }
    sqlite3_busy_timeout(db, state().busyTimeoutMs);
    sqlite3_stmt* st = nullptr;
    std::string why;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
    } else {
        rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) why = sqlite3_errmsg(db);
        else if (std::string verdict = text(st, 0); verdict != "ok") why = "damaged: " + verdict;
    }
    sqlite3_finalize(st);
    if (!why.empty()) {
        sqlite3_close(db);
        return why;
    }
    state().db = db;
    if (sqlite3_db_readonly(db, "main") == 1) {
        eng::log("[database]: " + file.string() + " is read-only; progress will not be saved.");
        return {};
    }
    // WAL with full sync: a purchase survives a power cut and costs a fraction of a millisecond.
    std::string mode = firstRowText(db, "PRAGMA journal_mode=WAL");
    if (mode != "wal")
        eng::log("[database]: " + file.string() + " cannot be written (" + sqlite3_errmsg(db) +
                 "); progress will not be saved.");
    run("PRAGMA synchronous=FULL");
    return {};
}

void openMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    state().db = db;
    createTable();
}

// Rows of two text columns, in row order.
template <class Row>
std::vector<Row> textPairs(const char* sql) {
    std::vector<Row> out;
    run(sql, {}, [&](sqlite3_stmt* st) { out.push_back({text(st, 0), text(st, 1)}); });
    return out;
}

nlohmann::json cell(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER: return integer(st, col);
        case SQLITE_FLOAT: return sqlite3_column_double(st, col);
        case SQLITE_TEXT: return text(st, col);
        case SQLITE_BLOB: return "<blob of " + std::to_string(sqlite3_column_bytes(st, col)) + " bytes>";
        default: return nullptr;
    }
}

std::string quoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

void load() {
    State& s = state();
    if (s.db) return;
    fs::path dir = eng::documentsDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path file = dir / "ovradatabase.db";
    std::string why = openFile(file);
    if (!why.empty()) {
        eng::log("[database]: cannot use " + file.string() + " (" + why +
                 "); the file is left as it is and this session plays on an in-memory store.");
        openMemory();
    }
    if (s.exitListener) eng::lifecycle().remove(s.exitListener);
    s.exitListener = eng::lifecycle().add([](eng::SystemEvent e) {
        if (e == eng::SystemEvent::Exit) close();
    });
}

void setBusyTimeoutMs(int ms) { state().busyTimeoutMs = ms; }

void close() {
    State& s = state();
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

void reset() {
    close();
    State& s = state();
    if (s.exitListener) eng::lifecycle().remove(s.exitListener);
    s = State{};
}

void createTable() {
    // One transaction per table: an interrupted first launch never leaves a
    // table without its seed rows. A table that exists fails its CREATE and
    // keeps its rows.
    for (const Table& t : tables()) {
        if (!run("SAVEPOINT seed")) continue;
        bool ok = run(t.create);
        for (const auto& seed : t.seeds) {
            if (!ok) break;
            if (seed.size() == 2) ok = run(t.insert, {seed[0], seed[1]});
            else ok = run(t.insert, {seed[0], seed[1], seed[2], seed[3]});
        }
        if (!ok) run("ROLLBACK TO seed");
        run("RELEASE seed");
    }
}

std::optional<int64_t> getMMM() {
    std::optional<int64_t> out;
    run("SELECT param FROM mo ORDER BY rowid", {}, [&](sqlite3_stmt* st) { out = integer(st, 0); });
    return out;
}

void updateMMM() { run("UPDATE mo SET param = ?", {int64_t{1}}); }

SoundControl getSoundControl() {
    SoundControl out;
    run("SELECT name, isPurchase FROM soundControls ORDER BY rowid", {}, [&](sqlite3_stmt* st) {
        out.name = text(st, 0);
        out.state = text(st, 1);
    });
    return out;
}

void updateSound(const std::string& state) {
    run("UPDATE soundControls SET isPurchase = ? WHERE name = 'sound'", {state});
}

std::vector<SkillRow> getSkillLevel() {
    std::vector<SkillRow> out;
    run("SELECT name, param FROM skill ORDER BY rowid", {},
        [&](sqlite3_stmt* st) { out.push_back({text(st, 0), static_cast<int>(integer(st, 1))}); });
    return out;
}

void updateSkillLevel(const std::string& skillname, int64_t level) {
    run("UPDATE skill SET param = ? WHERE name = ?", {level, skillname});
}

Golds getMyGolds() {
    Golds out;
    run("SELECT param FROM golds WHERE name = 'mygold'", {}, [&](sqlite3_stmt* st) { out.number = integer(st, 0); });
    return out;
}

void updateGolds(int64_t number) { run("UPDATE golds SET param = ? WHERE name = 'mygold'", {number}); }

std::vector<AliveRow> getAlive() { return textPairs<AliveRow>("SELECT name, param FROM alives ORDER BY rowid"); }

void updateAlive(const std::string& name, const std::string& param) {
    run("UPDATE alives SET param = ? WHERE name = ?", {param, name});
}

std::vector<PlayerBuyRow> getPlayerBuy() {
    return textPairs<PlayerBuyRow>("SELECT name, isPurchase FROM playerBuy ORDER BY rowid");
}

void updatePlayerBuy(const std::string& type, const std::string& isPurchase) {
    run("UPDATE playerBuy SET isPurchase = ? WHERE name = ?", {isPurchase, type});
}

std::optional<std::string> getPlayerType() {
    std::optional<std::string> out;
    run("SELECT name FROM playerTypes WHERE param = 1 ORDER BY rowid", {},
        [&](sqlite3_stmt* st) { out = text(st, 0); });
    return out;
}

void updatePlayerType(const std::string& type, int64_t param) {
    run("UPDATE playerTypes SET param = ? WHERE name = ?", {param, type});
}

Scores getScores() {
    Scores out;
    run("SELECT name, score FROM scores ORDER BY score DESC, rowid", {}, [&](sqlite3_stmt* st) {
        if (out.list.size() < 5) out.list.push_back({text(st, 0), integer(st, 1)});
    });
    if (out.list.size() == 5) {
        out.fifth = out.list.back().score;
        // Rows that tie with the fifth stay.
        run("DELETE FROM scores WHERE score < ?", {*out.fifth});
    }
    return out;
}

void updateScores(const std::string& name, int64_t score) {
    Scores top = getScores();
    if (!top.fifth || *top.fifth < score) run("INSERT INTO scores VALUES (?, ?)", {name, score});
}

int64_t getLastScore() {
    int64_t out = 0;
    run("SELECT param FROM params WHERE name = 'lastscore'", {}, [&](sqlite3_stmt* st) { out = integer(st, 0); });
    return out;
}

void setLastScore(int64_t score) { run("UPDATE params SET param = ? WHERE name = 'lastscore'", {score}); }

RatePass getRatePass() {
    RatePass out;
    run("SELECT ratePass, rateTime, rateTimes FROM gameRates ORDER BY rowid", {}, [&](sqlite3_stmt* st) {
        out.ratePass = text(st, 0);
        out.rateTime = text(st, 1);
        out.rateTimes = integer(st, 2);
    });
    return out;
}

void setRatePass(const std::string& ratePass) {
    run("UPDATE gameRates SET ratePass = ? WHERE name = 'rate'", {ratePass});
}

void updateRateTime(int64_t secondsSinceEpoch) {
    run("UPDATE gameRates SET rateTime = ? WHERE name = 'rate'", {std::to_string(secondsSinceEpoch)});
}

void setRateTimes(int64_t count) { run("UPDATE gameRates SET rateTimes = ? WHERE name = 'rate'", {count}); }

bool transaction(const std::function<void()>& body) {
    State& s = state();
    if (s.inTransaction) {
        if (body) body();
        return true;
    }
    if (!run("BEGIN IMMEDIATE")) {
        if (s.db) eng::log("[database]: could not start a transaction; nothing was changed.");
        return false;
    }
    s.inTransaction = true;
    s.transactionFailed = false;
    try {
        if (body) body();
    } catch (...) {
        s.transactionFailed = true;
    }
    s.inTransaction = false;
    if (!s.transactionFailed && run("COMMIT")) return true;
    run("ROLLBACK");
    eng::log("[database]: a grouped write failed and was undone.");
    return false;
}

nlohmann::json dumpTables() {
    nlohmann::json out = nlohmann::json::object();
    std::vector<std::string> names;
    run("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid",
        {}, [&](sqlite3_stmt* st) { names.push_back(text(st, 0)); });
    for (const std::string& name : names) {
        nlohmann::json rows = nlohmann::json::array();
        auto addRow = [&](sqlite3_stmt* st) {
            nlohmann::json row = nlohmann::json::object();
            for (int c = 0; c < sqlite3_column_count(st); ++c) row[sqlite3_column_name(st, c)] = cell(st, c);
            rows.push_back(std::move(row));
        };
        // Identifiers cannot be bound; the name is quoted as SQL quotes names.
        if (!run("SELECT * FROM " + quoteName(name) + " ORDER BY rowid", {}, addRow)) {
            rows = nlohmann::json::array();
            run("SELECT * FROM " + quoteName(name), {}, addRow);
        }
        out[name] = std::move(rows);
    }
    return out;
}

bool atRest() { return state() == State{}; }

}  // namespace database
