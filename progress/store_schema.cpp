/*
 * Describes the game's tables, builds the SQL that creates and fills them, and judges whether an
 * open database has the form the game expects. The one list in tables() drives all of this, so a
 * change there alters the new stores and also which existing files are accepted. problem() checks
 * the file's integrity first and its shape second, and returns the first reason it finds or the
 * empty text. harden() is a separate step that sets switches on the connection.
 */
#include "progress/store_schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <functional>

namespace database::schema {
namespace {

// The store holds a few hundred rows; its check takes well under a million
// virtual machine steps. Past this budget the file is not the game's.
constexpr int kStepsPerCall = 1000;
// 1000 steps a call times 50000 calls lets a check run for about 50 million steps.
constexpr int kCallBudget = 50000;

std::string lower(std::string s) {
    // The unsigned char matters: std::tolower is undefined for negative values, which a plain char
    // can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string text(sqlite3_stmt* st, int col) {
    const unsigned char* p = sqlite3_column_text(st, col);
    // The byte count is asked for after the text, so it is the length of the UTF-8 form. NULL
    // reads as an empty text.
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}

// Runs one statement, each row to `row` (which returns false to stop).
// The empty text, or SQLite's reason.
std::string each(sqlite3* db, const std::string& sql, const std::function<bool(sqlite3_stmt*)>& row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK || !st) {
        // The message is copied before the statement is finalized, since later calls on the
        // connection may overwrite it.
        std::string why = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return why;
    }
    std::string why;
    for (;;) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            // Stopping early still returns the empty text, so a callback that stops must record
            // its finding itself.
            if (row(st)) continue;
            break;
        }
        if (rc != SQLITE_DONE) why = sqlite3_errmsg(db);
        break;
    }
    sqlite3_finalize(st);
    return why;
}

std::string quoted(const std::string& name) {
    std::string out = "\"";
    // A quote inside a name is doubled, so a"b becomes "a""b". The names come from the file being
    // checked and must not end the identifier early.
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

const Table* gameTable(const std::string& name) {
    // SQLite ignores case in table names, so "PLAYERTYPES" in a file is the game's playerTypes.
    const std::string n = lower(name);
    for (const Table& t : tables())
        if (n == t.name || n == lower(t.name)) return &t;
    return nullptr;
}

// The table's columns as the game declares them, or why not.
std::string columnsProblem(sqlite3* db, const Table& t, const std::string& storedName) {
    // Columns are compared by position, so the order counts too: insertStatement names no columns
    // and fills them in order.
    size_t i = 0;
    std::string mismatch;
    std::string why = each(db, "PRAGMA table_xinfo(" + quoted(storedName) + ")", [&](sqlite3_stmt* st) {
        // In table_xinfo, field 1 is the name, 2 the declared type, 5 the place in the primary key
        // and 6 the hidden mark. Plain table_info would not list generated columns.
        const std::string name = text(st, 1), type = text(st, 2);
        const bool key = sqlite3_column_int(st, 5) != 0, hidden = sqlite3_column_int(st, 6) != 0;
        if (i >= t.columns.size()) {
            mismatch = "an extra column " + name;
            return false;
        }
        const Column& want = t.columns[i];
        const bool wantKey = t.keyed && i == 0;
        // Only the file's type is lowered, so types in tables() must be lowercase. An empty type
        // matches only a column declared without one.
        if (lower(name) != lower(want.name) || lower(type) != want.type || key != wantKey || hidden) {
            mismatch = "column " + std::to_string(i + 1) + " is " + name + " " + type + (key ? " key" : "") +
                       (hidden ? " generated" : "");
            return false;
        }
        ++i;
        return true;
    });
    if (!why.empty()) return why;
    // Here i counts the columns that matched, so it is also the index of the first one missing.
    if (mismatch.empty() && i < t.columns.size()) mismatch = "column " + std::string(t.columns[i].name) + " is missing";
    if (!mismatch.empty()) return "table " + std::string(t.name) + ": " + mismatch;
    // The game reads its rows in row id order.
    sqlite3_stmt* st = nullptr;
    // Preparing is enough, no row is read: for a WITHOUT ROWID table the name rowid does not
    // resolve and the prepare fails.
    int rc = sqlite3_prepare_v2(db, ("SELECT rowid FROM " + quoted(storedName) + " LIMIT 0").c_str(), -1, &st, nullptr);
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) return "table " + std::string(t.name) + " has no row ids";
    return {};
}

std::string integrity(sqlite3* db) {
    std::string verdict;
    int rows = 0;
    std::string why = each(db, "PRAGMA integrity_check", [&](sqlite3_stmt* st) {
        // A sound file gives the single row "ok"; otherwise each row is a complaint and only the
        // first is kept for the message.
        if (rows++ == 0) verdict = text(st, 0);
        return true;
    });
    if (!why.empty()) return why;
    if (verdict != "ok" || rows != 1) return "damaged: " + verdict;
    return {};
}

std::string shape(sqlite3* db) {
    std::string found;
    // Only what sits on or in place of a game table counts here; indexes and tables with other
    // names pass.
    std::string why = each(db, "SELECT type, name, tbl_name, sql FROM sqlite_master", [&](sqlite3_stmt* st) {
        const std::string type = text(st, 0), name = text(st, 1), owner = text(st, 2), sql = text(st, 3);
        if (type == "trigger" && gameTable(owner)) {
            found = "a trigger " + name + " on table " + owner;
        } else if (type == "view" && gameTable(name)) {
            found = "a view in place of table " + name;
        } else if (type == "table" && gameTable(name)) {
            if (lower(sql.substr(0, 14)) == "create virtual")
                found = "a virtual table in place of table " + name;
            else
                found = columnsProblem(db, *gameTable(name), name);
        }
        return found.empty();
    });
    if (!why.empty()) return why;
    // SQLite names a table after its CREATE statement, not the listed name, so
    // each of the game's tables is checked again as SQLite sees it.
    for (const Table& t : tables()) {
        if (!found.empty()) break;
        sqlite3_stmt* st = nullptr;
        // A table that cannot be prepared is passed over as absent, so a new, empty database has
        // no problem to report.
        const bool exists = sqlite3_prepare_v2(db, ("SELECT 1 FROM " + quoted(t.name) + " LIMIT 0").c_str(), -1, &st,
                                               nullptr) == SQLITE_OK;
        sqlite3_finalize(st);
        if (exists) found = columnsProblem(db, t, t.name);
    }
    return found;
}

}  // namespace

const std::vector<Table>& tables() {
    // Each entry gives the name, the columns, whether the first column is the primary key, and the
    // seed rows. A seed row needs one text per column in column order, as in gameRates with its
    // four. Changing a column here makes columnsProblem turn down stores created with the earlier
    // form.
    static const std::vector<Table> t = {
        {"scores", {{"name", "text"}, {"score", "integer"}}, false, {}},
        {"params", {{"name", "text"}, {"param", "integer"}}, true, {{"lastscore", "0"}}},
        {"golds", {{"name", "text"}, {"param", "integer"}}, true, {{"mygold", "0"}}},
        {"skill",
         {{"name", "text"}, {"param", "integer"}},
         true,
         {{"yellow", "0"}, {"green", "0"}, {"blue", "0"}, {"purple", "0"}, {"alive", "0"}}},
        {"playerTypes",
         {{"name", "text"}, {"param", "integer"}},
         true,
         {{"one", "1"}, {"two", "0"}, {"three", "0"}, {"four", "0"}, {"five", "0"}}},
        {"alives",
         {{"name", "text"}, {"param", ""}},
         true,
         {{"one", "false"}, {"two", "false"}, {"three", "false"}, {"four", "false"}, {"five", "false"}}},
        {"gameRates",
         {{"name", "text"}, {"ratePass", ""}, {"rateTime", ""}, {"rateTimes", "integer"}},
         true,
         {{"rate", "false", "0", "0"}}},
        {"soundControls", {{"name", "text"}, {"isPurchase", ""}}, true, {{"sound", "on"}}},
        {"playerBuy",
         {{"name", "text"}, {"isPurchase", ""}},
         true,
         {{"one", "1"}, {"two", "0"}, {"three", "0"}, {"four", "0"}, {"five", "0"}}},
        {"shares", {{"name", "text"}, {"param", "integer"}}, true, {{"facebook", "0"}, {"twitter", "0"}}},
        {"mo", {{"name", "text"}, {"param", "integer"}}, true, {{"mov", "0"}}},
    };
    return t;
}

std::string createStatement(const Table& t) {
    std::string sql = "CREATE TABLE " + std::string(t.name) + " (";
    for (size_t i = 0; i < t.columns.size(); ++i) {
        if (i) sql += ", ";
        sql += t.columns[i].name;
        // A column without a type gets only its name: alives becomes "CREATE TABLE alives (name
        // text PRIMARY KEY, param)".
        if (*t.columns[i].type) sql += std::string(" ") + t.columns[i].type;
        if (i == 0 && t.keyed) sql += " PRIMARY KEY";
    }
    return sql + ")";
}

std::string insertStatement(const Table& t) {
    std::string sql = "INSERT INTO " + std::string(t.name) + " VALUES (";
    // One placeholder per column, so golds gives "INSERT INTO golds VALUES (?, ?)" and the caller
    // binds the values in column order.
    for (size_t i = 0; i < t.columns.size(); ++i) sql += i ? ", ?" : "?";
    return sql + ")";
}

std::string problem(sqlite3* db) {
    int calls = 0;
    // Returning 1 makes SQLite interrupt the running statement, which each() then reports as an
    // error.
    sqlite3_progress_handler(
        db, kStepsPerCall, [](void* n) { return ++*static_cast<int*>(n) > kCallBudget ? 1 : 0; }, &calls);
    std::string why = integrity(db);
    if (why.empty()) why = shape(db);
    // Must come off before returning, because the handler holds the address of the local counter.
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    // Looked at before `why`, which after an interruption holds only SQLite's own message about
    // it.
    if (calls > kCallBudget) return "too large or too slow to check";
    return why;
}

void harden(sqlite3* db) {
    // These settings belong to the connection and are not stored in the file, so each newly opened
    // one needs this call. Defensive mode blocks SQL that could corrupt the file on purpose, such
    // as direct writes to the schema table.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Stops SQL stored in the schema from calling functions that are not marked harmless.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

}  // namespace database::schema
