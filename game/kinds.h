#pragma once
#include <optional>
#include <string_view>

// The kinds of field node and the run's modes. In the code they are enums;
// the game's own words for them appear only where text crosses an edge (the
// automation, log lines, the store).
namespace game {

enum class Kind { Normal, Green, Yellow, Blue, Purple, Black, Bomb };

// What the last jump landed on: a node's kind (never a bomb).
enum class Mode { Normal, Green, Yellow, Blue, Purple, Black };
static_assert(int(Mode::Black) == int(Kind::Black), "a mode is named after its kind");

// "normal", "green", "yellow", "blue", "purple", "black", "bomb".
const char* kindName(Kind kind);
std::optional<Kind> kindFromName(std::string_view name);

const char* modeName(Mode mode);
// The mode a jump onto a node of that kind gives.
Mode modeOf(Kind kind);
// The four tools' colours.
bool isToolMode(Mode mode);

}  // namespace game
