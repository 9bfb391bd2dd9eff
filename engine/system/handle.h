#pragma once
#include <cstdint>
#include <functional>

namespace eng {

// A weak reference into a slot table: an index plus the slot's generation.
// A stale handle never resolves to a newer occupant of the same slot.
struct Handle {
    uint32_t index = 0;
    uint32_t gen = 0;  // 0 means "no object"
    bool valid() const { return gen != 0; }
    explicit operator bool() const { return valid(); }
    friend bool operator==(const Handle&, const Handle&) = default;
};

// Ids of listeners, timers, tweens, alerts: plain increasing numbers, 0 is none.
using ListenerId = uint64_t;
using TimerId = uint64_t;
using TweenId = uint64_t;
using AlertId = uint64_t;
using SoundId = uint32_t;

}  // namespace eng

template <>
struct std::hash<eng::Handle> {
    size_t operator()(const eng::Handle& h) const noexcept { return (uint64_t(h.index) << 32) ^ h.gen; }
};
