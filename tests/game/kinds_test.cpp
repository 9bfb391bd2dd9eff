/*
 * Checks kinds and their names in both directions, so that a name read back gives the kind it came
 * from.
 */
#include <gtest/gtest.h>

#include <utility>

#include "game/kinds.h"

namespace {

using game::Kind;

TEST(KindNames, EachKindHasTheGamesNameAndNothingElseMatches) {
    const std::pair<Kind, const char*> names[] = {
        {Kind::Normal, "normal"}, {Kind::Green, "green"}, {Kind::Yellow, "yellow"}, {Kind::Blue, "blue"},
        {Kind::Purple, "purple"}, {Kind::Black, "black"}, {Kind::Bomb, "bomb"}};
    for (auto [kind, name] : names) {
        EXPECT_STREQ(game::kindName(kind), name);
        EXPECT_EQ(game::kindFromName(name), kind) << name;
    }
    // Matching is exact: another case, a trailing space or an extra letter makes it fail.
    for (const char* other : {"", "Normal", "green ", "bombs", "plaid"})
        EXPECT_FALSE(game::kindFromName(other)) << other;
}

}  // namespace
