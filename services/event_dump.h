#pragma once
// An answer event of the game services, as a table of named fields in their
// own order, and its debug listing.
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace services {

struct EventTable;
using EventTablePtr = std::shared_ptr<EventTable>;
// A nested table is shared, so one table may occur twice or contain itself.
using EventValue = std::variant<bool, double, std::string, EventTablePtr>;

struct EventTable {
    std::vector<std::pair<std::string, EventValue>> fields;

    EventTable& set(std::string key, EventValue value);
    // Nothing when the field is absent.
    const EventValue* find(const std::string& key) const;
};

EventTablePtr newEventTable(std::vector<std::pair<std::string, EventValue>> fields = {});

// One line per field: ".key [value]"; a nested table's fields follow its key
// at once (".data.a [1]") with its later lines indented under the first; a
// table met before in the listing shows its path instead (".self {.}").
std::string dumpEvent(const EventTable& event);

}  // namespace services
