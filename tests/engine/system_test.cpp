#include "engine/system/http.h"
#include "engine/system/platform.h"
#include "engine/system/settings.h"
#include "tests/engine/engine_fixture.h"

namespace {

using enginetest::EngineTest;

class SystemTest : public EngineTest {};

TEST(HttpUrl, OnlyHttpsOrPlainHttpToThisMachine) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://itunes.apple.com/lookup?id=1", true},
        {"HTTPS://example.com", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.9.9.9/", true},
        {"http://localhost/x", true},
        {"http://[::1]:99/", true},
        {"http://example.com/", false},
        {"http://127.0.0.1.evil.com/", false},
        {"http://127.0.0.1@evil.com/", false},
        {"http://128.0.0.1/", false},
        {"ftp://localhost/", false},
        {"https://", false},
        {"localhost", false},
        {"https://exa mple.com", false},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::httpUrlAllowed(c.url), c.allowed) << c.url;
}

TEST_F(SystemTest, PlainHttpToARemoteHostIsRefusedAtTheNextTick) {
    bool answered = false;
    eng::HttpResponse got;
    eng::httpRequest({"GET", "http://example.com/lookup", ""}, [&](const eng::HttpResponse& r) {
        answered = true;
        got = r;
    });
    EXPECT_FALSE(answered);  // never inside the call
    eng::stepFrame(16);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(got.isError);
    EXPECT_FALSE(got.error.empty());
}

TEST_F(SystemTest, SettingsReadDottedKeysWithFallbacks) {
    writeFile("settings.json", R"({"social":{"url":"https://s"},"store":{"iosAppId":123,"name":"x"}})");
    eng::loadSettings(resources / "settings.json");
    EXPECT_EQ(eng::setting("social.url"), "https://s");
    EXPECT_EQ(eng::setting("store.iosAppId"), "123");
    EXPECT_EQ(eng::settingInt("store.iosAppId", 0), 123);
    EXPECT_EQ(eng::settingInt("store.name", 7), 7);
    EXPECT_EQ(eng::setting("store.none", "fb"), "fb");
    EXPECT_EQ(eng::setting("social.url.deeper", "fb"), "fb");
}

TEST_F(SystemTest, BrokenSettingsLogWhatIsWrongAndFallBack) {
    struct Case {
        const char* file;
        const char* content;  // nullptr: no file
        const char* logged;
    } cases[] = {
        {"missing.json", nullptr, "cannot read"},
        {"broken.json", "{\"social\": {\"url\": ", "not valid JSON"},
        {"array.json", "[1, 2]", "does not hold a JSON object"},
        {"deep.json", nullptr, "nested too deeply"},
    };
    for (const Case& c : cases) {
        if (c.content) writeFile(c.file, c.content);
        if (std::string(c.file) == "deep.json") writeFile(c.file, std::string(100000, '[') + std::string(100000, ']'));
        eng::loadSettings(resources / c.file);
        EXPECT_EQ(eng::setting("social.url", "built-in"), "built-in") << c.file;
        auto lines = eng::takeLogLines();
        ASSERT_EQ(lines.size(), 1u) << c.file;
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.file), std::string::npos) << lines[0];
    }
}

TEST_F(SystemTest, ShippedSettingsFileIsValid) {
    eng::loadSettings(std::filesystem::path(ZZ_TEST_SOURCE_DIR) / ".." / "config" / "settings.json");
    EXPECT_TRUE(eng::takeLogLines().empty());
    EXPECT_EQ(eng::setting("social.url"), "https://www.facebook.com/zubzubsgame");
}

TEST(Platform, PresetsAndOverrides) {
    struct Case {
        const char* name;
        const char* platform;
        const char* model;
        const char* store;
        int pixelH;
    } cases[] = {
        {"desktop", "Linux", "Desktop", "desktop", 960},
        {"android", "Android", "Nexus 5", "google", 1920},
        {"kindle", "Android", "KFTHWI", "amazon", 1920},
        {"nook", "Android", "BNTV600", "nook", 1920},
        {"samsung", "Android", "SM-G900F", "samsung", 1920},
        {"iphone", "iPhone OS", "iPhone", "apple", 960},
        {"iphone-tall", "iPhone OS", "iPhone", "apple", 1136},
        {"ipad", "iPhone OS", "iPad", "apple", 2048},
        {"ios-simulator", "iPhone OS", "iPhone Simulator", "", 960},
        {"web", "Web", "Desktop", "web", 960},
    };
    for (const Case& c : cases) {
        auto p = eng::platformPreset(c.name);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->platform, c.platform) << c.name;
        EXPECT_EQ(p->model, c.model) << c.name;
        EXPECT_EQ(p->store, c.store) << c.name;
        EXPECT_EQ(p->pixelH, c.pixelH) << c.name;
    }
    EXPECT_EQ(eng::platformPreset("ios-simulator")->environment, "simulator");
    EXPECT_EQ(*eng::platformPreset("google")->inchesW, 2.4);
    EXPECT_FALSE(eng::platformPreset("iphone")->inchesW);
    EXPECT_FALSE(eng::platformPreset("toaster"));
    EXPECT_EQ(eng::platformPresetNames().size(), 11u);

    eng::PlatformInfo info = *eng::platformPreset("desktop");
    EXPECT_TRUE(eng::applyPlatformOverride(info, "inches-w", "5.5"));
    EXPECT_TRUE(eng::applyPlatformOverride(info, "pixel-h", "1136"));
    EXPECT_TRUE(eng::applyPlatformOverride(info, "store", "amazon"));
    EXPECT_FALSE(eng::applyPlatformOverride(info, "pixel-w", "wide"));
    EXPECT_FALSE(eng::applyPlatformOverride(info, "inches-h", "-1"));
    EXPECT_FALSE(eng::applyPlatformOverride(info, "colour", "red"));
    EXPECT_EQ(*info.inchesW, 5.5);
    EXPECT_EQ(info.pixelH, 1136);
    EXPECT_EQ(info.pixelW, 640);
    EXPECT_EQ(info.store, "amazon");
}

}  // namespace
