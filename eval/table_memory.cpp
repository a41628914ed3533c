/*
 * Maps zeroed anonymous memory for tables in whole pages, starting on a 2 MiB boundary from that
 * size up, and unmaps it by the same rounding.
 */
#include "eval/table_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t PAGE      = 4096;
constexpr size_t HUGE_PAGE = size_t(2) << 20;

// 4097 gives 8192; 0 stays 0, which mmap rejects, so an empty request ends in null.
size_t page_rounded(size_t bytes) { return (bytes + PAGE - 1) & ~(PAGE - 1); }

// Over-allocates a large table so that it can start on a huge-page boundary, then gives
// the unaligned head and the unused tail back.
char* map_aligned(size_t used) {
    const size_t span = used < HUGE_PAGE ? used : used + HUGE_PAGE;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    if (span == used) return static_cast<char*>(mapped);
    const uintptr_t base  = reinterpret_cast<uintptr_t>(mapped);
    // The head is whole pages and under 2 MiB, so `used` bytes still fit after it.
    const uintptr_t start = (base + HUGE_PAGE - 1) & ~uintptr_t(HUGE_PAGE - 1);
    const size_t head     = start - base;
    if (head) munmap(mapped, head);
    if (span - head > used) munmap(reinterpret_cast<void*>(start + used), span - head - used);
    return reinterpret_cast<char*>(start);
}

} // namespace

void* table_memory_alloc(size_t bytes) {
    const size_t used = page_rounded(bytes);
    char* memory      = map_aligned(used);
    if (!memory) return nullptr;
#ifdef MADV_HUGEPAGE
    if (used >= HUGE_PAGE) madvise(memory, used, MADV_HUGEPAGE);
#endif
    // Faults every page in now, after the madvise so huge pages can serve it; volatile keeps the
    // stores.
    for (size_t offset = 0; offset < used; offset += PAGE)
        static_cast<volatile char*>(memory)[offset] = 0;
    return memory;
}

// Needs the byte count given at allocation, since no size is stored.
void table_memory_free(void* memory, size_t bytes) {
    if (memory) munmap(memory, page_rounded(bytes));
}
