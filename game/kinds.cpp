/*
 * Converts between kinds, modes and their text names through one table that both enums index by
 * value.
 */
#include "game/kinds.h"

#include <array>

namespace game {
namespace {

// Must keep the order of Kind, and of Mode for the first six, because both are cast straight to an
// index with no range check.
constexpr std::array<const char*, 7> kKindNames = {"normal", "green", "yellow", "blue", "purple", "black", "bomb"};

}  // namespace

const char* kindName(Kind kind) { return kKindNames[size_t(kind)]; }

std::optional<Kind> kindFromName(std::string_view name) {
    for (size_t i = 0; i < kKindNames.size(); ++i)
        if (name == kKindNames[i]) return Kind(i);
    return std::nullopt;
}

// A mode shares its name with the kind it comes from.
const char* modeName(Mode mode) { return kKindNames[size_t(mode)]; }

Mode modeOf(Kind kind) {
    switch (kind) {
        case Kind::Normal: return Mode::Normal;
        case Kind::Green: return Mode::Green;
        case Kind::Yellow: return Mode::Yellow;
        case Kind::Blue: return Mode::Blue;
        case Kind::Purple: return Mode::Purple;
        case Kind::Black: return Mode::Black;
        // A bomb has no mode of its own, so it gives Normal.
        case Kind::Bomb: break;
    }
    return Mode::Normal;
}

bool isToolMode(Mode mode) {
    return mode == Mode::Green || mode == Mode::Yellow || mode == Mode::Blue || mode == Mode::Purple;
}

}  // namespace game
