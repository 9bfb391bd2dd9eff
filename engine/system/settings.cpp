/*
 * Holds one JSON object of settings and answers typed lookups in it by dotted path. loadSettings
 * replaces the object as a whole or leaves it empty, and find walks it for both setting and
 * settingInt, which turn a missing or unsuitable value into the caller's fallback.
 */
#include "engine/system/settings.h"

#include <charconv>
#include <climits>
#include <fstream>
#include <sstream>

#include "engine/system/json_depth.h"
#include "engine/system/log.h"

namespace eng {
namespace {

constexpr int kMaxDepth = 64;

// Process configuration, not engine state: the program loads the file once
// before start, and a reset of the engine does not read it again.
nlohmann::json& store() {
    // An object from the start, so lookups made before any load simply give their fallbacks.
    static nlohmann::json j = nlohmann::json::object();
    return j;
}

// Takes one part of the key per turn: "store.iosAppId" steps into "store", then "iosAppId". A part
// below something that is not an object finds nothing, and an empty key gives the root. The
// pointer is good only until the next load.
const nlohmann::json* find(std::string_view dottedKey) {
    const nlohmann::json* node = &store();
    while (!dottedKey.empty()) {
        size_t dot = dottedKey.find('.');
        std::string part(dottedKey.substr(0, dot));
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        dottedKey = dot == std::string_view::npos ? std::string_view() : dottedKey.substr(dot + 1);
    }
    return node;
}

}  // namespace

void loadSettings(const std::filesystem::path& file) {
    // Emptied first, so that each early return below leaves no values from a previous load.
    store() = nlohmann::json::object();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log("[settings] cannot read " + file.string() + "; using built-in values");
        return;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // Checked on the raw text, before the parser builds anything from it.
    if (jsonNestsDeeperThan(text, kMaxDepth)) {
        log("[settings] " + file.string() + " is nested too deeply; using built-in values");
        return;
    }
    // With exceptions off, bad JSON comes back as a discarded value.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        log("[settings] " + file.string() + " is not valid JSON; using built-in values");
        return;
    }
    if (!parsed.is_object()) {
        log("[settings] " + file.string() + " does not hold a JSON object; using built-in values");
        return;
    }
    store() = std::move(parsed);
}

std::string setting(std::string_view dottedKey, std::string_view fallback) {
    const nlohmann::json* v = find(dottedKey);
    if (!v) return std::string(fallback);
    if (v->is_string()) return v->get<std::string>();
    // Numbers and booleans come back as their JSON text: 5 as "5", true as "true". Null, arrays
    // and objects give the fallback.
    if (v->is_number() || v->is_boolean()) return v->dump();
    return std::string(fallback);
}

long long settingInt(std::string_view dottedKey, long long fallback) {
    const nlohmann::json* v = find(dottedKey);
    if (!v) return fallback;
    if (v->is_number_integer()) return v->get<long long>();
    if (v->is_number_unsigned()) {
        auto u = v->get<unsigned long long>();
        return u > static_cast<unsigned long long>(LLONG_MAX) ? fallback : static_cast<long long>(u);
    }
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        long long out = 0;
        // The whole string must be a number: "42" gives 42, while "42px" stops early and gives the
        // fallback, as does a value out of range.
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (ec == std::errc() && ptr == s.data() + s.size()) return out;
    }
    return fallback;
}

const nlohmann::json& settingsJson() { return store(); }

}  // namespace eng
