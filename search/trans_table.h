// The transposition table: a power-of-two array of 24-byte entries in buckets of three.
#pragma once

#include <cstdint>

#include "board/move.h"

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

struct TransTable {
    TransEntry* entries; // size + 3 entries: the spares keep the last bucket inside
    uint32_t size;
    int64_t store_count; // stores since the search began; 64-bit for long analysis
    uint8_t generation;
};

// The size of a table for at most `entries`: the largest power of two not above it (1 for 0).
uint32_t tt_size_floor(uint64_t entries);
TransTable* tt_create(uint32_t size);
void tt_destroy(TransTable* table);
void tt_prefetch(const TransTable* table, uint64_t key);
TransEntry* tt_probe(TransTable* table, uint64_t key);
void tt_store(TransTable* table, uint64_t key, int depth, int32_t score, int bound, Move move);
void tt_new_search(TransTable* table);
int tt_hashfull(const TransTable* table); // permille of stores this search, capped at 1000
// Zeroes the addressable entries (not the spares); the root's mate-repetition guard needs it.
void tt_clear(TransTable* table);
