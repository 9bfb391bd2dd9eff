/*
 * Turns version texts into lists of digit strings, compares two such lists position by position,
 * and picks a release out of a JSON lookup reply. Numbers stay text from end to end, so a long one
 * cannot overflow. The reply reader checks the type of each level before it looks inside, and
 * reports a failure as a text in its result.
 */
#include "services/version_reply.h"

#include <nlohmann/json.hpp>

#include "engine/system/json_depth.h"

namespace VersionControl {
namespace {

constexpr int kMaxJsonDepth = 64;

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Holds only for digit strings without leading zeros: the longer one is then the larger, so "9"
// comes before "10", and equal lengths compare digit by digit.
bool lessByValue(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Only the letters of s are folded, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(s[i]) != prefix[i]) return false;
    return true;
}

}  // namespace

// A dropped piece leaves no gap: "1.beta.03" gives "1", "3", "0", with the 3 moved up to second
// place.
Triple versionTriple(std::string_view text) {
    Triple out;
    if (text.empty()) return out;
    for (;;) {
        size_t dot = text.find('.');
        std::string_view piece = text.substr(0, dot);
        if (allDigits(piece)) {
            size_t first = piece.find_first_not_of('0');
            out.emplace_back(first == std::string_view::npos ? std::string_view("0") : piece.substr(first));
        }
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    while (out.size() < 3) out.emplace_back("0");
    return out;
}

const char* levelName(Level level) {
    switch (level) {
        case Level::Major: return "Major";
        case Level::Minor: return "Minor";
        case Level::Revision: return "Revision";
    }
    return "";
}

std::optional<Verdict> compareVersions(const Triple& app, const Triple& store) {
    if (app.size() < 3 || store.size() < 3) return std::nullopt;
    const Level levels[] = {Level::Major, Level::Minor, Level::Revision};
    for (size_t i = 0; i < 3; ++i) {
        if (app[i] == store[i]) continue;
        // For app 1.9.0 and store 1.10.0 the first difference is "9" against "10", which gives
        // Minor with upgrade true.
        return Verdict{levels[i], lessByValue(app[i], store[i])};
    }
    return std::nullopt;
}

bool isOpenableLink(std::string_view url) {
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    // A scheme with nothing behind it is refused as well.
    for (std::string_view scheme : {"https://", "http://", "itms-apps://", "itms://"})
        if (startsWithNoCase(url, scheme)) return url.size() > scheme.size();
    return false;
}

LookupReply parseLookupReply(std::string_view body) {
    // The depth is measured on the raw text, before a tree is built from it.
    if (eng::jsonNestsDeeperThan(body, kMaxJsonDepth)) return {std::nullopt, "the reply nests too deeply"};
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (j.is_discarded()) return {std::nullopt, "the reply is not JSON"};
    if (!j.is_object()) return {std::nullopt, "the reply is not an object"};
    auto results = j.find("results");
    if (results == j.end() || !results->is_array() || results->empty())
        return {std::nullopt, "the reply has no results"};
    const nlohmann::json& first = (*results)[0];
    if (!first.is_object()) return {std::nullopt, "the first result is not an object"};
    auto version = first.find("version");
    if (version == first.end() || !version->is_string() || version->get_ref<const std::string&>().empty())
        return {std::nullopt, "the first result has no version"};
    StoreRelease release;
    release.version = version->get<std::string>();
    auto link = first.find("trackViewUrl");
    // A missing or refused link does not fail the reply; the release goes out without one.
    if (link != first.end() && link->is_string() && isOpenableLink(link->get_ref<const std::string&>()))
        release.trackViewUrl = link->get<std::string>();
    return {std::move(release), {}};
}

}  // namespace VersionControl
