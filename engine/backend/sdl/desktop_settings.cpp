/*
 * Keeps the desktop window's state in a small JSON file. Loading reads the text and hands it to a
 * strict parser, and one bad field rejects the whole file, so the caller gets either complete
 * settings or the defaults. Saving formats the settings and swaps the file in atomically. An empty
 * path, which is what a missing config folder yields, turns both loading and saving into no-ops.
 */
#include "engine/backend/sdl/desktop_settings.h"

#include <nlohmann/json.hpp>

#include <system_error>

#include "engine/system/files.h"
#include "engine/system/json_depth.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"

namespace eng::sdl {
namespace {
constexpr size_t kMaxBytes = 4096;
// Beyond any real screen or desktop, so a wild value is refused, not obeyed.
constexpr int kMaxCoordinate = 1 << 16;
constexpr int kMinSide = 64, kMaxSide = 1 << 14;

// Writes out only on success. A number such as 800.0 is a float to the JSON library and is
// refused.
bool whole(const nlohmann::json& j, int lo, int hi, int& out) {
    if (!j.is_number_integer()) return false;
    // Compared in 64 bits before narrowing, so 4294967297 is refused rather than wrapping to 1.
    auto v = j.get<int64_t>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

std::string formatDesktopSettings(const DesktopSettings& s) {
    // The ordered variant writes keys in insertion order, so fullscreen comes first.
    nlohmann::ordered_json j;
    j["fullscreen"] = s.fullscreen;
    if (s.window)
        j["window"] = {
            {"x", s.window->x}, {"y", s.window->y}, {"width", s.window->width}, {"height", s.window->height}};
    return j.dump(2) + "\n";
}

std::optional<DesktopSettings> parseDesktopSettings(std::string_view text, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<DesktopSettings> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // Size and nesting are checked on the raw text, before the parser spends memory or stack on
    // it.
    if (text.size() > kMaxBytes) return fail("too large");
    if (jsonNestsDeeperThan(text, 8)) return fail("nested too deeply");
    // With exceptions turned off, bad syntax comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    // Absent fields keep their defaults, so an empty object is valid.
    DesktopSettings s;
    for (const auto& [key, value] : j.items()) {
        if (key == "fullscreen") {
            if (!value.is_boolean()) return fail("fullscreen is not true or false");
            s.fullscreen = value.get<bool>();
        } else if (key == "window") {
            DesktopSettings::Place p;
            // Exactly four members plus the four name checks leave no room for an extra key.
            if (!value.is_object() || value.size() != 4 || !value.contains("x") || !value.contains("y") ||
                !whole(value["x"], -kMaxCoordinate, kMaxCoordinate, p.x) ||
                !whole(value["y"], -kMaxCoordinate, kMaxCoordinate, p.y) || !value.contains("width") ||
                !value.contains("height") || !whole(value["width"], kMinSide, kMaxSide, p.width) ||
                !whole(value["height"], kMinSide, kMaxSide, p.height))
                return fail("window is not x, y, width and height in range");
            s.window = p;
        } else {
            return fail("unknown field");
        }
    }
    return s;
}

std::filesystem::path desktopSettingsFile() {
    std::filesystem::path config = userDirs().config;
    return config.empty() ? config : config / "zubzubs" / "desktop.json";
}

DesktopSettings loadDesktopSettings(const std::filesystem::path& file) {
    if (file.empty() || !fileExists(file)) return {};
    std::optional<std::string> text = readFile(file);
    // Stands when the file cannot be read; the parser replaces it with its own reason.
    std::string why = "unreadable";
    std::optional<DesktopSettings> s = text ? parseDesktopSettings(*text, &why) : std::nullopt;
    if (!s) {
        logWarning("[settings] ignoring " + file.string() + " (" + why + "); the window starts as new");
        return {};
    }
    return *s;
}

bool saveDesktopSettings(const std::filesystem::path& file, const DesktopSettings& s) {
    if (file.empty()) return false;
    // The error is not examined here: if the folder is missing, the write below fails and reports
    // it.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!writeFileAtomic(file, formatDesktopSettings(s))) {
        logWarning("[settings] cannot write " + file.string() + "; the window's place is not remembered");
        return false;
    }
    return true;
}

}  // namespace eng::sdl
