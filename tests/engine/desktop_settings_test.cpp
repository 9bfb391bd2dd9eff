/*
 * Checks how the desktop window settings are read from JSON text, written back, and kept in a file
 * on disk. The text tests call the parser directly and need no engine, while the file test runs on
 * the engine fixture because it needs a scratch folder and recorded log lines. In both, bad input
 * yields no partial settings: the parser returns nothing and gives a reason, and the loader falls
 * back to the defaults.
 */
#include <filesystem>

#include "engine/backend/sdl/desktop_settings.h"
#include "tests/engine/engine_fixture.h"

namespace {

using eng::sdl::DesktopSettings;
using enginetest::EngineTest;

TEST(DesktopSettingsText, OnlyKnownFieldsWithSaneValuesAreRead) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {R"({"fullscreen":true,"window":{"x":-10,"y":20,"width":540,"height":810}})", true},
        {R"({"fullscreen":false})", true},
        {R"({})", true},
        {"", false},
        {"not json", false},
        {R"([true])", false},
        {R"({"fullscreen":"yes"})", false},
        {R"({"fullscreen":true,"volume":3})", false},
        {R"({"window":{"x":0,"y":0,"width":540}})", false},
        {R"({"window":{"x":0,"y":0,"width":540,"height":810,"z":1}})", false},
        {R"({"window":{"x":0,"y":0,"width":10,"height":810}})", false},
        {R"({"window":{"x":0,"y":0,"width":540,"height":99999}})", false},
        {R"({"window":{"x":1e9,"y":0,"width":540,"height":810}})", false},
        {R"({"window":{"x":0.5,"y":0,"width":540,"height":810}})", false},
        {R"({"window":[0,0,540,810]})", false},
    };
    // The reason string has to stay empty on success and be filled on failure, so a caller can log
    // it without looking at the result first.
    for (const Case& c : cases) {
        std::string why;
        auto s = eng::sdl::parseDesktopSettings(c.text, &why);
        EXPECT_EQ(s.has_value(), c.ok) << c.text;
        EXPECT_EQ(why.empty(), c.ok) << c.text;
    }
    // Formatting and then parsing must give back equal settings, including the negative x of a
    // window partly off the screen.
    DesktopSettings s{true, DesktopSettings::Place{-10, 20, 540, 810}};
    EXPECT_EQ(eng::sdl::parseDesktopSettings(eng::sdl::formatDesktopSettings(s), nullptr), s);
}

class DesktopSettingsFile : public EngineTest {};

TEST_F(DesktopSettingsFile, SavedAtomicallyAndADamagedFileIsIgnoredWithOneLine) {
    std::filesystem::path file = resources / "config" / "zubzubs" / "desktop.json";
    EXPECT_EQ(eng::sdl::loadDesktopSettings(file), DesktopSettings{});  // missing: quietly the defaults
    EXPECT_TRUE(eng::takeLogLines().empty());

    DesktopSettings s{false, DesktopSettings::Place{100, 80, 600, 900}};
    ASSERT_TRUE(eng::sdl::saveDesktopSettings(file, s));  // makes its folder
    EXPECT_EQ(eng::sdl::loadDesktopSettings(file), s);
    // A save that went through a second file and left it behind would make this count 2.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no temporary left beside it

    // The JSON breaks off inside "true", as a half-written file would. Loading then gives the
    // defaults and logs one line with the file's path.
    writeFile("config/zubzubs/desktop.json", R"({"fullscreen":tru)");
    EXPECT_EQ(eng::sdl::loadDesktopSettings(file), DesktopSettings{});
    auto lines = eng::takeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file.string()), std::string::npos);
}

}  // namespace
