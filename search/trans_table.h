// The transposition table: a power-of-two array of 24-byte entries in buckets of three,
// shared by every search worker without locks.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/move.h"

// An entry as a probe hands it out: a copy, never a pointer into the shared table.
struct TransEntry {
    uint32_t key_low;
    uint32_t key_high;
    Move move;
    int32_t score;
    int16_t depth; // whole plies
    uint8_t bound; // 1 exact, 2 upper, 4 lower
    uint8_t generation;
};
static_assert(sizeof(TransEntry) == 24);

enum : uint8_t { BOUND_EXACT = 1, BOUND_UPPER = 2, BOUND_LOWER = 4 };

// An entry as the table holds it: three words, each read and written whole. The first is
// the key XOR the other two (less the generation, which a probe refreshes), so that an
// entry torn by two workers storing at once matches no key.
struct TableSlot {
    uint64_t check;
    uint64_t move;
    uint64_t data; // score | depth << 32 | bound << 48 | generation << 56
};
static_assert(sizeof(TableSlot) == sizeof(TransEntry));

struct TransTable {
    TableSlot* entries; // size + 3 entries: the spares keep the last bucket inside
    uint32_t size;
    std::atomic<uint8_t> generation;
    // Stores since the search began, counted up to `size` only (where hashfull is full
    // anyway), so that workers stop writing this shared word once the table is full. On a
    // cache line of its own: the fields above are read at every probe of every worker.
    char line_before[64];
    std::atomic<int64_t> store_count;
    char line_after[64];
};

// The size of a table for at most `entries`: the largest power of two not above it (1 for 0).
uint32_t tt_size_floor(uint64_t entries);
TransTable* tt_create(uint32_t size);
void tt_destroy(TransTable* table);
void tt_prefetch(const TransTable* table, uint64_t key);
// Copies the entry holding `key` into `out`; false when there is none.
bool tt_probe(TransTable* table, uint64_t key, TransEntry* out);
// The same without refreshing the entry's generation: a look that changes nothing, for the
// reports.
bool tt_peek(const TransTable* table, uint64_t key, TransEntry* out);
void tt_store(TransTable* table, uint64_t key, int depth, int32_t score, int bound, Move move);
void tt_new_search(TransTable* table);
int tt_hashfull(const TransTable* table); // permille of stores this search, capped at 1000
// Zeroes the addressable entries (not the spares); the root's mate-repetition guard needs it.
void tt_clear(TransTable* table);

// The entry at `index` as it stands, and an entry written there whole (for tests).
TransEntry tt_read_slot(const TransTable* table, uint32_t index);
void tt_write_slot(TransTable* table, uint32_t index, const TransEntry& entry);
