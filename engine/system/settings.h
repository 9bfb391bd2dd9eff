#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

// config/settings.json: every address, id and key the game needs. A missing
// or broken file logs what is wrong and the built-in defaults apply.
void loadSettings(const std::filesystem::path& file);
// The value at a dotted path ("store.iosAppId"), or the fallback.
std::string setting(std::string_view dottedKey, std::string_view fallback = "");
long long settingInt(std::string_view dottedKey, long long fallback);
const nlohmann::json& settingsJson();

}  // namespace eng
