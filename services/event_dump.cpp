/*
 * Keeps event fields in an ordered list with linear search, and lists a table as text by walking
 * it recursively. dumpEvent makes a new Lister for each listing, and the recursion shares its map
 * of paths, which is what ends the walk on a table that contains itself.
 */
#include "services/event_dump.h"

#include <cstdio>
#include <map>

namespace services {
namespace {

std::string valueText(const EventValue& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const double* d = std::get_if<double>(&v)) {
        char buf[32];
        // Whole numbers come out without a decimal point: 3.0 gives "3" and 0.5 gives "0.5".
        std::snprintf(buf, sizeof buf, "%.14g", *d);
        return buf;
    }
    // Throws if the value is a nested table, so list sorts those out first.
    return std::get<std::string>(v);
}

struct Lister {
    std::map<const EventTable*, std::string> paths;  // tables met so far

    std::string list(const EventTable& table, const std::string& indent, const std::string& path) {
        // The table is entered before its fields are visited, so a field that points back to it is
        // already known.
        paths.emplace(&table, path);
        std::string out;
        bool first = true;
        for (const auto& [key, value] : table.fields) {
            if (!first) out += "\n" + indent;
            first = false;
            const EventTablePtr* nested = std::get_if<EventTablePtr>(&value);
            if (!nested) {
                out += "." + key + " [" + valueText(value) + "]";
            } else if (!*nested) {
                out += "." + key + " [nil]";
            } else if (auto met = paths.find(nested->get()); met != paths.end()) {
                out += "." + key + " {" + met->second + "}";
            } else {
                // The indent grows by the dot plus the key: "data" adds five spaces, which puts
                // the second nested field right under the first.
                out += "." + key + list(**nested, indent + " " + std::string(key.size(), ' '), path + "." + key);
            }
        }
        return out;
    }
};

}  // namespace

EventTable& EventTable::set(std::string key, EventValue value) {
    // An existing key keeps its place and only its value changes.
    for (auto& field : fields) {
        if (field.first == key) {
            field.second = std::move(value);
            return *this;
        }
    }
    fields.emplace_back(std::move(key), std::move(value));
    return *this;
}

// The pointer leads into the fields and is no longer valid once adding a field moves them.
const EventValue* EventTable::find(const std::string& key) const {
    for (const auto& field : fields)
        if (field.first == key) return &field.second;
    return nullptr;
}

EventTablePtr newEventTable(std::vector<std::pair<std::string, EventValue>> fields) {
    auto t = std::make_shared<EventTable>();
    // Fields are taken as given: with a duplicate key, find returns the first one and the listing
    // shows both.
    t->fields = std::move(fields);
    return t;
}

std::string dumpEvent(const EventTable& event) { return Lister{}.list(event, "", "."); }

}  // namespace services
