/*
 * Checks the text that dumpEvent makes of an event table: one line per field, written as its path
 * and then its value in brackets. Nested tables extend the path, and a table met a second time is
 * printed as a reference, which keeps a table that contains itself from recursing without end.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/event_dump.h"

namespace {

using services::EventValue;
using services::newEventTable;

TEST(EventDump, ListsFieldsInOrderWithNestedTablesLinedUp) {
    struct Case {
        const char* what;
        services::EventTablePtr event;
        std::string expected;
    } cases[] = {
        {"the flat and the nested field",
         newEventTable({{"type", std::string("x")}, {"data", newEventTable({{"a", 1.0}})}}), ".type [x]\n.data.a [1]"},
        {"later fields of a nested table indent under its first",
         newEventTable({{"data", newEventTable({{"a", 1.0}, {"b", true}})}, {"z", 2.5}}),
         ".data.a [1]\n     .b [true]\n.z [2.5]"},
        {"two levels deep",
         newEventTable({{"k", newEventTable({{"in", newEventTable({{"x", false}, {"y", std::string("")}})}})}}),
         ".k.in.x [false]\n     .y []"},
        {"an empty table", newEventTable(), ""},
        {"an empty nested table", newEventTable({{"e", newEventTable()}, {"n", 1e15}}), ".e\n.n [1e+15]"},
    };
    for (const Case& c : cases) EXPECT_EQ(services::dumpEvent(*c.event), c.expected) << c.what;
}

// References name the path where the table was first met: the second use of shared prints
// {..first}, and a table inside itself prints {.} for the root.
TEST(EventDump, ATableMetBeforeShowsItsPath) {
    auto shared = newEventTable({{"v", 1.0}});
    auto event = newEventTable({{"first", shared}, {"again", shared}});
    EXPECT_EQ(services::dumpEvent(*event), ".first.v [1]\n.again {..first}");

    auto self = newEventTable({{"name", std::string("me")}});
    self->set("self", self);
    EXPECT_EQ(services::dumpEvent(*self), ".name [me]\n.self {.}");
    self->fields.clear();  // breaks the cycle so the table is freed
}

}  // namespace
