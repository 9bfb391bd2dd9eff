#pragma once
// What the services' tests share: settings of their own for one test, and a
// started game on a chosen device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/automation_hooks.h"
#include "engine/backend/headless/harness.h"
#include "engine/backend/headless/temp_dir.h"
#include "engine/system/files.h"
#include "engine/system/settings.h"

namespace services_test {

// Loads these settings for as long as it lives, then none at all (as the
// test binaries run otherwise).
class ScopedSettings {
public:
    explicit ScopedSettings(const nlohmann::json& settings) {
        dir_ = eng::headless::makeTempDir("zubzubs-settings");
        write(settings);
    }
    ~ScopedSettings() {
        write(nlohmann::json::object());
        eng::headless::removeTempDir(dir_);
    }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

private:
    void write(const nlohmann::json& settings) {
        const auto file = dir_ / "settings.json";
        eng::writeFileAtomic(file, settings.dump());
        eng::loadSettings(file);
    }
    std::filesystem::path dir_;
};

// The settings the services read, with test values.
inline nlohmann::json serviceSettings(const std::string& lookupUrl = "https://lookup.test") {
    return {
        {"store", {{"appleId", 284417350}}},
        {"versionCheck", {{"lookupUrl", lookupUrl}, {"storePage", "https://store.test/fallback"}}},
        {"ads",
         {{"cacheNet",
           {{"ios", {{"appId", std::string(24, 'a')}, {"appSignature", std::string(40, 'b')}}},
            {"android", {{"appId", std::string(24, 'c')}, {"appSignature", std::string(40, 'd')}}}}},
          {"wallNet", {{"apiKey", std::string(32, 'e')}}}}},
        {"gameCenter", {{"prefsId", "gctest"}, {"googleLeaderboard", "CgkTEST"}}},
    };
}

inline bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines of `all` that are also in `wanted`, in the order they came.
inline std::vector<std::string> onlyThese(const std::vector<std::string>& all, const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const auto& l : all)
        if (contains(wanted, l)) out.push_back(l);
    return out;
}

class ServicesTest : public testing::Test {
protected:
    ServicesTest() : settings_(serviceSettings()) {}
    ScopedSettings settings_;
    eng::headless::Harness h{app::automationHooks()};

    void launch(const std::string& device) {
        h.must("device " + device);
        h.start();
    }
    nlohmann::json services() { return h.must("dump services"); }
    nlohmann::json alerts() { return h.must("dump alerts")["alerts"]; }
};

}  // namespace services_test
