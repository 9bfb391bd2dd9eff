#pragma once
// The progress store: everything the game remembers between launches, in
// the SQLite file "ovradatabase.db" of the documents directory. Its named
// operations are the only way the game reads or writes that state; they run
// synchronously and report nothing on failure (a missing row reads as
// nothing or as an empty record).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace database {

struct SkillRow {
    std::string skillname;
    int level = 0;
};
struct AliveRow {
    std::string name;
    std::string param;  // "true" or "false"
};
struct PlayerBuyRow {
    std::string name;
    std::string isPurchase;  // "1" owned, "0" not
};
struct ScoreRow {
    std::string name;
    int64_t score = 0;
};
struct Scores {
    std::vector<ScoreRow> list;    // at most five, highest first
    std::optional<int64_t> fifth;  // nothing when fewer than five rows exist
};
// Records read from one row; every field is empty when there is no row.
struct SoundControl {
    std::optional<std::string> name;
    std::optional<std::string> state;  // "on" or "off"
};
struct Golds {
    std::optional<int64_t> number;
};
struct RatePass {
    std::optional<std::string> ratePass;  // "false", "true" (or "later")
    std::optional<std::string> rateTime;  // seconds since the epoch as decimal text, "0" when never set
    std::optional<int64_t> rateTimes;
};

// Opens the store (once per process) and closes it on the exit notification.
// A file that cannot be opened or read is left as it is: one log line, then
// the game plays on an in-memory store with the seed rows.
void load();
// Starts opening and checking the store file on another thread, so that it
// is done by the time load() wants it; load() then only takes the result and
// logs what it has to. Call once the documents dir is set.
void openAhead();
void close();
// How long opening the store (and, at the exit notification, the last try
// of kept writes) waits on another process's lock: 2000 ms, which tests
// shorten; reset() restores it. Once open, a write waits a few milliseconds
// at most: one that meets another program's lock is kept and retried in
// order, and reads see it meanwhile.
void setBusyTimeoutMs(int ms);

// Why progress is not saved this session (the file could not be used, is
// read-only or cannot be written); the empty text while it is.
std::string unavailableReason();
// True once a write of this session has failed or had to wait for another
// program's lock (the first such write logs one line).
bool writeFailed();
// Writes waiting for another program to let go of the store.
size_t pendingWrites();

void createTable();

std::optional<int64_t> getMMM();
void updateMMM();

SoundControl getSoundControl();
void updateSound(const std::string& state);

std::vector<SkillRow> getSkillLevel();  // "yellow", "green", "blue", "purple", "alive"
void updateSkillLevel(const std::string& skillname, int64_t level);

Golds getMyGolds();
void updateGolds(int64_t number);

std::vector<AliveRow> getAlive();  // slots "one" to "five"
void updateAlive(const std::string& name, const std::string& param);

std::vector<PlayerBuyRow> getPlayerBuy();
void updatePlayerBuy(const std::string& type, const std::string& isPurchase);

std::optional<std::string> getPlayerType();
void updatePlayerType(const std::string& type, int64_t param);

// Reading prunes every row below the fifth score.
Scores getScores();
void updateScores(const std::string& name, int64_t score);

// The last run's score, a whole number like every score; 0 when the row is
// missing, so callers compute with it directly in either case.
int64_t getLastScore();
void setLastScore(int64_t score);

RatePass getRatePass();
void setRatePass(const std::string& ratePass);
void updateRateTime(int64_t secondsSinceEpoch);
void setRateTimes(int64_t count);

// Runs the operations `body` calls as one transaction (a purchase: its gold
// and what it buys), all or nothing. True when it was committed; the body is
// not run when no transaction could be started (the store is locked, or
// earlier writes still wait). A refusal logs one line naming `what`. Nested
// calls join the outer one.
bool transaction(const std::function<void()>& body, const std::string& what = "a grouped write");

// Every table with its rows in row order: {"golds": [{"name": "mygold", "param": 0}], ...}
nlohmann::json dumpTables();

// Closes and forgets everything (tests, app reset).
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace database
