/*
 * Covers the life of a GameState: create, optionally choose a table size, init, destroy. The size
 * call may come before init, which then keeps the chosen size, or builds a table of the default
 * size when there is none. A heap measurement checks that destroy gives back what a cycle took.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include "engine/game_state.h"
#include "search/trans_table.h"

namespace {

TEST(GameState, TableSizeRoundsDownToPowerOfTwo) {
    struct Case {
        uint64_t requested;
        uint32_t size;
    };
    // 1878698 lies between 2^20 and 2^21 and so gives 2^20, while 1048575, one short of 2^20,
    // falls to 2^19; a request of 0 still gives one entry.
    const Case cases[] = {{1878698, 1048576}, {43690, 32768},   {44520789, 33554432},
                          {480597, 262144},   {0, 1},           {1, 1},
                          {1048576, 1048576}, {1048575, 524288}};
    for (const Case& c : cases) {
        GameState* state = game_state_create();
        game_state_set_table_size(state, c.requested);
        EXPECT_EQ(state->trans_table_size, c.size) << c.requested;
        ASSERT_NE(state->trans_table, nullptr);
        EXPECT_EQ(state->trans_table->size, c.size);
        game_state_destroy(state);
    }
    game_state_set_table_size(nullptr, 100); // must not crash
}

TEST(GameState, SizeBeyondThirtyTwoBitsKeepsTheDefault) {
    GameState* state = game_state_create();
    game_state_set_table_size(state, 1ull << 40);
    // 2^40 is refused and not cut to its low 32 bits, which are 0 and would have given a table of
    // one entry.
    EXPECT_EQ(state->trans_table, nullptr);
    game_state_init(state);
    EXPECT_EQ(state->trans_table_size, 1048576u);
    ASSERT_NE(state->trans_table, nullptr);
    game_state_destroy(state);
}

TEST(GameState, InitGivesAnEmptyGameFromTheStartPosition) {
    GameState* state = game_state_create();
    game_state_set_table_size(state, 1000);
    game_state_init(state);
    EXPECT_EQ(state->trans_table_size, 512u);
    EXPECT_EQ(state->history_capacity, HISTORY_CAPACITY);
    EXPECT_EQ(state->ply_count, 0);
    EXPECT_EQ(state->side_to_move, 0);
    EXPECT_EQ(state->current_board, state->board_history);
    Board start;
    setup_start_position(&start);
    EXPECT_EQ(state->board_history[0].hash_key, start.hash_key);
    EXPECT_EQ(state->board_history[0].unmoved, start.unmoved);
    EXPECT_NE(state->pawn_cache, nullptr);
    for (TableCache* cache : state->eval_cache)
        EXPECT_NE(cache, nullptr);
    EXPECT_TRUE(move_is_null(state->ponder_move));
    // The far end of every history array is usable.
    state->board_history[HISTORY_CAPACITY - 1].hash_key = 1;
    state->move_history[HISTORY_CAPACITY - 1]           = {1, 1};
    state->halfmove_clock[HISTORY_CAPACITY - 1]         = 1;
    game_state_destroy(state);
    game_state_destroy(nullptr);
}

// A new game per ucinewgame must not leak (the sanitizer run checks the same with LSan).
TEST(GameState, RecreatingDoesNotGrowMemory) {
    auto in_use = [] {
        struct mallinfo2 info = mallinfo2();
        // The allocator may map large blocks directly and counts those in hblkhd, not in uordblks,
        // so the sum is needed to see them all.
        return info.uordblks + info.hblkhd;
    };
    auto cycle = [] {
        GameState* state = game_state_create();
        game_state_set_table_size(state, 43690);
        game_state_init(state);
        game_state_destroy(state);
    };
    // One cycle runs first so that one-time allocations are part of the baseline. The slack of
    // 4096 bytes over 20 cycles still catches a leak of 205 bytes a cycle.
    cycle();
    size_t before = in_use();
    for (int i = 0; i < 20; ++i)
        cycle();
    EXPECT_LE(in_use(), before + 4096);
}

} // namespace
