#include "search/trans_table.h"

#include <cstdlib>
#include <cstring>

#include "board/prefetch.h"
#include "eval/table_memory.h"

static size_t tt_bytes(uint32_t size) { return (size_t(size) + 3) * sizeof(TransEntry); }

// Kept to 32 bits as the size field is.
uint32_t tt_size_floor(uint64_t n) {
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    n |= n >> 32;
    return static_cast<uint32_t>((n >> 1) + 1);
}

TransTable* tt_create(uint32_t size) {
    if (size == 0) return nullptr;
    auto* table = static_cast<TransTable*>(std::calloc(1, sizeof(TransTable)));
    if (!table) return nullptr;
    // A failed allocation leaves no table: every operation then does nothing. Fresh zeroed
    // pages on huge pages where offered: every node probes at random.
    table->entries = static_cast<TransEntry*>(table_memory_alloc(tt_bytes(size)));
    if (!table->entries) {
        std::free(table);
        return nullptr;
    }
    table->size = size;
    return table;
}

void tt_destroy(TransTable* table) {
    if (!table) return;
    table_memory_free(table->entries, tt_bytes(table->size));
    std::free(table);
}

static inline uint32_t tt_home(const TransTable* table, uint64_t key) {
    return uint32_t(key) & (table->size - 1);
}

// A bucket of three entries may straddle two cache lines.
void tt_prefetch(const TransTable* table, uint64_t key) {
    if (!table) return;
    const TransEntry* bucket = table->entries + tt_home(table, key);
    prefetch(bucket);
    prefetch(reinterpret_cast<const char*>(bucket + 3) - 1);
}

static inline bool tt_holds(const TransEntry* entry, uint64_t key) {
    return entry->key_low == uint32_t(key) && entry->key_high == uint32_t(key >> 32);
}

TransEntry* tt_probe(TransTable* table, uint64_t key) {
    if (!table) return nullptr;
    TransEntry* bucket = table->entries + tt_home(table, key);
    for (int j = 0; j < 3; ++j) {
        if (tt_holds(&bucket[j], key)) {
            bucket[j].generation = table->generation;
            return &bucket[j];
        }
    }
    return nullptr;
}

// Generation 0 marks a never-used entry; any other generation than the current one is
// left over from an earlier search, which also holds once the counter has wrapped.
static inline bool tt_stale(const TransTable* table, const TransEntry* entry) {
    return entry->generation == 0 || entry->generation != table->generation;
}

static TransEntry* tt_victim(TransTable* table, TransEntry* bucket, uint64_t key) {
    for (int j = 0; j < 3; ++j)
        if (tt_holds(&bucket[j], key)) return &bucket[j];
    TransEntry* candidate = &bucket[0];
    if (bucket[1].depth < bucket[0].depth || tt_stale(table, &bucket[1])) candidate = &bucket[1];
    if (bucket[2].depth < candidate->depth || tt_stale(table, &bucket[2])) return &bucket[2];
    return candidate;
}

void tt_store(TransTable* table, uint64_t key, int depth, int32_t score, int bound, Move move) {
    if (!table) return;
    TransEntry* target = tt_victim(table, table->entries + tt_home(table, key), key);
    target->generation = table->generation;
    target->score      = score;
    target->bound      = uint8_t(bound);
    target->key_low    = uint32_t(key);
    target->key_high   = uint32_t(key >> 32);
    target->move       = move;
    target->depth      = int16_t(depth);
    ++table->store_count;
}

void tt_new_search(TransTable* table) {
    if (!table) return;
    table->store_count = 0;
    table->generation  = uint8_t(table->generation + 1);
}

int tt_hashfull(const TransTable* table) {
    if (!table || table->size == 0) return 0;
    uint64_t permille = uint64_t(table->store_count) * 1000u / table->size;
    return permille > 1000 ? 1000 : int(permille);
}

void tt_clear(TransTable* table) {
    if (!table) return;
    // The spare entries past the addressable ones are left as they are.
    std::memset(table->entries, 0, size_t(table->size) * sizeof(TransEntry));
}
