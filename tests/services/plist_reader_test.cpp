/*
 * Checks that the property list reader returns the text of a key in the top dictionary, and no
 * value for anything malformed or nested. Most inputs are small bodies wrapped by plistOf. The
 * last test reads the project's own files instead and ties the build version, the shipped list and
 * the desktop preset together.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/system/platform.h"
#include "services/plist_reader.h"

namespace {

std::string plistOf(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>";
}

// Paths are relative to the folder above the test sources. A file that cannot be opened gives an
// empty text, which the caller's checks then report.
std::string sourceFile(const std::string& relative) {
    std::ifstream in(std::string(ZZ_TEST_SOURCE_DIR) + "/../" + relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An empty string and no value are different results: a self-closing string element gives the
// first, a missing key or value the second. The name also appears as a nested key and as array
// text, and neither may be taken for the top-level key.
TEST(PlistReader, FindsTheValueInTheTopDictionary) {
    struct Case {
        const char* what;
        std::string xml;
        std::optional<std::string> expected;
    } cases[] = {
        {"plain", plistOf("<dict><key>CFBundleVersion</key><string>1.4.2</string></dict>"), "1.4.2"},
        {"after other keys, a nested dict and an array",
         plistOf("<dict><key>A</key><string>x</string><key>B</key><dict><key>CFBundleVersion</key><string>9</string>"
                 "</dict><key>C</key><array><string>CFBundleVersion</string></array>"
                 "<key>CFBundleVersion</key><string>2.0</string></dict>"),
         "2.0"},
        {"only inside a nested dict",
         plistOf("<dict><key>B</key><dict><key>CFBundleVersion</key><string>9</string></dict></dict>"), std::nullopt},
        {"a self-closing value has no text", plistOf("<dict><key>CFBundleVersion</key><string/></dict>"), ""},
        {"blanks kept as they are", plistOf("<dict><key>CFBundleVersion</key><string> 1.0 </string></dict>"), " 1.0 "},
        {"entities decoded", plistOf("<dict><key>CFBundleVersion</key><string>1&amp;2</string></dict>"), "1&2"},
        {"the key missing", plistOf("<dict><key>CFBundleShortVersionString</key><string>1.0</string></dict>"),
         std::nullopt},
        {"a key with no value", plistOf("<dict><key>CFBundleVersion</key></dict>"), std::nullopt},
        {"an empty dict", plistOf("<dict/>"), std::nullopt},
        {"an array at the top", plistOf("<array><string>1.0</string></array>"), std::nullopt},
        {"no plist element", "<dict><key>CFBundleVersion</key><string>1.0</string></dict>", std::nullopt},
        {"not XML", "CFBundleVersion = 1.0", std::nullopt},
        {"cut short", plistOf("<dict><key>CFBundleVersion</key><string>1.0").substr(0, 200), std::nullopt},
        {"empty", "", std::nullopt},
    };
    // In the cut-short case the first 163 characters are the header, so the cut at 200 falls
    // inside the opening string tag.
    for (const Case& c : cases) EXPECT_EQ(plist::topLevelText(c.xml, "CFBundleVersion"), c.expected) << c.what;
}

TEST(PlistReader, EntitiesDeclaredInTheFileAreNeverExpanded) {
    std::string xml =
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<plist><dict><key>CFBundleVersion</key><string>&c;</string></dict></plist>";
    auto v = plist::topLevelText(xml, "CFBundleVersion");
    // Fully expanded, the value would be 10 times 10 times 10 letters, or 1000. Even one level
    // gives 30 characters, so the limit of 16 accepts no value or the bare reference and nothing
    // that was expanded.
    EXPECT_TRUE(!v || v->size() < 16);
}

// The desktop preset and the shipped property list both carry the build's version.
TEST(PlistReader, TheShippedPlistCarriesTheBuildsVersion) {
    const std::string cmake = sourceFile("CMakeLists.txt");
    const std::string marker = "project(zubzubs VERSION ";
    const size_t at = cmake.find(marker);
    ASSERT_NE(at, std::string::npos);
    const size_t from = at + marker.size();
    // Takes the digits and dots right after the marker and stops at the first other character,
    // such as a blank or a closing bracket.
    const std::string version = cmake.substr(from, cmake.find_first_not_of("0123456789.", from) - from);
    // A version change has to be made in all three places together: the build file, the property
    // list and the desktop preset.
    EXPECT_EQ(plist::topLevelText(sourceFile("config/Info.plist"), "CFBundleVersion"), version);
    EXPECT_EQ(eng::platformPreset("desktop")->appVersion, version);
}

}  // namespace
