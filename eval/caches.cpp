#include "eval/caches.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/prefetch.h"
#include "platform/table_memory.h"

thread_local PieceTableEntry table_build_scratch;
thread_local PawnRecord pawn_build_scratch;
thread_local PawnTables pawn_tables_scratch;

// A board without pawns has pawn key 0, which would hit the zeroed first slot and return
// an all-zero record or table instead of building it. Key 1 never maps to slot 0 (the
// count is at least 2), so the slot reads as empty.
static constexpr uint64_t EMPTY_FIRST_SLOT_KEY = 1;

namespace {

// Both caches alike: without memory for the entries there is no cache; every user handles
// a null cache.
template <typename Cache> Cache* cache_create(int32_t count) {
    using Entry   = std::remove_pointer_t<decltype(Cache::entries)>;
    auto* entries = static_cast<Entry*>(table_memory_alloc(size_t(count) * sizeof(Entry)));
    if (!entries) return nullptr;
    auto* cache           = static_cast<Cache*>(std::calloc(1, sizeof(Cache)));
    cache->entries        = entries;
    cache->count          = count;
    cache->entries[0].key = EMPTY_FIRST_SLOT_KEY;
    return cache;
}

template <typename Cache> void cache_destroy(Cache* cache) {
    if (!cache) return;
    table_memory_free(cache->entries, size_t(cache->count) * sizeof(*cache->entries));
    std::free(cache);
}

} // namespace

PawnCache* pawn_cache_create(int32_t count) {
    PawnCache* cache = cache_create<PawnCache>(count);
    if (!cache) return nullptr;
    cache->tables =
        static_cast<PawnTables*>(table_memory_alloc(size_t(count) * sizeof(PawnTables)));
    if (!cache->tables) {
        cache_destroy(cache);
        return nullptr;
    }
    return cache;
}

void pawn_cache_destroy(PawnCache* cache) {
    if (!cache) return;
    table_memory_free(cache->tables, size_t(cache->count) * sizeof(PawnTables));
    cache_destroy(cache);
}

void pawn_cache_clear(PawnCache* cache) {
    if (!cache) return;
    std::memset(cache->entries, 0, size_t(cache->count) * sizeof(PawnRecord));
    cache->entries[0].key = EMPTY_FIRST_SLOT_KEY;
}

// A record may straddle two cache lines.
void pawn_cache_prefetch(const PawnCache* cache, uint64_t key) {
    if (!cache) return;
    const PawnRecord* record = pawn_cache_slot(cache, key);
    const char* slot         = reinterpret_cast<const char*>(record);
    prefetch(slot);
    prefetch(slot + sizeof(PawnRecord) - 1);
    const PawnTables* tables = cache->tables + (record - cache->entries);
    prefetch(tables->knights.white_table);
    prefetch(tables->knights.black_table);
    prefetch(tables->bishops.white_table);
    prefetch(tables->bishops.black_table);
}

TableCache* table_cache_create(int32_t count) { return cache_create<TableCache>(count); }
void table_cache_destroy(TableCache* cache) { cache_destroy(cache); }

PieceTableEntry* table_cache_probe(TableCache* cache, uint64_t key) {
    return table_slot_hit(table_cache_locate(cache, key));
}

void table_cache_clear(TableCache* cache) {
    if (!cache) return;
    std::memset(cache->entries, 0, size_t(cache->count) * sizeof(PieceTableEntry));
    cache->entries[0].key = EMPTY_FIRST_SLOT_KEY;
}
