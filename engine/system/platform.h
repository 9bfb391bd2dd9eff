#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// What the platform reports about itself. The desktop has presets that
// stand in for the phones the game knows (--device NAME).
struct PlatformInfo {
    std::string environment = "device";  // "simulator" on a simulator
    std::string platform = "Linux";      // "Android", "iPhone OS", ...
    std::string model = "Desktop";
    std::string store;  // target store; empty when absent
    std::string appVersion = "1.0.0";
    std::optional<double> inchesW, inchesH;  // Android display size in inches
    int pixelW = 640, pixelH = 960;          // the physical screen in device pixels
};

// Presets: desktop, web, android, google, kindle, nook, samsung, iphone,
// iphone-tall, ipad, ios-simulator. nullopt for an unknown name.
std::optional<PlatformInfo> platformPreset(std::string_view name);
std::vector<std::string> platformPresetNames();
// Applies one override ("env", "platform", "model", "store", "inches-w",
// "inches-h", "app-version", "pixel-w", "pixel-h"); false when the key or value is bad.
bool applyPlatformOverride(PlatformInfo& info, std::string_view key, std::string_view value);

const PlatformInfo& platformInfo();
void setPlatformInfo(const PlatformInfo& info);

}  // namespace eng
