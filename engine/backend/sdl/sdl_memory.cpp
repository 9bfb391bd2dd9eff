#include "engine/backend/sdl/sdl_memory.h"

#include <SDL.h>

#ifdef __linux__
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#endif

namespace eng::sdl {

#ifdef __linux__
namespace {
// Blocks this large are pictures (a texture's pixels, a decoded track): they
// get memory of their own, on huge pages where the system allows, so filling
// one faults in a page or two instead of hundreds of 4 KiB ones.
constexpr size_t kBig = size_t(1) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

struct Big {
    void* map;
    size_t mapped, size;
};
// Never destroyed: SDL may free a block while the program's statics go.
std::mutex& bigLock() {
    static auto* m = new std::mutex;
    return *m;
}
std::unordered_map<void*, Big>& bigBlocks() {
    static auto* blocks = new std::unordered_map<void*, Big>;
    return *blocks;
}

void* bigAlloc(size_t n) {
    const size_t page = size_t(4096), length = (n + page - 1) / page * page;
    // Whole huge pages only, but a block just short of one gets it whole: a
    // picture of 1.9 MB then costs one fault, and little memory more.
    size_t huge = n / kHugePage * kHugePage;
    const size_t rounded = (n + kHugePage - 1) / kHugePage * kHugePage;
    if (rounded - n <= n / 16) huge = rounded;
    const size_t mapped = std::max(length, huge) + kHugePage;  // room to start on a huge page
    void* m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return std::malloc(n);
    auto aligned = (reinterpret_cast<uintptr_t>(m) + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
    void* p = reinterpret_cast<void*>(aligned);
    if (huge) madvise(p, huge, MADV_HUGEPAGE);  // a hint: without huge pages it is only slower
    std::lock_guard<std::mutex> lock(bigLock());
    bigBlocks()[p] = {m, mapped, n};
    return p;
}

// The block's size when it is one of ours, else 0.
size_t bigSize(void* p) {
    if (!p) return 0;
    std::lock_guard<std::mutex> lock(bigLock());
    auto it = bigBlocks().find(p);
    return it == bigBlocks().end() ? 0 : it->second.size;
}

void release(void* p) {
    if (!p) return;
    Big b{};
    {
        std::lock_guard<std::mutex> lock(bigLock());
        auto it = bigBlocks().find(p);
        if (it == bigBlocks().end()) {
            std::free(p);
            return;
        }
        b = it->second;
        bigBlocks().erase(it);
    }
    munmap(b.map, b.mapped);
}

void* allocate(size_t n) { return n >= kBig ? bigAlloc(n) : std::malloc(n); }

// Fresh mappings are zeroed already.
void* allocateZeroed(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    const size_t n = count * size;
    return n >= kBig ? bigAlloc(n) : std::calloc(count, size);
}

void* reallocate(void* p, size_t n) {
    const size_t had = bigSize(p);
    if (!had && n < kBig) return std::realloc(p, n);
    if (!p) return allocate(n);
    void* q = allocate(n);
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(n, had ? had : malloc_usable_size(p)));
    release(p);
    return q;
}
}  // namespace

void useBigBlockMemory() {
    static bool done = false;
    if (done) return;
    done = SDL_SetMemoryFunctions(allocate, allocateZeroed, reallocate, release) == 0;
}
#else
void useBigBlockMemory() {}
#endif

}  // namespace eng::sdl
