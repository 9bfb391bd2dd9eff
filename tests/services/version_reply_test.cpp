/*
 * Checks, without a running game, the pure text steps of the version check: reading a store's
 * reply, splitting version texts into number parts, comparing two of them and judging whether a
 * link may be opened. Each test runs a table of inputs with their expected results. The parts stay
 * decimal text throughout, so numbers of any length in the tables compare by value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/version_reply.h"

namespace {

using VersionControl::Level;
using VersionControl::Triple;

TEST(VersionTriple, SplitsFillsAndDropsWhatIsNotANumber) {
    struct Case {
        const char* text;
        Triple expected;
    } cases[] = {
        {"1.2", {"1", "2", "0"}},
        {"1.2.0", {"1", "2", "0"}},
        {"1.0.0.1", {"1", "0", "0", "1"}},
        {"1.beta.3", {"1", "3", "0"}},
        {"007.10", {"7", "10", "0"}},
        {"1..2", {"1", "2", "0"}},
        {"-1.2", {"2", "0", "0"}},
        {"v2", {"0", "0", "0"}},
        {"", {}},
        {"123456789012345678901234567890.1", {"123456789012345678901234567890", "1", "0"}},
    };
    // A part that is not all digits is dropped, not read as zero, and later parts move up:
    // "1.beta.3" gives 1, 3, 0 and "-1.2" gives 2, 0, 0. Short results are filled with zeros to
    // three parts, a fourth is kept, and an empty text gives no parts at all.
    for (const Case& c : cases) EXPECT_EQ(VersionControl::versionTriple(c.text), c.expected) << c.text;
}

TEST(VersionCompare, TheFirstDifferingPositionDecides) {
    struct Case {
        const char* app;
        const char* store;
        std::optional<Level> level;  // nothing: equal
        bool upgrade;
    } cases[] = {
        {"1.2", "1.2.0", std::nullopt, false},
        {"1.0.0", "1.0.0.1", std::nullopt, false},
        {"01.2", "1.2", std::nullopt, false},
        {"1.2.9", "1.3", Level::Minor, true},
        {"2.0", "1.9.9", Level::Major, false},
        {"1.0", "2.0", Level::Major, true},
        {"1.0.1", "1.0.2", Level::Revision, true},
        {"9.0", "10.0", Level::Major, true},  // by value, not by text
        {"18446744073709551616", "18446744073709551615", Level::Major, false},
        {"1.99999999999999999999998", "1.99999999999999999999999", Level::Minor, true},
    };
    // The first of three positions that differs sets the level, and upgrade is true when the
    // store's part is larger: 1.2.9 against 1.3 differs at 2 and 3, a minor upgrade. A fourth part
    // is ignored, so 1.0.0 equals 1.0.0.1. 18446744073709551616 is 2^64, one more than a 64-bit
    // integer holds.
    for (const Case& c : cases) {
        auto v = VersionControl::compareVersions(VersionControl::versionTriple(c.app),
                                                 VersionControl::versionTriple(c.store));
        // Stops the test on a mismatch, because the lines below read both optionals.
        ASSERT_EQ(v.has_value(), c.level.has_value()) << c.app << " vs " << c.store;
        if (!v) continue;
        EXPECT_EQ(v->level, *c.level) << c.app << " vs " << c.store;
        EXPECT_EQ(v->upgrade, c.upgrade) << c.app << " vs " << c.store;
    }
    // An empty triple gives no result, just as equal versions do, so a missing version never
    // counts as an upgrade.
    EXPECT_FALSE(VersionControl::compareVersions({}, VersionControl::versionTriple("1")));
}

TEST(LookupReply, ReadsTheFirstResultAndRejectsWhatItCannotUse) {
    struct Case {
        const char* body;
        std::optional<std::string> version;  // nothing: no release
        std::optional<std::string> link;
    } cases[] = {
        {R"j({"results":[{"version":"1.3","trackViewUrl":"https://apps.apple.com/app/id1"}]})j", "1.3",
         "https://apps.apple.com/app/id1"},
        {R"j({"resultCount":2,"results":[{"version":"2.0"},{"version":"3.0"}]})j", "2.0", std::nullopt},
        {R"j({"results":[{"version":"2.0","trackViewUrl":"itms-apps://itunes.apple.com/app/id1"}]})j", "2.0",
         "itms-apps://itunes.apple.com/app/id1"},
        {R"j({"results":[{"version":"2.0","trackViewUrl":"javascript:alert(1)"}]})j", "2.0", std::nullopt},
        {R"j({"results":[{"version":"2.0","trackViewUrl":"file:///etc/passwd"}]})j", "2.0", std::nullopt},
        {R"j({"results":[{"version":"2.0","trackViewUrl":"https://x y"}]})j", "2.0", std::nullopt},
        {R"j({"results":[{"version":"2.0","trackViewUrl":42}]})j", "2.0", std::nullopt},
        {"{not json", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {R"j([{"version":"1.0"}])j", std::nullopt, std::nullopt},
        {R"j({"results":[]})j", std::nullopt, std::nullopt},
        {R"j({"results":{"version":"1.0"}})j", std::nullopt, std::nullopt},
        {R"j({"results":["1.0"]})j", std::nullopt, std::nullopt},
        {R"j({"results":[{"version":1.3}]})j", std::nullopt, std::nullopt},
        {R"j({"results":[{"version":""}]})j", std::nullopt, std::nullopt},
        {R"j({"results":[{}]})j", std::nullopt, std::nullopt},
    };
    // A version that is missing, empty or not a string costs the whole release, while an unusable
    // link costs just the link: a trackViewUrl of 42 still yields version 2.0. With several
    // results the first one counts.
    for (const Case& c : cases) {
        auto reply = VersionControl::parseLookupReply(c.body);
        ASSERT_EQ(reply.release.has_value(), c.version.has_value()) << c.body;
        if (!reply.release) {
            // A rejected reply must say why.
            EXPECT_FALSE(reply.problem.empty()) << c.body;
            continue;
        }
        EXPECT_EQ(reply.release->version, *c.version) << c.body;
        EXPECT_EQ(reply.release->trackViewUrl, c.link) << c.body;
    }
    // Well-formed JSON with a usable version, yet rejected for its 10000 nested arrays.
    std::string deep =
        R"j({"results":[{"version":"1.0","x":)j" + std::string(10000, '[') + std::string(10000, ']') + "}]}";
    EXPECT_FALSE(VersionControl::parseLookupReply(deep).release);
}

TEST(OpenableLink, OnlyWebAndStoreSchemes) {
    for (const char* ok : {"https://a.b/c", "HTTP://a", "itms-apps://x", "itms://x"})
        EXPECT_TRUE(VersionControl::isOpenableLink(ok)) << ok;
    for (const char* no : {"https://", "ftp://a", "javascript:x", "market://x", "https://a\nb", "", " https://a"})
        EXPECT_FALSE(VersionControl::isOpenableLink(no)) << no;
}

}  // namespace
