#pragma once
#include <string>
#include <vector>

// What a stand-in for a phone service was asked, in order, so tests and the
// automation can see it. Each stand-in keeps its own.
namespace services {

struct CallRecord {
    std::vector<std::string> calls;
    void add(std::string call) { calls.push_back(std::move(call)); }
    void clear() { calls.clear(); }
    bool operator==(const CallRecord&) const = default;
};

}  // namespace services
