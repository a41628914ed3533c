// Direct-mapped evaluation caches: the pawn cache and the four piece-table caches.
#pragma once

#include <cstdint>

#include "eval/pawn_structure.h"

struct PieceTableEntry {
    uint64_t key;
    int8_t white_table[64];
    int8_t black_table[64];
};
static_assert(sizeof(PieceTableEntry) == 136);

struct PawnCache {
    PawnRecord* entries;
    int32_t count;
};

struct TableCache {
    int32_t count;
    PieceTableEntry* entries;
};

enum { ROOK_TABLES, KNIGHT_TABLES, BISHOP_TABLES, KING_TABLES };

PawnCache* pawn_cache_create(int32_t count);
void pawn_cache_destroy(PawnCache* cache);
void pawn_cache_prefetch(const PawnCache* cache, uint64_t key);
TableCache* table_cache_create(int32_t count);
void table_cache_destroy(TableCache* cache);
PieceTableEntry* table_cache_probe(TableCache* cache, uint64_t key);
void table_cache_prefetch(const TableCache* cache, uint64_t key);
void table_cache_store(TableCache* cache, uint64_t key, const PieceTableEntry* entry);
