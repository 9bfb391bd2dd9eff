#include "progress/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <variant>

#include "engine/engine.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"
#include "progress/store_schema.h"

namespace database {
namespace {

namespace fs = std::filesystem;

// A write on the game thread waits this long for another program's lock,
// then is kept for later; retries do not wait at all.
constexpr int kWriteWaitMs = 4;
constexpr uint32_t kRetryEveryMs = 250;

// A value as the game binds it: whole numbers and texts only.
using Cell = std::variant<int64_t, std::string>;

// One write of a named operation. Kept as data, so that a write that has to
// wait can be retried later and reads can see it meanwhile.
struct Write {
    enum class Kind { Set, InsertScore, PruneScores };
    Kind kind = Kind::Set;
    const char* table = "";
    const char* column = "";
    std::optional<std::string> key;  // Set: the row's name, nothing for every row; InsertScore: the name
    Cell value;                      // Set: the new value; InsertScore: the score; PruneScores: the threshold
    bool operator==(const Write&) const = default;
};

struct State {
    sqlite3* db = nullptr;
    int busyTimeoutMs = 2000;
    eng::ListenerId exitListener = 0;
    bool inTransaction = false;
    bool transactionFailed = false;
    std::deque<Write> pending;
    eng::TimerId retryTimer = 0;
    std::string unavailable;
    bool writeFailed = false;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

using Arg = std::variant<int64_t, std::string_view>;
using RowFn = std::function<void(sqlite3_stmt*)>;

// Every statement goes through here, its values bound, never spliced into
// the SQL. Each row goes to `row`. SQLite's result code.
int exec(std::string_view sql, std::initializer_list<Arg> args = {}, const RowFn& row = {}) {
    State& s = state();
    if (!s.db) return SQLITE_MISUSE;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(s.db, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
    if (rc == SQLITE_OK && !st) rc = SQLITE_ERROR;
    int index = 1;
    for (const Arg& a : args) {
        if (rc != SQLITE_OK) break;
        if (auto* n = std::get_if<int64_t>(&a))
            rc = sqlite3_bind_int64(st, index++, *n);
        else {
            auto text = std::get<std::string_view>(a);
            rc = sqlite3_bind_text64(st, index++, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
    while (rc == SQLITE_OK) {
        int step = sqlite3_step(st);
        if (step == SQLITE_ROW) {
            if (row) row(st);
            continue;
        }
        if (step != SQLITE_DONE) rc = step;
        break;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK && s.inTransaction) s.transactionFailed = true;
    return rc;
}

bool run(std::string_view sql, std::initializer_list<Arg> args = {}, const RowFn& row = {}) {
    return exec(sql, args, row) == SQLITE_OK;
}

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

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

// ---------------------------------------------------------------- writes

// The write as SQL. Table and column names are the game's own constants.
int execWrite(const Write& w) {
    switch (w.kind) {
        case Write::Kind::InsertScore:
            return exec("INSERT INTO scores VALUES (?, ?)", {std::string_view(*w.key), std::get<int64_t>(w.value)});
        case Write::Kind::PruneScores: return exec("DELETE FROM scores WHERE score < ?", {std::get<int64_t>(w.value)});
        case Write::Kind::Set: break;
    }
    std::string sql = std::string("UPDATE ") + w.table + " SET " + w.column + " = ?";
    Arg value = std::holds_alternative<int64_t>(w.value) ? Arg(std::get<int64_t>(w.value))
                                                         : Arg(std::string_view(std::get<std::string>(w.value)));
    if (!w.key) return exec(sql, {value});
    return exec(sql + " WHERE name = ?", {value, std::string_view(*w.key)});
}

// A failure the player should hear of once; a missing table or column is
// not one (the first launch's sound update meets no table, by design).
void noteFailure(int rc, const std::string& what) {
    State& s = state();
    if ((rc & 0xff) == SQLITE_ERROR) return;
    if (s.writeFailed) return;
    s.writeFailed = true;
    if (s.unavailable.empty()) eng::log("[database]: " + what);
}

void flushPending(int waitMs);

void scheduleRetry() {
    State& s = state();
    if (s.retryTimer && eng::timers().isActive(s.retryTimer)) return;
    s.retryTimer = eng::timers().start(kRetryEveryMs, 0, [](const eng::TimerEvent&) { flushPending(0); });
}

// Applies the kept writes in order, all in one transaction, if the lock is
// free now. A kept write that fails for another reason is dropped.
void flushPending(int waitMs) {
    State& s = state();
    if (s.pending.empty() || !s.db || s.inTransaction) return;
    sqlite3_busy_timeout(s.db, waitMs);
    if (run("BEGIN IMMEDIATE")) {
        size_t dropped = 0;
        bool busy = false;
        for (const Write& w : s.pending) {
            int rc = execWrite(w);
            if ((busy = isBusy(rc))) break;
            if (rc != SQLITE_OK) ++dropped;
        }
        if (!busy && run("COMMIT")) {
            eng::log("[database]: the store is free again; " + std::to_string(s.pending.size() - dropped) +
                     " waiting writes were saved.");
            s.pending.clear();
        } else {
            run("ROLLBACK");
        }
    }
    sqlite3_busy_timeout(s.db, kWriteWaitMs);
    if (s.pending.empty() && s.retryTimer) {
        eng::timers().cancel(s.retryTimer);
        s.retryTimer = 0;
    }
}

void write(Write w) {
    State& s = state();
    if (!s.db) return;
    if (s.inTransaction) {
        execWrite(w);
        return;
    }
    // Later writes never overtake the kept ones; one that repeats the last kept one adds nothing.
    if (!s.pending.empty()) flushPending(0);
    if (!s.pending.empty()) {
        if (!(s.pending.back() == w)) s.pending.push_back(std::move(w));
        return;
    }
    int rc = execWrite(w);
    if (isBusy(rc)) {
        s.pending.push_back(std::move(w));
        scheduleRetry();
        noteFailure(rc, "another program holds the store; the game's writes wait and are retried in order.");
    } else if (rc != SQLITE_OK) {
        noteFailure(rc, std::string("a write failed (") + sqlite3_errstr(rc) + "); progress may not be saved.");
    }
}

void set(const char* table, const char* column, std::optional<std::string> key, Cell value) {
    write({Write::Kind::Set, table, column, std::move(key), std::move(value)});
}

// ---------------------------------------------------------------- reads

// What the kept writes make of a value read from a row.
Cell seen(const char* table, const char* column, const std::string& name, Cell stored) {
    for (const Write& w : state().pending)
        if (w.kind == Write::Kind::Set && std::string_view(w.table) == table && std::string_view(w.column) == column &&
            (!w.key || *w.key == name))
            stored = w.value;
    return stored;
}

std::string asText(const Cell& c) {
    if (auto* n = std::get_if<int64_t>(&c)) return std::to_string(*n);
    return std::get<std::string>(c);
}
int64_t asInteger(const Cell& c) {
    if (auto* n = std::get_if<int64_t>(&c)) return *n;
    return std::strtoll(std::get<std::string>(c).c_str(), nullptr, 10);
}

std::string seenText(const char* table, const char* column, const std::string& name, std::string stored) {
    return asText(seen(table, column, name, Cell(std::move(stored))));
}
int64_t seenInteger(const char* table, const char* column, const std::string& name, int64_t stored) {
    return asInteger(seen(table, column, name, Cell(stored)));
}

// Rows of (name, one text column), in row order.
template <class Row>
std::vector<Row> textPairs(const char* table, const char* column) {
    std::vector<Row> out;
    run(std::string("SELECT name, ") + column + " FROM " + table + " ORDER BY rowid", {}, [&](sqlite3_stmt* st) {
        std::string name = text(st, 0);
        std::string value = seenText(table, column, name, text(st, 1));
        out.push_back({std::move(name), std::move(value)});
    });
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

// ---------------------------------------------------------------- opening

// Why the file (or a file SQLite keeps beside it) is not a plain file the
// store may open, or the empty text. A link is followed to a regular file only.
std::string placeProblem(const fs::path& file) {
    std::error_code ec;
    fs::file_status own = fs::symlink_status(file, ec);
    if (!fs::exists(own)) return {};
    fs::file_status target = fs::status(file, ec);
    if (fs::is_symlink(own) && !fs::exists(target)) return "a link to nothing";
    if (!fs::is_regular_file(target)) return "not a regular file";
    fs::path real = fs::canonical(file, ec);
    if (ec) real = file;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path beside = real;
        beside += suffix;
        fs::file_status st = fs::status(beside, ec);
        if (fs::exists(st) && !fs::is_regular_file(st)) return beside.filename().string() + " is not a regular file";
    }
    return {};
}

// The file opened, or why it cannot be; `unavailable` when it is open but
// progress cannot be saved in it. Touches no module state, so it can run on
// another thread.
struct Opened {
    sqlite3* db = nullptr;
    std::string why;
    std::string unavailable;
};

// Nothing is written before the file has been read whole and found sound,
// so a file that is not ours, damaged or locked stays exactly as it was.
Opened openFile(const fs::path& file, int busyTimeoutMs) {
    Opened out;
    if (out.why = placeProblem(file); !out.why.empty()) return out;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        out.why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return out;
    }
    schema::harden(db);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    if (out.why = schema::problem(db); !out.why.empty()) {
        sqlite3_close(db);
        return out;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        out.unavailable = file.string() + " is read-only";
    } else if (std::string mode = firstRowText(db, "PRAGMA journal_mode=WAL"); mode != "wal") {
        // WAL with full sync: a purchase survives a power cut and costs a fraction of a millisecond.
        out.unavailable = file.string() + " cannot be written (" + sqlite3_errmsg(db) + ")";
    }
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, kWriteWaitMs);
    out.db = db;
    return out;
}

fs::path storeFile() { return eng::documentsDir() / "ovradatabase.db"; }

// The opening started ahead by openAhead(), until load() takes it. One the
// start-up never took (it stopped before, say without a display) is closed
// as the program ends.
struct Ahead {
    std::future<Opened> opening;
    ~Ahead() {
        if (opening.valid()) sqlite3_close_v2(opening.get().db);
    }
};
std::future<Opened>& ahead() {
    static Ahead a;
    return a.opening;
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

}  // namespace

void openAhead() {
#ifndef __EMSCRIPTEN__
    if (state().db || ahead().valid()) return;
    std::error_code ec;
    fs::create_directories(eng::documentsDir(), ec);
    ahead() = std::async(std::launch::async, openFile, storeFile(), state().busyTimeoutMs);
#endif
}

void load() {
    State& s = state();
    if (s.db) return;
    fs::path dir = eng::documentsDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path file = storeFile();
    Opened opened = ahead().valid() ? ahead().get() : openFile(file, s.busyTimeoutMs);
    s.db = opened.db;
    if (!opened.unavailable.empty()) {
        s.unavailable = opened.unavailable;
        eng::log("[database]: " + s.unavailable + "; progress will not be saved.");
    }
    if (!opened.why.empty()) {
        s.unavailable = "cannot use " + file.string() + " (" + opened.why + ")";
        eng::log("[database]: " + s.unavailable +
                 "; the file is left as it is and this session plays on an in-memory store.");
        openMemory();
    }
    if (s.exitListener) eng::lifecycle().remove(s.exitListener);
    s.exitListener = eng::lifecycle().add([](eng::SystemEvent e) {
        if (e == eng::SystemEvent::Exit) close();
    });
}

void setBusyTimeoutMs(int ms) { state().busyTimeoutMs = ms; }

std::string unavailableReason() { return state().unavailable; }
bool writeFailed() { return state().writeFailed; }
size_t pendingWrites() { return state().pending.size(); }

void close() {
    State& s = state();
    if (!s.pending.empty()) {
        flushPending(s.busyTimeoutMs);  // one last, longer chance at the exit notification
        if (!s.pending.empty())
            eng::log("[database]: the store stayed locked by another program; " + std::to_string(s.pending.size()) +
                     " writes of this session could not be saved.");
    }
    s.pending.clear();
    if (s.retryTimer) eng::timers().cancel(s.retryTimer);
    s.retryTimer = 0;
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

void reset() {
    if (ahead().valid()) sqlite3_close_v2(ahead().get().db);
    close();
    State& s = state();
    if (s.exitListener) eng::lifecycle().remove(s.exitListener);
    s = State{};
}

namespace {

bool anyTableMissing() {
    for (const schema::Table& t : schema::tables()) {
        bool found = false;
        run("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string_view(t.name)},
            [&](sqlite3_stmt*) { found = true; });
        if (!found) return true;
    }
    return false;
}

}  // namespace

void createTable() {
    // A table and its seed rows go in together: an interrupted first launch
    // never leaves a table without them. A table that exists fails its
    // CREATE and keeps its rows. A first launch does all of it in one
    // transaction, and without waiting for the disk: tables and seeds lost
    // to a power cut are made again the same at the next launch, and the
    // first purchase's commit syncs them before itself.
    if (!anyTableMissing()) return;
    run("PRAGMA synchronous=NORMAL");
    const bool whole = run("BEGIN IMMEDIATE");
    for (const schema::Table& t : schema::tables()) {
        if (!run("SAVEPOINT seed")) continue;
        bool ok = run(schema::createStatement(t));
        const std::string insert = schema::insertStatement(t);
        for (const auto& seed : t.seeds) {
            if (!ok) break;
            if (seed.size() == 2)
                ok = run(insert, {seed[0], seed[1]});
            else
                ok = run(insert, {seed[0], seed[1], seed[2], seed[3]});
        }
        if (!ok) run("ROLLBACK TO seed");
        run("RELEASE seed");
    }
    if (whole && !run("COMMIT")) {
        eng::log(std::string("[database]: the new store's tables could not be saved (") + sqlite3_errmsg(state().db) +
                 "); they are made again at the next launch.");
        run("ROLLBACK");
    }
    run("PRAGMA synchronous=FULL");
}

std::optional<int64_t> getMMM() {
    std::optional<int64_t> out;
    run("SELECT name, param FROM mo ORDER BY rowid", {},
        [&](sqlite3_stmt* st) { out = seenInteger("mo", "param", text(st, 0), integer(st, 1)); });
    return out;
}

void updateMMM() { set("mo", "param", std::nullopt, int64_t{1}); }

SoundControl getSoundControl() {
    SoundControl out;
    run("SELECT name, isPurchase FROM soundControls ORDER BY rowid", {}, [&](sqlite3_stmt* st) {
        out.name = text(st, 0);
        out.state = seenText("soundControls", "isPurchase", *out.name, text(st, 1));
    });
    return out;
}

void updateSound(const std::string& state) { set("soundControls", "isPurchase", "sound", state); }

std::vector<SkillRow> getSkillLevel() {
    std::vector<SkillRow> out;
    run("SELECT name, param FROM skill ORDER BY rowid", {}, [&](sqlite3_stmt* st) {
        std::string name = text(st, 0);
        // A level past what an int holds reads as the nearest one, never as a small wrapped number.
        int64_t level = std::clamp<int64_t>(seenInteger("skill", "param", name, integer(st, 1)),
                                            std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        out.push_back({std::move(name), static_cast<int>(level)});
    });
    return out;
}

void updateSkillLevel(const std::string& skillname, int64_t level) { set("skill", "param", skillname, level); }

Golds getMyGolds() {
    Golds out;
    run("SELECT name, param FROM golds WHERE name = 'mygold'", {},
        [&](sqlite3_stmt* st) { out.number = seenInteger("golds", "param", text(st, 0), integer(st, 1)); });
    return out;
}

void updateGolds(int64_t number) { set("golds", "param", "mygold", number); }

std::vector<AliveRow> getAlive() { return textPairs<AliveRow>("alives", "param"); }

void updateAlive(const std::string& name, const std::string& param) { set("alives", "param", name, param); }

std::vector<PlayerBuyRow> getPlayerBuy() { return textPairs<PlayerBuyRow>("playerBuy", "isPurchase"); }

void updatePlayerBuy(const std::string& type, const std::string& isPurchase) {
    set("playerBuy", "isPurchase", type, isPurchase);
}

std::optional<std::string> getPlayerType() {
    std::optional<std::string> out;
    run("SELECT name, param FROM playerTypes ORDER BY rowid", {}, [&](sqlite3_stmt* st) {
        std::string name = text(st, 0);
        if (seenInteger("playerTypes", "param", name, integer(st, 1)) == 1) out = std::move(name);
    });
    return out;
}

void updatePlayerType(const std::string& type, int64_t param) { set("playerTypes", "param", type, param); }

Scores getScores() {
    Scores out;
    struct Entry {
        std::string name;
        int64_t score;
    };
    std::vector<Entry> rows;
    // The kept writes can only add rows or drop low ones, so the stored top
    // five and the kept insertions hold the whole result.
    run("SELECT name, score FROM scores ORDER BY score DESC, rowid LIMIT 5", {}, [&](sqlite3_stmt* st) {
        rows.push_back({text(st, 0), integer(st, 1)});
    });
    for (const Write& w : state().pending) {
        if (w.kind == Write::Kind::InsertScore) rows.push_back({*w.key, std::get<int64_t>(w.value)});
        if (w.kind == Write::Kind::PruneScores)
            std::erase_if(rows, [&](const Entry& e) { return e.score < std::get<int64_t>(w.value); });
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
    for (size_t i = 0; i < rows.size() && i < 5; ++i) out.list.push_back({rows[i].name, rows[i].score});
    if (out.list.size() == 5) {
        out.fifth = out.list.back().score;
        // Rows that tie with the fifth stay.
        write({Write::Kind::PruneScores, "scores", "score", std::nullopt, *out.fifth});
    }
    return out;
}

void updateScores(const std::string& name, int64_t score) {
    Scores top = getScores();
    if (!top.fifth || *top.fifth < score) write({Write::Kind::InsertScore, "scores", "", name, score});
}

int64_t getLastScore() {
    int64_t out = 0;
    run("SELECT name, param FROM params WHERE name = 'lastscore'", {},
        [&](sqlite3_stmt* st) { out = seenInteger("params", "param", text(st, 0), integer(st, 1)); });
    return out;
}

void setLastScore(int64_t score) { set("params", "param", "lastscore", score); }

RatePass getRatePass() {
    RatePass out;
    run("SELECT name, ratePass, rateTime, rateTimes FROM gameRates ORDER BY rowid", {}, [&](sqlite3_stmt* st) {
        const std::string name = text(st, 0);
        out.ratePass = seenText("gameRates", "ratePass", name, text(st, 1));
        out.rateTime = seenText("gameRates", "rateTime", name, text(st, 2));
        out.rateTimes = seenInteger("gameRates", "rateTimes", name, integer(st, 3));
    });
    return out;
}

void setRatePass(const std::string& ratePass) { set("gameRates", "ratePass", "rate", ratePass); }

void updateRateTime(int64_t secondsSinceEpoch) {
    set("gameRates", "rateTime", "rate", std::to_string(secondsSinceEpoch));
}

void setRateTimes(int64_t count) { set("gameRates", "rateTimes", "rate", count); }

bool transaction(const std::function<void()>& body, const std::string& what) {
    State& s = state();
    if (s.inTransaction) {
        if (body) body();
        return true;
    }
    if (!s.db) return false;
    if (!s.pending.empty()) flushPending(0);
    int rc = s.pending.empty() ? exec("BEGIN IMMEDIATE") : SQLITE_BUSY;
    if (rc != SQLITE_OK) {
        s.writeFailed = true;
        eng::log("[database]: " + what + " could not start (" +
                 (isBusy(rc) ? std::string("another program holds the store") : std::string(sqlite3_errstr(rc))) +
                 "); nothing was changed.");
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
    s.writeFailed = true;
    eng::log("[database]: " + what + " failed and was undone; nothing was changed.");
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

bool atRest() { return state() == State{} && !ahead().valid(); }

}  // namespace database
