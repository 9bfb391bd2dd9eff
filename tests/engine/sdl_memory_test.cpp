#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/backend/sdl/sdl_memory.h"

namespace {

// SDL's allocations through ours: big and small blocks, grown and shrunk
// across the megabyte line, keep their bytes; zeroed ones are zero; blocks
// SDL had before the switch are still freed by the C library.
TEST(SdlMemory, BlocksKeepTheirBytesAcrossEverySizeChange) {
    void* before = SDL_malloc(100);
    eng::sdl::useBigBlockMemory();
    SDL_free(before);
    auto fill = [](void* p, size_t n, uint8_t seed) {
        for (size_t i = 0; i < n; ++i) static_cast<uint8_t*>(p)[i] = uint8_t(seed + i * 7);
    };
    auto holds = [](const void* p, size_t n, uint8_t seed) {
        for (size_t i = 0; i < n; ++i)
            if (static_cast<const uint8_t*>(p)[i] != uint8_t(seed + i * 7)) return false;
        return true;
    };
    const size_t mb = size_t(1) << 20;
    const std::vector<std::pair<size_t, size_t>> steps = {
        {100, 3 * mb}, {3 * mb, 200}, {2 * mb - 4096, 5 * mb + 3}, {5 * mb, 4 * mb}, {64, 128}};
    for (auto [from, to] : steps) {
        SCOPED_TRACE(testing::Message() << from << " -> " << to);
        void* p = SDL_malloc(from);
        ASSERT_NE(p, nullptr);
        fill(p, from, 3);
        p = SDL_realloc(p, to);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(holds(p, std::min(from, to), 3));
        fill(p, to, 9);  // every byte of the new size is writable
        SDL_free(p);
    }
    for (size_t n : {size_t(10), 3 * mb}) {
        auto* z = static_cast<uint8_t*>(SDL_calloc(n, 1));
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(std::count(z, z + n, 0), static_cast<std::ptrdiff_t>(n));
        SDL_free(z);
    }
    EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 4), nullptr);
    SDL_free(nullptr);
}

}  // namespace
