// libFuzzer target for the progress store's opening check: the input is a
// whole database file. The check must end (its work is bounded) and never
// crash; a file it accepts must answer the game's reads without error.
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "progress/store_schema.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

// The reads of the store's operations on a file the check let through.
void readLikeTheGame(sqlite3* db) {
    static const char* const kReads[] = {
        "SELECT name, param FROM mo ORDER BY rowid",
        "SELECT name, isPurchase FROM soundControls ORDER BY rowid",
        "SELECT name, param FROM skill ORDER BY rowid",
        "SELECT name, param FROM golds WHERE name = 'mygold'",
        "SELECT name, param FROM alives ORDER BY rowid",
        "SELECT name, isPurchase FROM playerBuy ORDER BY rowid",
        "SELECT name, param FROM playerTypes ORDER BY rowid",
        "SELECT name, score FROM scores ORDER BY score DESC, rowid LIMIT 5",
        "SELECT name, param FROM params WHERE name = 'lastscore'",
        "SELECT name, ratePass, rateTime, rateTimes FROM gameRates ORDER BY rowid",
    };
    for (const char* sql : kReads) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        // A table may be missing (the game creates it); one that is there must read.
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
            }
            require(rc == SQLITE_DONE);
        } else {
            require(std::strstr(sqlite3_errmsg(db), "no such table") != nullptr);
        }
        sqlite3_finalize(st);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) return 0;
    database::schema::harden(db);
    // SQLite keeps the bytes for the connection's life; hand it a copy of its own.
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(size ? size : 1));
    if (!bytes) {
        sqlite3_close(db);
        return 0;
    }
    if (size) std::memcpy(bytes, data, size);
    if (sqlite3_deserialize(db, "main", bytes, static_cast<sqlite3_int64>(size), static_cast<sqlite3_int64>(size),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        if (database::schema::problem(db).empty()) readLikeTheGame(db);
    }
    sqlite3_close(db);
    return 0;
}
