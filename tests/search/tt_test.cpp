#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "search/trans_table.h"
#include "support/table_entry.h"

namespace {
constexpr uint32_t SIZE = 16;

Move move_of(uint32_t tag) { return Move{tag, 0}; }

// Key with a chosen home slot and a distinguishing high word.
uint64_t key_at(uint32_t home, uint32_t high) { return (uint64_t(high) << 32) | home; }

struct TableTest : ::testing::Test {
    TransTable* table = tt_create(SIZE);
    void TearDown() override { tt_destroy(table); }

    // Writes the bucket at home 4 as three current entries with the given depths.
    void fill_bucket(int d0, int d1, int d2) {
        const int depths[3] = {d0, d1, d2};
        for (int j = 0; j < 3; ++j) {
            TransEntry e = {};
            e.key_low    = 4;
            e.key_high   = uint32_t(j + 1);
            e.depth      = int16_t(depths[j]);
            e.generation = table->generation.load();
            tt_write_slot(table, uint32_t(4 + j), e);
        }
    }
    void set_generation(uint32_t index, uint8_t generation) {
        TransEntry e = tt_read_slot(table, index);
        e.generation = generation;
        tt_write_slot(table, index, e);
    }
    uint64_t key_of(uint32_t index) {
        const TransEntry e = tt_read_slot(table, index);
        return uint64_t(e.key_high) << 32 | e.key_low;
    }
    // Index within the bucket of the entry that received the key, -1 if none.
    int slot_of(uint64_t key) {
        for (uint32_t j = 0; j < 3; ++j)
            if (key_of(4 + j) == key) return int(j);
        return -1;
    }
};
} // namespace

TEST_F(TableTest, NewTableIsEmptyWithSpareEntries) {
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size, SIZE);
    EXPECT_EQ(table->generation.load(), 0);
    EXPECT_EQ(table->store_count.load(), 0);
    EXPECT_FALSE(table_entry(table, key_at(3, 7)));
    // A never-written entry matches the key 0 only, and cannot cut a search.
    std::optional<TransEntry> zero = table_entry(table, 0);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->depth, 0);
    EXPECT_EQ(zero->bound, 0);
}

TEST_F(TableTest, StoreThenProbeReturnsEverythingUnchanged) {
    tt_new_search(table);
    const uint64_t key = 0x123456789ABCDEF5ull;
    tt_store(table, key, -3, -99997, BOUND_LOWER, Move{0x0C1C0401, 0x40000000});
    std::optional<TransEntry> e = table_entry(table, key);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->score, -99997); // mate scores carry no ply correction
    EXPECT_EQ(e->depth, -3);
    EXPECT_EQ(e->bound, BOUND_LOWER);
    EXPECT_EQ(e->move, (Move{0x0C1C0401, 0x40000000}));
    EXPECT_EQ(e->generation, 1);
    EXPECT_EQ(table->store_count.load(), 1);
}

TEST_F(TableTest, EqualLowWordsShareABucketButNeverMatch) {
    tt_new_search(table);
    tt_store(table, key_at(6, 1), 2, 11, BOUND_EXACT, move_of(1));
    tt_store(table, key_at(6, 2), 2, 22, BOUND_EXACT, move_of(2));
    EXPECT_EQ(table_entry(table, key_at(6, 1))->score, 11);
    EXPECT_EQ(table_entry(table, key_at(6, 2))->score, 22);
    EXPECT_FALSE(table_entry(table, key_at(6, 3)));
    // Only the low word picks the slot: the high word plays no part in the index.
    EXPECT_FALSE(table_entry(table, key_at(6 + SIZE, 1)));
}

TEST_F(TableTest, LastHomeUsesTheSpareEntriesNotSlotZero) {
    tt_new_search(table);
    for (uint32_t high = 1; high <= 3; ++high)
        tt_store(table, key_at(SIZE - 1, high), 5, 0, BOUND_EXACT, move_of(high));
    // An empty bucket fills from its far end: stale e2 first, then stale e1, then e0.
    for (uint32_t high = 1; high <= 3; ++high) {
        EXPECT_TRUE(table_entry(table, key_at(SIZE - 1, high)));
        EXPECT_EQ(key_of(SIZE + 2 - high), key_at(SIZE - 1, high));
    }
    EXPECT_EQ(key_of(0), 0u);
}

TEST_F(TableTest, ReplacementAmongCurrentEntries) {
    struct Case {
        int d0, d1, d2, replaced;
    };
    const Case cases[] = {
        {5, 3, 3, 1}, {3, 5, 3, 0}, {4, 4, 4, 0}, {5, 5, 2, 2}, {2, 5, 5, 0}, {5, -1, 3, 1},
    };
    tt_new_search(table);
    for (const Case& c : cases) {
        fill_bucket(c.d0, c.d1, c.d2);
        tt_store(table, key_at(4, 9), 7, 0, BOUND_EXACT, move_of(9));
        EXPECT_EQ(slot_of(key_at(4, 9)), c.replaced) << c.d0 << " " << c.d1 << " " << c.d2;
    }
}

TEST_F(TableTest, StaleEntriesAreReplacedFirst) {
    struct Case {
        int d0, d1, d2;
        uint8_t g0, g1, g2;
        int replaced;
    };
    // Current generation is 2; generation 1 and 0 are stale.
    const Case cases[] = {
        {1, 9, 9, 2, 2, 1, 2}, // stale e2 goes whatever the depths
        {1, 9, 9, 2, 1, 2, 1}, // stale e1 beats a shallower e0
        {9, 9, 2, 2, 1, 2, 2}, // ... unless e2 is shallower than e1
        {9, 1, 1, 0, 2, 2, 1}, // e0's staleness is never looked at
        {9, 9, 9, 2, 0, 2, 1}, // generation 0 counts as stale
    };
    tt_new_search(table);
    tt_new_search(table);
    for (const Case& c : cases) {
        fill_bucket(c.d0, c.d1, c.d2);
        set_generation(4, c.g0);
        set_generation(5, c.g1);
        set_generation(6, c.g2);
        tt_store(table, key_at(4, 9), 5, 0, BOUND_EXACT, move_of(9));
        EXPECT_EQ(slot_of(key_at(4, 9)), c.replaced);
    }
}

TEST_F(TableTest, SameKeyIsOverwrittenInPlace) {
    tt_new_search(table);
    tt_new_search(table);
    fill_bucket(1, 1, 9);
    set_generation(4, 1); // e0 and e1 stale and shallow
    set_generation(5, 1);
    tt_store(table, key_at(4, 3), 2, 42, BOUND_UPPER, NULL_MOVE);
    EXPECT_EQ(slot_of(key_at(4, 3)), 2);
    EXPECT_EQ(table_entry(table, key_at(4, 3))->score, 42);
    EXPECT_EQ(table_entry(table, key_at(4, 3))->depth, 2); // a shallower result still replaces
}

TEST_F(TableTest, ProbeRefreshesTheGeneration) {
    tt_new_search(table);
    fill_bucket(9, 9, 9);
    tt_new_search(table); // all three now stale
    table_entry(table, key_at(4, 3));
    tt_store(table, key_at(4, 9), 1, 0, BOUND_EXACT, move_of(9));
    // e2 was refreshed by the probe, so the stale e1 goes.
    EXPECT_EQ(slot_of(key_at(4, 9)), 1);
    EXPECT_TRUE(table_entry(table, key_at(4, 3)));
}

// A peek finds what a probe finds but leaves the entry stale: the reports read the table
// without changing which entry the next store replaces.
TEST_F(TableTest, PeekFindsTheEntryAndLeavesItsGeneration) {
    tt_new_search(table);
    fill_bucket(9, 9, 9);
    tt_new_search(table);
    TransEntry seen;
    ASSERT_TRUE(tt_peek(table, key_at(4, 3), &seen));
    EXPECT_EQ(seen.depth, 9);
    EXPECT_EQ(seen.generation, 1);
    EXPECT_EQ(tt_read_slot(table, 6).generation, 1);
    EXPECT_FALSE(tt_peek(table, key_at(4, 7), &seen));
    EXPECT_FALSE(tt_peek(nullptr, key_at(4, 3), &seen));
    tt_store(table, key_at(4, 9), 1, 0, BOUND_EXACT, move_of(9));
    EXPECT_EQ(slot_of(key_at(4, 9)), 2); // the peeked entry went, as the shallowest stale one
}

TEST_F(TableTest, AfterTheGenerationWrapsEveryEntryIsStale) {
    for (int i = 0; i < 255; ++i)
        tt_new_search(table);
    ASSERT_EQ(table->generation.load(), 255);
    fill_bucket(9, 9, 9);
    tt_new_search(table);
    ASSERT_EQ(table->generation.load(), 0);
    tt_store(table, key_at(4, 9), 1, 0, BOUND_EXACT, move_of(9));
    EXPECT_EQ(slot_of(key_at(4, 9)), 2); // e2 stale although deeper
    // After the wrap, entries written in earlier generations must not look newer.
    tt_new_search(table);
    ASSERT_EQ(table->generation.load(), 1);
    fill_bucket(9, 9, 9);
    for (int j = 0; j < 3; ++j)
        set_generation(uint32_t(4 + j), 200);
    tt_store(table, key_at(4, 8), 1, 0, BOUND_EXACT, move_of(8));
    EXPECT_EQ(slot_of(key_at(4, 8)), 2);
}

TEST_F(TableTest, NewSearchResetsTheStoreCount) {
    tt_new_search(table);
    tt_store(table, 5, 1, 0, BOUND_EXACT, NULL_MOVE);
    tt_store(table, 5, 1, 0, BOUND_EXACT, NULL_MOVE);
    EXPECT_EQ(table->store_count.load(), 2); // stores, not occupied entries
    tt_new_search(table);
    EXPECT_EQ(table->store_count.load(), 0);
    EXPECT_TRUE(table_entry(table, 5)); // entries survive
}

TEST(TableHashfull, PermilleOfStoresCappedAtOneThousand) {
    TransTable* table = tt_create(1048576);
    ASSERT_TRUE(table);
    struct Case {
        int64_t stores;
        int permille;
    };
    const Case cases[] = {{0, 0},        {1048, 0},       {1049, 1},
                          {524288, 500}, {5000000, 1000}, {int64_t(1) << 40, 1000}};
    for (const Case& c : cases) {
        table->store_count = c.stores;
        EXPECT_EQ(tt_hashfull(table), c.permille) << c.stores;
    }
    tt_destroy(table);
}

TEST(TableMissing, EveryOperationAcceptsNoTable) {
    tt_prefetch(nullptr, 1);
    tt_store(nullptr, 1, 1, 1, BOUND_EXACT, NULL_MOVE);
    tt_new_search(nullptr);
    tt_clear(nullptr);
    tt_destroy(nullptr);
    EXPECT_FALSE(table_entry(nullptr, 1));
    EXPECT_EQ(tt_hashfull(nullptr), 0);
}

TEST(TableClear, ZeroesAddressableEntriesAndKeepsSpares) {
    TransTable* table = tt_create(4);
    tt_new_search(table);
    for (uint32_t high = 1; high <= 3; ++high)
        tt_store(table, key_at(3, high), 1, 1, BOUND_EXACT, NULL_MOVE);
    tt_clear(table);
    // The keys went to entries 5, 4 and 3; only entry 3 is addressable.
    EXPECT_EQ(tt_read_slot(table, 3).key_high, 0u);
    EXPECT_EQ(tt_read_slot(table, 4).key_high, 2u);
    EXPECT_EQ(tt_read_slot(table, 5).key_high, 1u);
    tt_destroy(table);
}

// Two workers storing into one slot at once may leave words of both: such an entry must
// match neither key, whichever words were mixed.
TEST(TableTorn, MixedWordsOfTwoStoresMatchNoKey) {
    TransTable* table = tt_create(SIZE);
    tt_new_search(table);
    TransEntry a = {4, 1, move_of(1), 111, 3, BOUND_EXACT, 1};
    TransEntry b = {4, 2, move_of(2), 222, 5, BOUND_LOWER, 1};
    tt_write_slot(table, 4, a);
    const TableSlot first = table->entries[4];
    tt_write_slot(table, 4, b);
    const TableSlot second = table->entries[4];
    for (int mix = 1; mix < 7; ++mix) { // bit i set: word i from the first store
        table->entries[4].check = (mix & 1 ? first : second).check;
        table->entries[4].move  = (mix & 2 ? first : second).move;
        table->entries[4].data  = (mix & 4 ? first : second).data;
        EXPECT_FALSE(table_entry(table, key_at(4, 1))) << mix;
        EXPECT_FALSE(table_entry(table, key_at(4, 2))) << mix;
    }
    tt_destroy(table);
}

// Workers hammering one small table: every hit is an entry one of them stored whole. Each
// key's move and score are spread over all their bits and differ from each other: were the
// score the move's word, the two would cancel in the key check, and an entry made of one
// store's check and another's move and score would pass it.
TEST(TableTorn, ConcurrentStoresNeverYieldAMixedEntry) {
    TransTable* table = tt_create(64);
    tt_new_search(table);
    auto move_for  = [](uint32_t tag) { return Move{tag * 0x9E3779B1u, tag ^ 0x7F4A7C15u}; };
    auto score_for = [](uint32_t tag) { return int32_t(tag * 0x85EBCA6Bu ^ 0xC2B2AE35u); };
    auto work      = [&](uint32_t seed) {
        uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
        for (int i = 0; i < 200000; ++i) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            const uint64_t key = x & 0xFFFF00000000003Full; // few keys, many collisions
            const uint32_t tag = uint32_t(key >> 32);
            const int depth    = int((tag >> 16) & 63);
            if (i & 1) {
                tt_store(table, key, depth, score_for(tag), BOUND_EXACT, move_for(tag));
                continue;
            }
            TransEntry e;
            if (!tt_probe(table, key, &e) || key == 0) continue;
            ASSERT_EQ(e.move, move_for(tag));
            ASSERT_EQ(e.score, score_for(tag));
            ASSERT_EQ(e.depth, depth);
        }
    };
    std::vector<std::thread> workers;
    for (uint32_t t = 1; t <= 4; ++t)
        workers.emplace_back(work, t);
    for (std::thread& w : workers)
        w.join();
    tt_destroy(table);
}
