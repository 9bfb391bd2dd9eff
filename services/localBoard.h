#pragma once
// The desktop's leaderboard: the scores submitted on this machine, kept in a
// small file in the documents folder, and a board drawn in the window above
// the screens, closed by a click or the back key.
#include <cstdint>
#include <string>
#include <vector>

namespace localBoard {

struct Score {
    std::string board;  // the leaderboard's identifier
    long long value = 0;
    int64_t at = 0;  // seconds since the epoch
};

inline constexpr size_t kKeptPerBoard = 10;

// Adds a score and saves the file; a file that cannot be written is logged.
void submit(const std::string& board, double value);
// Best first; ties keep the earlier score first.
std::vector<Score> scores();

void open();
bool isOpen();
void close();

void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace localBoard
