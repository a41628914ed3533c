/*
 * Checks the two evaluation caches, piece tables by key and pawn records with their knight and
 * bishop tables, and the key used for rook tables. Different keys can fall on one slot, where the
 * newer entry replaces the older, so a hit depends on the stored key and not on the slot alone.
 * The pawn tests go through pawn_structure first, because the tables are looked up by the record
 * it returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/move.h"
#include "board/tables.h"
#include "eval/cache_keys.h"
#include "eval/caches.h"
#include "eval/piece_terms.h"
#include "pawn_fixture.h"

namespace {

// White rises and black falls with the square, so a swapped side or shifted index shows up. The
// fill must keep fill + 63 and fill - 63 within int8_t: -7 gives 56 and -70.
PieceTableEntry make_entry(uint64_t key, int8_t fill) {
    PieceTableEntry entry;
    entry.key = key;
    for (int sq = 0; sq < 64; ++sq) {
        entry.white_table[sq] = static_cast<int8_t>(fill + sq);
        entry.black_table[sq] = static_cast<int8_t>(fill - sq);
    }
    return entry;
}

TEST(CacheTest, NullCachesAreAccepted) {
    // A null cache reads as a miss, and the slot located in one may still be passed to the
    // prefetch.
    EXPECT_EQ(table_cache_probe(nullptr, 5), nullptr);
    table_slot_prefetch(table_cache_locate(nullptr, 5));
    pawn_cache_prefetch(nullptr, 5);
    table_cache_destroy(nullptr);
    pawn_cache_destroy(nullptr);
}

TEST(CacheTest, FreshCachesHitNoKey) {
    TableCache* tables = table_cache_create(65536);
    PawnCache* pawns   = pawn_cache_create(32768);
    PieceTableEntry zero{};
    PawnRecord zero_record{};
    // The last entry is compared to show that the zeroing reaches the end of the array.
    EXPECT_EQ(std::memcmp(&tables->entries[65535], &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&pawns->entries[32767], &zero_record, sizeof zero_record), 0);
    // Key 0 is the pawnless board's: a zeroed table is not what it would build.
    EXPECT_EQ(table_cache_probe(tables, 0), nullptr);
    EXPECT_NE(pawns->entries[0].key, 0u);
    table_cache_destroy(tables);
    pawn_cache_destroy(pawns);
}

TEST(CacheTest, StoreThenProbeReturnsTheStoredTables) {
    TableCache* cache     = table_cache_create(65536);
    PieceTableEntry entry = make_entry(0x123456789abcdefull, -7);
    // Stored as a build on a miss stores it.
    *table_cache_slot(cache, entry.key) = entry;
    const PieceTableEntry* found        = table_cache_probe(cache, entry.key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::memcmp(found, &entry, sizeof entry), 0);
    // The slot is the low 16 bits of the key for 65536 entries, here 0xcdef.
    EXPECT_EQ(found, &cache->entries[0xbcdef & 0xffff]);
    table_cache_destroy(cache);
}

TEST(CacheTest, KeysDifferingAboveBit31ShareASlotAndMiss) {
    TableCache* cache = table_cache_create(65536);
    // Both keys have the low half 0x1234 and differ only in bits 32 and 33, so only a comparison
    // of the full key tells them apart.
    uint64_t first = 0x0000000100001234ull, second = 0x0000000200001234ull;
    PieceTableEntry a = make_entry(first, 1), b = make_entry(second, 2);
    *table_cache_slot(cache, first) = a;
    EXPECT_EQ(table_cache_slot(cache, first), table_cache_slot(cache, second));
    EXPECT_EQ(table_cache_probe(cache, second), nullptr);
    *table_cache_slot(cache, second) = b;
    // Storing b overwrote a, as a slot holds one entry.
    EXPECT_EQ(table_cache_probe(cache, first), nullptr);
    ASSERT_NE(table_cache_probe(cache, second), nullptr);
    // Fill 2 plus square 3 gives 5, so the tables are b's too.
    EXPECT_EQ(table_cache_probe(cache, second)->white_table[3], 5);
    table_cache_destroy(cache);
}

// The knight and bishop tables share their record's slot and key: a record built anew for
// other pawns must not hand on the tables of the pawns it replaced, built tables are not
// built again, and one kind built leaves the other unbuilt.
TEST(CacheTest, PawnTablesAreBuiltAgainWhenTheirRecordIs) {
    init_tables();
    // With only two slots, a pawn square that collides with e4 is soon found. The search skips e4
    // itself, whose equal key would be a hit and not a replacement. Should no square collide, the
    // ASSERT_EQ on the record further down stops the test.
    PawnCache* cache = pawn_cache_create(2);
    Board a          = board_from("Ke1 Pe4 ke8");
    Board b          = a;
    for (int sq = 8; sq < 56; ++sq) {
        b = board_from(std::string("Ke1 P") + square_name[sq] + " ke8");
        if (sq != square_of("e4") &&
            pawn_cache_slot(cache, b.pawn_key) == pawn_cache_slot(cache, a.pawn_key))
            break;
    }
    // The builder reads the record when it runs, so the record must hold that board's pawns by
    // then.
    auto build_for = [](const Board* board, const PawnRecord* record) {
        return [=](PieceTables* out) { knight_tables_build(board, record, out); };
    };
    const PawnRecord* record = pawn_structure(cache, &a);
    EXPECT_EQ(pawn_tables_hit(cache, record, KNIGHT_TABLES), nullptr);
    pawn_tables(cache, record, KNIGHT_TABLES, build_for(&a, record));
    ASSERT_NE(pawn_tables_hit(cache, record, KNIGHT_TABLES), nullptr);
    EXPECT_EQ(pawn_tables_hit(cache, record, BISHOP_TABLES), nullptr);

    // The record is refilled in place: the old pointer stays valid but now describes b.
    ASSERT_EQ(pawn_structure(cache, &b), record); // the same slot, now b's pawns
    EXPECT_EQ(pawn_tables_hit(cache, record, KNIGHT_TABLES), nullptr);
    const PieceTables* tables = pawn_tables(cache, record, KNIGHT_TABLES, build_for(&b, record));
    // The reference is built from a record made without the cache, so nothing left over from a can
    // reach it. Zeroing it first matters because memcmp compares every byte.
    PieceTables fresh{};
    knight_tables_build(&b, pawn_structure(nullptr, &b), &fresh);
    EXPECT_EQ(std::memcmp(tables, &fresh, sizeof fresh), 0);
    int builds = 0;
    // This builder only counts, so a count of 0 and the same pointer prove a hit.
    EXPECT_EQ(pawn_tables(cache, record, KNIGHT_TABLES, [&](PieceTables*) { ++builds; }), tables);
    EXPECT_EQ(builds, 0);
    pawn_cache_destroy(cache);
}

TEST(CacheKeyTest, RookKeyDependsOnKingRanksOnlyAndIsSignExtended) {
    Board board;
    setup_start_position(&board);
    uint64_t key = rook_table_key(&board, 4, 60);
    // Kings move from e1 and e8 to a1 and h8, which keeps their ranks; square 12 below is e2, a
    // new rank.
    EXPECT_EQ(rook_table_key(&board, 0, 63), key); // same ranks, other files
    EXPECT_NE(rook_table_key(&board, 12, 60), key);
    // One square per rank is enough as files do not count: white on ranks 1 to 4, black on 5 to 8.
    for (int wk : {0, 8, 16, 24})
        for (int bk : {32, 40, 48, 56}) {
            uint64_t k    = rook_table_key(&board, wk, bk);
            uint32_t high = static_cast<uint32_t>(k >> 32);
            // The upper half repeats bit 31, so it is all ones or all zeros.
            EXPECT_EQ(high, (k & 0x80000000u) ? 0xffffffffu : 0u);
        }
}

} // namespace
