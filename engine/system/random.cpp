#include "engine/system/random.h"

#include "engine/system/system_state.h"

namespace eng {
namespace {
std::mt19937_64& generator() { return systemState().random; }
}  // namespace

void seedRandom(uint64_t seed) { generator().seed(seed); }

int randomInt(int a, int b) {
    if (b <= a) return a;
    // Our own reduction instead of uniform_int_distribution, whose output
    // differs between standard libraries; a seed must give the same run everywhere.
    uint64_t span = uint64_t(int64_t(b) - int64_t(a)) + 1;
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t v;
    do v = generator()();
    while (v >= limit);
    return int(int64_t(a) + int64_t(v % span));
}

}  // namespace eng
