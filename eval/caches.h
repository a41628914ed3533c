// Direct-mapped evaluation caches: the pawn cache, which also holds the knight and bishop
// tables (they follow from the pawns alone, so the record's key covers them), and the rook
// table cache (its tables depend on the kings' ranks too).
#pragma once

#include <cstddef>
#include <cstdint>

#include "eval/pawn_structure.h"
#include "platform/prefetch.h"

struct PieceTableEntry {
    uint64_t key;
    int8_t white_table[64];
    int8_t black_table[64];
};
static_assert(sizeof(PieceTableEntry) == 136);

// One piece kind's tables by colour, one cache line each.
struct alignas(64) PieceTables {
    int8_t white_table[64];
    int8_t black_table[64];
};
static_assert(sizeof(PieceTables) == 128);

// The tables of one pawn structure, kept beside its record.
struct PawnTables {
    PieceTables knights;
    PieceTables bishops;
};
// Bits of PawnRecord::tables_built.
enum PawnTablesKind : uint8_t { KNIGHT_TABLES = 1, BISHOP_TABLES = 2 };

// tables[i] belongs to entries[i]; the record says which of them are built.
struct PawnCache {
    PawnRecord* entries;
    PawnTables* tables;
    int32_t count;
};

struct TableCache {
    int32_t count;
    PieceTableEntry* entries;
};

// Records that stand in for the slot when a cache is missing, one per thread: every search
// worker evaluates on its own thread.
extern thread_local PieceTableEntry table_build_scratch;
extern thread_local PawnRecord pawn_build_scratch;
extern thread_local PawnTables pawn_tables_scratch;

// Direct mapping on the low 32 bits of the key.
inline PawnRecord* pawn_cache_slot(const PawnCache* cache, uint64_t key) {
    return cache->entries + (static_cast<uint32_t>(key) & static_cast<uint32_t>(cache->count - 1));
}
inline PieceTableEntry* table_cache_slot(const TableCache* cache, uint64_t key) {
    return cache->entries + (static_cast<uint32_t>(key) & static_cast<uint32_t>(cache->count - 1));
}

// Zero-filled, and no slot hits any key until stored (not even key 0); count is a power of
// two, at least 2. Destroying a null cache does nothing.
PawnCache* pawn_cache_create(int32_t count);
void pawn_cache_destroy(PawnCache* cache);
// Back to the state of a new cache; a null cache is left alone.
void pawn_cache_clear(PawnCache* cache);
// The record's lines and its tables' four. Choosing only the tables of the colours with
// knights or bishops costs more instructions than the lines it spares are worth.
void pawn_cache_prefetch(const PawnCache* cache, uint64_t key);
TableCache* table_cache_create(int32_t count);
void table_cache_destroy(TableCache* cache);
// Null when the cache is missing or the slot holds another key (all 64 bits compared).
PieceTableEntry* table_cache_probe(TableCache* cache, uint64_t key);
void table_cache_clear(TableCache* cache);

// Where one key's tables are, or are built on a miss. An evaluation locates its slots once,
// prefetches them while the cheap terms run and hands them to the terms.
struct TableCacheSlot {
    uint64_t key;
    PieceTableEntry* entry; // null without a cache
};
inline TableCacheSlot table_cache_locate(const TableCache* cache, uint64_t key) {
    return {key, cache ? table_cache_slot(cache, key) : nullptr};
}
// The slot's entry when it holds the slot's key, else null.
inline PieceTableEntry* table_slot_hit(TableCacheSlot slot) {
    return slot.entry && slot.entry->key == slot.key ? slot.entry : nullptr;
}

// An entry spans three cache lines; the evaluation fetches all of it while the cheap terms
// run.
inline void table_slot_prefetch(TableCacheSlot slot) {
    if (!slot.entry) return;
    const char* bytes = reinterpret_cast<const char*>(slot.entry);
    prefetch(bytes);
    prefetch(bytes + 64);
    prefetch(bytes + sizeof(PieceTableEntry) - 1);
}

// The slot's tables. A miss builds them straight into the slot, which is what building a
// copy and storing it would leave there; without a cache, into the scratch record.
template <typename Build>
[[gnu::always_inline]] inline const PieceTableEntry* table_slot_tables(TableCacheSlot slot,
                                                                       Build build) {
    if (PieceTableEntry* hit = table_slot_hit(slot)) return hit;
    PieceTableEntry* entry = slot.entry ? slot.entry : &table_build_scratch;
    build(entry);
    entry->key = slot.key;
    return entry;
}

inline PieceTables* pawn_tables_of(PawnTables* tables, PawnTablesKind kind) {
    return kind == KNIGHT_TABLES ? &tables->knights : &tables->bishops;
}

// A kind of tables beside a record of the cache when they are built, else null.
inline const PieceTables* pawn_tables_hit(const PawnCache* cache, const PawnRecord* record,
                                          PawnTablesKind kind) {
    if (!cache || !(record->tables_built & kind)) return nullptr;
    return pawn_tables_of(cache->tables + (record - cache->entries), kind);
}

// A kind of tables of a record the pawn cache returned (or of the scratch record without a
// cache), built on first use after the record was.
template <typename Build>
[[gnu::always_inline]] inline const PieceTables*
pawn_tables(PawnCache* cache, const PawnRecord* record, PawnTablesKind kind, Build build) {
    if (!cache) {
        PieceTables* scratch = pawn_tables_of(&pawn_tables_scratch, kind);
        build(scratch);
        return scratch;
    }
    const ptrdiff_t index = record - cache->entries;
    PawnRecord* slot      = cache->entries + index;
    PieceTables* tables   = pawn_tables_of(cache->tables + index, kind);
    if (!(slot->tables_built & kind)) {
        build(tables);
        slot->tables_built |= kind;
    }
    return tables;
}
