/*
 * Keeps submitted scores in a JSON file and draws the best of them in a panel over the screens.
 * The file is the only store: submit reads it, adds the score, trims and writes it back, and open
 * reads it again, so no list in memory can go stale. State holds just the open board's group and
 * the last score handed in. Whatever is read or written passes through trim, which sets the order
 * and the limits.
 */
#include "services/localBoard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/display/content.h"
#include "engine/display/scene.h"
#include "engine/system/clock.h"
#include "engine/system/files.h"
#include "engine/system/json_depth.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"

namespace localBoard {
namespace {

constexpr const char* kFile = "leaderboard.json";
// A larger file is refused as a whole, before parsing.
constexpr size_t kMaxFileBytes = 256 * 1024;
constexpr size_t kMaxBoards = 8;  // keeps a hand-edited file from growing the board
constexpr float kRowStep = 28;

struct State {
    eng::Ref<eng::Group> group;
    // The last score handed in: pressing the leaderboard button again sends the
    // same run again, and a platform's board would not list it twice either.
    std::optional<std::pair<std::string, long long>> lastSubmitted;
};
State& state() {
    static State s;
    return s;
}

std::filesystem::path filePath() { return eng::documentsDir() / kFile; }

// Stability settles ties: submit appends the new score last, so it ranks below an older equal one.
void sortScores(std::vector<Score>& scores) {
    std::stable_sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) { return a.value > b.value; });
}

// At most kKeptPerBoard per board and kMaxBoards boards, best first.
void trim(std::vector<Score>& scores) {
    // Sorting first lets a single counting pass keep the best. It also decides which boards
    // survive: with nine boards of different bests, the one whose best score is lowest goes.
    sortScores(scores);
    std::vector<Score> kept;
    std::vector<std::pair<std::string, size_t>> counts;
    for (Score& s : scores) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == s.board; });
        if (it == counts.end()) {
            // Skips only a board beyond the limit; later scores of boards already counted still
            // get their turn.
            if (counts.size() == kMaxBoards) continue;
            counts.emplace_back(s.board, 0);
            it = counts.end() - 1;
        }
        // The count is compared before it grows, so a board's tenth score sees 9 and stays, and
        // the eleventh sees 10 and is dropped.
        if (it->second++ < kKeptPerBoard) kept.push_back(std::move(s));
    }
    scores = std::move(kept);
}

std::vector<Score> readScores() {
    std::vector<Score> out;
    if (!eng::fileExists(filePath())) return out;
    auto text = eng::readFile(filePath());
    if (!text || text->size() > kMaxFileBytes || eng::jsonNestsDeeperThan(*text, 8)) {
        eng::log("[gameCenter] the local leaderboard file cannot be read; it shows no scores");
        return out;
    }
    // With exceptions off, broken text gives a discarded value that is no object, so the next test
    // catches it.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object() || !j.contains("scores") || !j["scores"].is_array()) {
        eng::log("[gameCenter] the local leaderboard file is not a board; it shows no scores");
        return out;
    }
    for (const auto& e : j["scores"]) {
        // A bad entry is skipped by itself and the rest still load. A value such as 12.5 is not an
        // integer and is left out; a missing time stays 0 and shows as 1970-01-01.
        if (!e.is_object() || !e.contains("board") || !e["board"].is_string() || !e.contains("value") ||
            !e["value"].is_number_integer())
            continue;
        Score s;
        s.board = e["board"].get<std::string>();
        s.value = e["value"].get<long long>();
        if (e.contains("at") && e["at"].is_number_integer()) s.at = e["at"].get<int64_t>();
        out.push_back(std::move(s));
    }
    trim(out);
    return out;
}

// Days since 1970-01-01 to a calendar date (proleptic Gregorian).
std::string dateText(int64_t seconds) {
    // The shift by 86399 rounds times before 1970 down: -1 gives day -1, 1969-12-31, where plain
    // division would give day 0.
    int64_t z = (seconds >= 0 ? seconds : seconds - 86399) / 86400 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // Months are counted from March, so January and February come last and belong to the next
    // calendar year. For 0 seconds, doy is 306 and mp is 10, which gives d = 1, m = 1 and y = 369
    // + 1600 + 1 = 1970.
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                  static_cast<long long>(d));
    return buf;
}

eng::Text& text(eng::Group& g, const std::string& s, float x, float y, eng::Font font, float size, eng::Color c,
                float anchorX = 0.5f) {
    eng::Text& t = eng::scene().newText(&g, s, x, y, font, size);
    t.color = c;
    t.anchorX = anchorX;
    return t;
}

}  // namespace

void submit(const std::string& board, double value) {
    // Below this bound a double still holds whole numbers exactly, and llround cannot overflow.
    if (!std::isfinite(value) || std::fabs(value) > 9e15) {
        eng::log("[gameCenter] a score that is not a whole number in range is not kept");
        return;
    }
    const std::pair<std::string, long long> entry{board, std::llround(value)};
    // Compares the board and the rounded value, so 100.2 and then 100.4 on one board count once.
    // Only the latest is remembered: 100, 90, 100 makes three entries.
    if (state().lastSubmitted == entry) return;
    state().lastSubmitted = entry;
    std::vector<Score> scores = readScores();
    scores.push_back({board, entry.second, eng::wallSeconds()});
    trim(scores);
    nlohmann::json list = nlohmann::json::array();
    for (const Score& s : scores) list.push_back({{"board", s.board}, {"value", s.value}, {"at", s.at}});
    if (!eng::writeFileAtomic(filePath(), nlohmann::json{{"scores", list}}.dump(1)))
        eng::log("[gameCenter] the local leaderboard cannot be saved in " + eng::documentsDir().string());
}

std::vector<Score> scores() { return readScores(); }

void open() {
    // A second board would replace the reference to the first, and close() could then no longer
    // remove that one.
    if (isOpen()) return;
    const float W = eng::display().contentWidth(), H = eng::display().contentHeight();
    // Ten rows need 110 + 28 * 10 = 390. A content height of 600 allows 480, so 390 is used; a
    // height of 480 allows only 384.
    const float panelW = W * 0.84f, panelH = std::min(H * 0.8f, 110 + kRowStep * kKeptPerBoard);
    const float left = (W - panelW) / 2, right = left + panelW, top = (H - panelH) / 2, bottom = top + panelH;
    const eng::Color light{0.92f, 0.96f, 1, 1}, dim{0.6f, 0.7f, 0.8f, 1}, gold{1, 0.84f, 0.3f, 1};

    eng::Group& g = eng::scene().newGroup(nullptr);
    g.name = "localBoard";
    state().group = &g;

    // A veil over the whole window: it takes every touch, and a release closes the board.
    eng::Rect& veil = eng::scene().newRect(&g, W / 2, H / 2, W, H);
    veil.fill = {0, 0, 0, 0.65f};
    veil.isHitTestable = true;
    veil.setTouchListener([](eng::TouchEvent& ev) {
        if (ev.phase == eng::TouchPhase::Ended) close();
        return true;
    });
    eng::Rect& panel = eng::scene().newRect(&g, W / 2, H / 2, panelW, panelH);
    panel.fill = {0.05f, 0.09f, 0.22f, 0.96f};
    panel.stroke = {0.3f, 0.85f, 0.9f, 1};
    panel.strokeWidth = 3;

    text(g, "Leaderboard", W / 2, top + 32, eng::Font::Bold, 26, gold);
    std::vector<Score> list = readScores();
    // The limit in trim is per board, so the list can hold more than ten scores. The panel shows
    // the ten best across all boards.
    if (list.size() > kKeptPerBoard) list.resize(kKeptPerBoard);
    if (list.empty()) text(g, "No scores yet", W / 2, H / 2, eng::Font::Regular, 16, dim);
    // Rows start at top + 76, which puts the tenth at top + 328, above the closing hint at top +
    // 372 in a panel of full height.
    float y = top + 76;
    for (size_t i = 0; i < list.size(); ++i, y += kRowStep) {
        text(g, std::to_string(i + 1) + ".", left + 20, y, eng::Font::Bold, 16, light, 0);
        text(g, dateText(list[i].at), left + 52, y, eng::Font::Regular, 13, dim, 0);
        text(g, std::to_string(list[i].value), right - 20, y, eng::Font::Bold, 16, light, 1);
    }
    text(g, "Click or press Back to close", W / 2, bottom - 18, eng::Font::Regular, 12, dim);
    eng::log("[gameCenter] the local leaderboard is open (" + std::to_string(list.size()) + " scores)");
}

bool isOpen() { return static_cast<bool>(state().group); }

// Harmless when no board is open, so reset() can call it without asking.
void close() {
    if (eng::Group* g = state().group.get()) {
        g->removeSelf();
        eng::log("[gameCenter] the local leaderboard is closed");
    }
    state().group.reset();
}

void reset() {
    // Must come before the state is replaced, or the group would stay in the scene with nothing
    // referring to it. The score file is left as it is.
    close();
    state() = State{};
}

bool atRest() { return !state().group.handle() && !state().lastSubmitted; }

}  // namespace localBoard
