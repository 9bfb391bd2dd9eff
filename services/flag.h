#pragma once
#include <concepts>
#include <optional>
#include <string>
#include <type_traits>

namespace services {

// An argument the game may hand over as anything. Only a boolean counts: a
// text, a number or nothing leaves it unset, so `activate("yes")` is a query.
struct Flag {
    Flag() = default;
    Flag(bool b) : value(b) {}
    Flag(std::nullopt_t) {}
    Flag(const char*) {}
    Flag(const std::string&) {}
    template <class N>
    requires(std::is_arithmetic_v<N> && !std::same_as<N, bool>) Flag(N) {}

    std::optional<bool> value;
    bool isTrue() const { return value == true; }
};

}  // namespace services
