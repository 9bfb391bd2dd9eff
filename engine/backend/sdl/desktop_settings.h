#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng::sdl {

// What the desktop game remembers between launches: fullscreen, and the
// window's place and size when it was last a plain window.
struct DesktopSettings {
    bool fullscreen = false;
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Place&) const = default;
    };
    std::optional<Place> window;
    bool operator==(const DesktopSettings&) const = default;
};

// The JSON text of the file, and back. Parsing refuses anything but an
// object of known fields with sane values; `why` gets the reason.
std::string formatDesktopSettings(const DesktopSettings& settings);
std::optional<DesktopSettings> parseDesktopSettings(std::string_view text, std::string* why);

// <config>/zubzubs/desktop.json by the XDG rules; empty with no config folder.
std::filesystem::path desktopSettingsFile();
// A missing file gives the defaults quietly; a damaged one the defaults and
// one log line (it is replaced at the next save).
DesktopSettings loadDesktopSettings(const std::filesystem::path& file);
// Replaces the file atomically, making its folder if need be. False (with a
// log line) when it cannot.
bool saveDesktopSettings(const std::filesystem::path& file, const DesktopSettings& settings);

}  // namespace eng::sdl
