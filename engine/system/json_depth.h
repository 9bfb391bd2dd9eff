#pragma once
#include <string_view>

namespace eng {

// True when JSON text nests arrays/objects deeper than `limit`. Checked before
// parsing outside input: freeing a very deep value overflows the stack.
bool jsonNestsDeeperThan(std::string_view text, int limit);

}  // namespace eng
