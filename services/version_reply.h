#pragma once
// What the store version check reads and compares: pure functions over texts,
// so they can be fuzzed alone.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VersionControl {

// A version text as whole numbers, each a digit string without leading zeros
// (so any length compares by value), filled up with "0" to at least three.
// Pieces that are not numbers are dropped; an empty text gives an empty list.
using Triple = std::vector<std::string>;
Triple versionTriple(std::string_view text);

enum class Level { Major, Minor, Revision };
const char* levelName(Level level);  // "Major", "Minor", "Revision"

struct Verdict {
    Level level = Level::Major;
    bool upgrade = false;  // false: the store's number is lower
};
// The first of the three positions where the two differ; nothing when equal.
std::optional<Verdict> compareVersions(const Triple& app, const Triple& store);

// The first result of a lookup reply. `trackViewUrl` is kept only when it is
// a link the game may open.
struct StoreRelease {
    std::string version;
    std::optional<std::string> trackViewUrl;
};
struct LookupReply {
    std::optional<StoreRelease> release;
    std::string problem;  // why there is no release
};
LookupReply parseLookupReply(std::string_view body);

// http, https or the App Store's own schemes, with no blanks or control
// characters: the only links from outside that the game opens.
bool isOpenableLink(std::string_view url);

}  // namespace VersionControl
