/*
 * Keeps the description of the device the game believes it runs on. A named preset supplies a
 * complete PlatformInfo, overrides change single fields of a caller's copy, and setPlatformInfo
 * stores the result for platformInfo to return. Neither presets nor overrides touch the stored
 * description by themselves.
 */
#include "engine/system/platform.h"

#include <charconv>
#include <cmath>

#include "engine/system/float_text.h"

namespace eng {
namespace {

// A store of its own: Android-like, but no phone service is pretended.
PlatformInfo desktop() {
    // Fields that a builder does not set keep the defaults of PlatformInfo, so changing those
    // defaults changes the presets too.
    PlatformInfo p;
    p.store = "desktop";
    return p;
}

// The browser: a store of its own like the desktop's, and the desktop's
// display set-up (the model), for a canvas of any shape.
PlatformInfo web() {
    PlatformInfo p;
    p.platform = "Web";
    p.store = "web";
    return p;
}

PlatformInfo android(std::string model, std::string store) {
    PlatformInfo p;
    p.platform = "Android";
    p.model = std::move(model);
    p.store = std::move(store);
    p.inchesW = 2.4;
    p.inchesH = 4.3;
    p.pixelW = 1080;
    p.pixelH = 1920;
    return p;
}

PlatformInfo ios(std::string model, int pixelW, int pixelH) {
    PlatformInfo p;
    p.platform = "iPhone OS";
    p.model = std::move(model);
    p.store = "apple";
    p.pixelW = pixelW;
    p.pixelH = pixelH;
    return p;
}

struct Preset {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; each
    // call builds a new description.
    PlatformInfo (*make)();
};

// Table order is the order in which platformPresetNames lists them. "android" and "google" are two
// names for the same description.
const Preset kPresets[] = {
    {"desktop", [] { return desktop(); }},
    {"web", [] { return web(); }},
    {"android", [] { return android("Nexus 5", "google"); }},
    {"google", [] { return android("Nexus 5", "google"); }},
    {"kindle", [] { return android("KFTHWI", "amazon"); }},
    {"nook", [] { return android("BNTV600", "nook"); }},
    {"samsung", [] { return android("SM-G900F", "samsung"); }},
    {"iphone", [] { return ios("iPhone", 640, 960); }},
    {"iphone-tall", [] { return ios("iPhone", 640, 1136); }},
    {"ipad", [] { return ios("iPad", 1536, 2048); }},
    {"ios-simulator",
     [] {
         // Starts from the iPhone description and then clears the store that ios() filled in.
         PlatformInfo p = ios("iPhone Simulator", 640, 960);
         p.environment = "simulator";
         p.store = "";
         return p;
     }},
};

template <class T>
bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = eng::fromChars(text.data(), end, out);
    // The number must use up the whole text, so "12px" and an empty value are both refused, as is
    // "+5", since a leading plus is not accepted.
    return ec == std::errc() && ptr == end;
}

// Process configuration, not engine state: --device and its overrides set it
// before start, and it outlives a reset of the engine.
PlatformInfo& current() {
    static PlatformInfo info;
    return info;
}

}  // namespace

std::optional<PlatformInfo> platformPreset(std::string_view name) {
    for (const Preset& p : kPresets)
        if (name == p.name) return p.make();
    return std::nullopt;
}

std::vector<std::string> platformPresetNames() {
    std::vector<std::string> names;
    for (const Preset& p : kPresets) names.emplace_back(p.name);
    return names;
}

// Returns false for an unknown key or a bad number and leaves info unchanged then; text values are
// taken as they are, even when empty.
bool applyPlatformOverride(PlatformInfo& info, std::string_view key, std::string_view value) {
    if (key == "env")
        info.environment = value;
    else if (key == "platform")
        info.platform = value;
    else if (key == "model")
        info.model = value;
    else if (key == "store")
        info.store = value;
    else if (key == "app-version")
        info.appVersion = value;
    else if (key == "inches-w" || key == "inches-h") {
        double v = 0;
        // "inf" and "nan" parse as numbers, and nan would pass the v <= 0 test, hence the separate
        // check for finiteness.
        if (!parseNumber(value, v) || !std::isfinite(v) || v <= 0) return false;
        (key == "inches-w" ? info.inchesW : info.inchesH) = v;
    } else if (key == "pixel-w" || key == "pixel-h") {
        // Parsing as int refuses "640.5", because reading stops at the point; accepted sizes run
        // from 1 to 100000.
        int v = 0;
        if (!parseNumber(value, v) || v <= 0 || v > 100000) return false;
        (key == "pixel-w" ? info.pixelW : info.pixelH) = v;
    } else {
        return false;
    }
    return true;
}

// The reference is to the single stored object, so one kept by a caller shows the new values after
// setPlatformInfo.
const PlatformInfo& platformInfo() { return current(); }
void setPlatformInfo(const PlatformInfo& info) { current() = info; }

}  // namespace eng
