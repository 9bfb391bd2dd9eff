#pragma once
// The progress store's tables, and the check that an open database file is
// one the game can use: sound pages, and the game's tables as the game makes
// them, with nothing of a stranger's (views, triggers) in their place.
#include <string>
#include <vector>

struct sqlite3;

namespace database::schema {

struct Column {
    const char* name;
    const char* type;  // as declared: "text", "integer" or "" (none)
};

// Declared types matter: SQLite's type affinity turns the quoted seed values
// into whole numbers in "integer" columns and leaves them text elsewhere.
struct Table {
    const char* name;
    std::vector<Column> columns;
    bool keyed;                                   // `name` is the primary key
    std::vector<std::vector<const char*>> seeds;  // one value per column
};

// The eleven tables in creation order.
const std::vector<Table>& tables();
std::string createStatement(const Table& t);
std::string insertStatement(const Table& t);

// Why the open database cannot serve as the store, or the empty text when it
// can. Reads only, with a bounded amount of work: a file too large or too
// slow to check is refused too.
std::string problem(sqlite3* db);

// Makes a connection safe against what a stranger's file may hold: no
// triggers or views run, schema-defined functions are not trusted.
void harden(sqlite3* db);

}  // namespace database::schema
