#include "search/root_moves.h"

#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "ordering_fixture.h"
#include "search/random.h"
#include "search/trans_table.h"
#include "support/captured_output.h"
#include "support/table_entry.h"

namespace {
struct RootMovesTest : GameFixture {
    RootMoves root{};

    // Generates the current position's moves into the record, as the root search does.
    void generate() {
        root = RootMoves{};
        generate_all(&root.list, worker->game.current_board, worker->game.side_to_move);
        list = root.list;
    }
    int32_t root_eval() {
        return evaluate(&worker->eval, worker->game.side_to_move, -FULL_WINDOW, FULL_WINDOW);
    }
    int32_t key_of(Move m) { return root.key[index_of(m)]; }
    // An exact entry for the current position in a new search, read back as the root reads it.
    std::optional<TransEntry> store_root_entry(int depth, int32_t score, Move move) {
        const uint64_t key = worker->game.current_board->hash_key;
        tt_new_search(worker->shared.table);
        tt_store(worker->shared.table, key, depth, score, BOUND_EXACT, move);
        return table_entry(worker->shared.table, key);
    }
    bool root_entry_cleared() {
        return !table_entry(worker->shared.table, worker->game.current_board->hash_key);
    }
    void play_knight_shuffles(int plies) {
        const char* shuffle[4][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
        for (int i = 0; i < plies; ++i)
            play(worker, shuffle[i % 4][0], shuffle[i % 4][1]);
    }
};

bool quiet(Move m) { return !move_is_capture(m) && !move_is_promotion(m) && !move_is_castle(m); }
} // namespace

TEST_F(RootMovesTest, SingleLegalMoveLeavesTheRestKeyedIllegalAndLast) {
    // The knight on b2 is pinned by h8; the black knights cover a2 and b1.
    load("k6b/8/7P/8/8/8/1N1n4/K1n5 w - - 0 1");
    generate();
    ASSERT_GT(root.list.count, 1);
    EXPECT_EQ(prepare_root_moves(worker, &root, nullptr), 1);
    EXPECT_EQ(root.legal, 1);
    EXPECT_EQ(root.list.moves[root.order[0]], move("h6", "h7"));
    for (int j = 1; j < root.list.count; ++j) {
        EXPECT_EQ(root.key[root.order[j]], ROOT_ILLEGAL);
        EXPECT_EQ(root.nodes[root.order[j]], ROOT_ILLEGAL);
    }
    EXPECT_EQ(worker->game.ply_count, 0); // every trial move was taken back
}

TEST_F(RootMovesTest, NoLegalMoveReturnsZero) {
    load("k7/8/8/8/8/8/5q2/7K w - - 0 1"); // stalemate
    generate();
    EXPECT_EQ(prepare_root_moves(worker, &root, nullptr), 0);
}

TEST_F(RootMovesTest, TacticalKeysAndEstimates) {
    load("4k3/1P6/8/3p4/4P3/8/8/R3K1N1 w Q - 0 1");
    generate();
    const int32_t e = root_eval();
    ASSERT_EQ(prepare_root_moves(worker, &root, nullptr), root.list.count);
    struct Case {
        Move m;
        int32_t key, estimate;
    };
    const Case cases[] = {
        {move("b7", "b8"), e + 975 + 1050, e + 975}, // queen promotion, generated first
        {move("e4", "d5"), e + 950 + 100, e + 100},  // capture with its exchange value
        {move("e1", "c1"), e + 500, e},              // castling
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_of(c.m), c.key);
        EXPECT_EQ(root.estimate[index_of(c.m)], c.estimate);
    }
    // Knight promotions are worth less than queen ones.
    for (int i = 0; i < root.list.count; ++i) {
        if ((move_promotion(root.list.moves[i]) & 0x3F) == KNIGHT) {
            EXPECT_EQ(root.key[i], e + 325 + 1050);
        }
    }
    // Sorted by key, largest first.
    for (int j = 1; j < root.list.count; ++j)
        EXPECT_GE(root.key[root.order[j - 1]], root.key[root.order[j]]);
}

TEST_F(RootMovesTest, TableMoveWithScoreZeroGoesFirstWithKeyZero) {
    load("4k3/1P6/8/3p4/4P3/8/8/R3K1N1 w Q - 0 1");
    generate();
    const Move table_move           = move("a1", "b1");
    std::optional<TransEntry> entry = store_root_entry(3, 0, table_move);
    prepare_root_moves(worker, &root, entry_or_null(entry));
    EXPECT_EQ(root.list.moves[root.order[0]], table_move);
    EXPECT_EQ(root.key[root.order[0]], 0);
    EXPECT_EQ(root.estimate[root.order[0]], 0);
}

TEST_F(RootMovesTest, MateRepetitionClearsTheTableButKeepsTheKeyCorrection) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    play_knight_shuffles(4); // the start position again: it has occurred before
    generate();
    const Move table_move           = move("b1", "c3");
    std::optional<TransEntry> entry = store_root_entry(5, 99990, table_move);
    captured_clear();
    worker->main->reporter.uci = capture_uci;
    testing::internal::CaptureStdout();
    prepare_root_moves(worker, &root, entry_or_null(entry));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // nothing outside the protocol
    EXPECT_EQ(captured_text().rfind("info string ", 0), 0u) << captured_text();
    EXPECT_EQ(captured_text().back(), '\n');
    EXPECT_TRUE(root_entry_cleared());
    EXPECT_EQ(root.list.moves[root.order[0]], table_move);
    EXPECT_EQ(root.key[root.order[0]], 99990); // not 199990
}

TEST_F(RootMovesTest, MateEntryOutsideARepetitionKeepsTheTable) {
    struct Case {
        int shuffles;
        int32_t score;
        bool cleared;
    };
    const Case cases[] = {
        {0, 99990, false}, {4, 99001, false}, {4, 99000, false}, {4, 99002, true}};
    for (const Case& c : cases) {
        reset();
        load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        play_knight_shuffles(c.shuffles);
        generate();
        std::optional<TransEntry> entry = store_root_entry(5, c.score, move("b1", "c3"));
        testing::internal::CaptureStdout();
        prepare_root_moves(worker, &root, entry_or_null(entry));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(root_entry_cleared(), c.cleared) << c.score;
    }
}

// The bonus comes from the process-wide generator: find where its sequence stands, then
// every quiet legal move must have drawn the next value in generation order, and nothing else.
TEST_F(RootMovesTest, RandomBonusOnlyInTheFirstTenPliesAndInGenerationOrder) {
    for (int plies : {9, 10}) {
        reset();
        load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        play_knight_shuffles(plies);
        generate();
        const int32_t e = root_eval();
        Mt19937 mirror;
        mt_seed(&mirror, 4357);
        const uint32_t marker = mt_next(&worker->run.root_random);
        int skipped           = 0;
        while (mt_next(&mirror) != marker)
            ASSERT_LT(++skipped, 1000000);
        prepare_root_moves(worker, &root, nullptr);
        std::vector<int> quiet_indices;
        for (int i = 0; i < root.list.count; ++i) {
            if (root.key[i] == ROOT_ILLEGAL || !quiet(root.list.moves[i])) continue;
            quiet_indices.push_back(i);
            const int32_t bonus = plies <= 9 ? int32_t(mt_next(&mirror) & 0x7F) : 0;
            EXPECT_EQ(root.key[i], e + bonus) << plies << " " << i;
            EXPECT_EQ(root.estimate[i], e);
        }
        ASSERT_GE(quiet_indices.size(), 20u);
        EXPECT_EQ(mt_next(&worker->run.root_random), mt_next(&mirror))
            << "extra draws at ply " << plies;
        if (plies == 10) {
            // Equal keys: the sort keeps the generation order.
            for (int j = 0; j < 20; ++j)
                EXPECT_EQ(root.order[j], quiet_indices[j]);
        }
    }
}

TEST(RootSort, NodeCountsBeyondThirtyTwoBitsSortWithoutOverflow) {
    static RootMoves root{};
    root.list.count       = 5;
    const int64_t nodes[] = {5, int64_t(3) << 32, ROOT_ILLEGAL, 5, 2147483647};
    for (int i = 0; i < 5; ++i) {
        root.order[i] = i;
        root.nodes[i] = nodes[i];
    }
    sort_root_by_nodes(&root);
    const int32_t by_nodes[] = {1, 4, 0, 3, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(root.order[i], by_nodes[i]);
    // Keys far apart: a subtracting comparator would wrap and put the illegal move first.
    const int32_t keys[] = {ROOT_ILLEGAL, 2147000000, -2147000000, 0, 0};
    for (int i = 0; i < 5; ++i)
        root.key[i] = keys[i];
    sort_root_by_key(&root);
    const int32_t by_key[] = {1, 4, 3, 0, 2}; // ties keep the order of the last sort
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(root.order[i], by_key[i]);
}
