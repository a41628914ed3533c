#include <gtest/gtest.h>

#include <memory>

#include "node_fixture.h"
#include "search/busy_table.h"
#include "support/table_entry.h"

namespace {

// White queen up: any search scores far above zero unless a draw rule steps in.
constexpr const char* QUEEN_UP = "4k3/8/8/8/8/8/8/3QK3 w - - 0 1";
// Black rook on e1 mates: white king h1 boxed in by its own pawns.
constexpr const char* MATED = "4r1k1/8/8/8/8/8/6PP/4r2K w - - 0 1";
// White in check from the queen on g2; the only evasion, Kxg2, is illegal (bishop h3).
constexpr const char* MATED_ALL_ILLEGAL = "k7/8/8/8/8/7b/6q1/6K1 w - - 0 1";

int32_t full_search(SearchGame& game, int depth) {
    return search(game.worker, depth, depth, -FULL, FULL);
}

TEST(NodeDraws, FiftyMoveCounterAtHundredScoresZeroEvenWhenMated) {
    SearchGame game(MATED);
    game.mark_check();
    game.worker->game.halfmove_clock[0] = 99;
    EXPECT_EQ(full_search(game, 16), -FULL);
    game.prepare_node_search();
    game.worker->game.halfmove_clock[0] = 100;
    EXPECT_EQ(full_search(game, 16), 0);
}

TEST(NodeDraws, OneEarlierOccurrenceScoresZero) {
    SearchGame game(QUEEN_UP);
    EXPECT_GT(full_search(game, 16), 500);
    for (const char* m : {"e1f1", "e8f8", "f1e1", "f8e8"})
        ASSERT_TRUE(game.play(m));
    game.prepare_node_search();
    EXPECT_EQ(full_search(game, 16), 0);
}

TEST(NodeDraws, RepetitionScanStopsAtAnIrreversibleMove) {
    // The king walk repeats the position after the pawn move, never one before it.
    SearchGame game("4k3/8/8/8/8/8/P7/3QK3 w - - 0 1");
    for (const char* m : {"e1f1", "e8f8", "f1e1", "f8e8", "a2a3"})
        ASSERT_TRUE(game.play(m));
    game.prepare_node_search();
    EXPECT_LT(full_search(game, 16), -500); // black to move, a queen down: no draw
}

TEST(NodeDraws, InsufficientMaterialReturnsBeforeSearching) {
    struct Case {
        const char* fen;
        bool drawn;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},    // bare kings
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true},   // knight
        {"4k3/8/8/8/8/8/8/4KB2 b - - 0 1", true},   // bishop
        {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false}, // two knights
        {"4k3/8/8/8/8/8/8/3BKN2 w - - 0 1", false}, // bishop and knight
        {"4kn2/8/8/8/8/8/8/4KN2 w - - 0 1", false}, // a knight each
    };
    for (const Case& c : cases) {
        SearchGame game(c.fen);
        int32_t s = full_search(game, 24);
        if (c.drawn) {
            EXPECT_EQ(s, 0) << c.fen;
            EXPECT_EQ(game.worker->positions_evaluated, 0) << c.fen;
        } else {
            EXPECT_GT(game.worker->positions_evaluated, 0) << c.fen;
        }
    }
}

TEST(NodeMates, MateScoresLoseOnePointPerPly) {
    struct Case {
        const char* fen;
        int depth;
        int32_t score;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 16, 99999}, // mate in 1
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", 24, -99998},    // mated in 1
        {"3k4/8/3K4/8/8/8/8/4R3 w - - 0 1", 32, 99997},   // mate in 2
        {"k7/8/2K5/8/8/8/8/7R b - - 0 1", 40, -99996},    // mated in 2
    };
    for (const Case& c : cases) {
        SearchGame game(c.fen);
        EXPECT_EQ(full_search(game, c.depth), c.score) << c.fen;
    }
}

TEST(NodeMates, NoLegalMoveScoresMateOrStalemateAndStoresNothing) {
    struct Case {
        const char* fen;
        int32_t score;
    };
    const Case cases[] = {
        {MATED, -FULL},
        {MATED_ALL_ILLEGAL, -FULL},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0}, // stalemate
    };
    for (const Case& c : cases) {
        SearchGame game(c.fen);
        game.mark_check();
        EXPECT_EQ(full_search(game, 16), c.score) << c.fen;
        EXPECT_FALSE(table_entry(game.worker->shared.table, game.key())) << c.fen;
    }
}

TEST(NodeMates, AllMovesIllegalStillRecordsTheFirstMoveAsBest) {
    SearchGame game(MATED_ALL_ILLEGAL);
    game.mark_check();
    game.worker->best_move[0] = NULL_MOVE;
    full_search(game, 16);
    EXPECT_EQ(uci_text(game.worker->best_move[0]), "g1g2");
}

// Alone, an entry cuts only when deeper than the node; with several workers (shared) one
// of the node's own depth cuts too, at a null-window node only: a PV node keeps the lone rule.
TEST(NodeTable, EntryCutsWhenDeeperThanTheNodeOrSharedAndAsDeep) {
    // The entry's made-up score shows whether it cut the node.
    constexpr int32_t MARK = 4321;
    struct Case {
        int entry_depth, bound, node_depth, fifty;
        int32_t alpha, beta;
        bool shared, cuts;
    };
    const Case cases[] = {
        {3, BOUND_EXACT, 24, 0, -FULL, FULL, false, false}, // same depth: no cut
        {3, BOUND_EXACT, 16, 0, -FULL, FULL, false, true},
        {3, BOUND_EXACT, 23, 0, -FULL, FULL, false, true},
        {3, BOUND_EXACT, 16, 80, -FULL, FULL, false, false}, // fifty-move counter too high
        {3, BOUND_EXACT, 16, 79, -FULL, FULL, false, true},
        {3, BOUND_UPPER, 16, 0, MARK, FULL, false, true}, // score <= alpha
        {3, BOUND_UPPER, 16, 0, MARK - 1, FULL, false, false},
        {3, BOUND_LOWER, 16, 0, -FULL, MARK, false, true}, // score >= beta
        {3, BOUND_LOWER, 16, 0, -FULL, MARK + 1, false, false},
        {3, BOUND_LOWER, 24, 0, MARK - 1, MARK, false, false}, // null window, alone
        {3, BOUND_LOWER, 24, 0, MARK - 1, MARK, true, true},   // null window, shared
        {3, BOUND_UPPER, 24, 0, MARK, MARK + 1, true, true},
        {3, BOUND_LOWER, 25, 0, MARK - 1, MARK, true, false}, // shared, node deeper
        {3, BOUND_EXACT, 24, 0, -FULL, FULL, true, false},    // shared, PV node, as deep
        {3, BOUND_EXACT, 16, 0, -FULL, FULL, true, true},     // shared, PV node, deeper entry
        {3, BOUND_EXACT, 24, 80, MARK - 1, MARK, true, false},
    };
    for (const Case& c : cases) {
        SearchGame game("r3k3/8/8/8/8/8/8/R3K3 w - - 0 1");
        Move hash_move = game.find("a1a8");
        tt_store(game.worker->shared.table, game.key(), c.entry_depth, MARK, c.bound, hash_move);
        game.worker->game.halfmove_clock[0] = uint8_t(c.fifty);
        game.worker->shared.several_workers = c.shared;
        int32_t s = search(game.worker, c.node_depth, c.node_depth, c.alpha, c.beta);
        EXPECT_EQ(s == MARK, c.cuts)
            << c.entry_depth << " " << c.node_depth << " " << c.fifty << " " << c.shared;
        if (c.cuts) {
            // The cut keeps the hash move at the head of an empty line.
            EXPECT_EQ(game.worker->pv_tt_cut[1], 1);
            EXPECT_EQ(game.worker->pv_length[1], 1);
            EXPECT_EQ(pv_entry(game.worker, 1, 1), hash_move);
        }
    }
}

TEST(NodeTable, StoresBoundAndMoveByResult) {
    // White wins the rook: the score sits near +550 whatever the window.
    const char* fen = "4k3/8/8/8/8/8/r7/R3K3 w - - 0 1";
    struct Case {
        int32_t alpha, beta;
        int bound;
        bool has_move;
    };
    const Case cases[] = {
        {-FULL, FULL, BOUND_EXACT, true},
        {5000, 5001, BOUND_UPPER, false},  // every move fails low
        {-5001, -5000, BOUND_LOWER, true}, // the first move cuts
    };
    for (const Case& c : cases) {
        SearchGame game(fen);
        int32_t s                   = search(game.worker, 24, 24, c.alpha, c.beta);
        std::optional<TransEntry> e = table_entry(game.worker->shared.table, game.key());
        ASSERT_TRUE(e);
        EXPECT_EQ(e->bound, c.bound);
        EXPECT_EQ(e->depth, 3);
        EXPECT_EQ(e->score, s);
        EXPECT_EQ(!move_is_null(e->move), c.has_move);
        if (c.has_move) {
            EXPECT_EQ(uci_text(e->move), "a1a2");
        }
    }
}

TEST(NodeSearch, FailSoftResultsLeaveTheWindow) {
    SearchGame game(QUEEN_UP);
    int32_t high = search(game.worker, 24, 24, -10, 10);
    EXPECT_GT(high, 10);
    SearchGame black(QUEEN_UP);
    black.worker->game.side_to_move = BLACK_BIT;
    black.worker->game.current_board->hash_key ^= side_key;
    black.prepare_node_search();
    int32_t low = search(black.worker, 24, 24, -10, 10);
    EXPECT_LT(low, -10);
}

// The internal iterative deepening search of a node is the same search as a direct call
// at depth/2 + 8 with the node's adjusted window. Stopping right after it shows its size.
TEST(NodeSearch, InternalIterativeDeepeningDepth) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    struct Case {
        int depth, iid_depth;
    };
    for (Case c : {Case{40, 28}, Case{33, 24}}) {
        SearchGame direct(fen);
        int32_t iid_score = search(direct.worker, c.iid_depth, c.iid_depth, -FULL - 1, FULL + 1);
        const int64_t iid_positions = direct.worker->positions_evaluated;

        SearchGame game(fen);
        game.worker->next_stop_check =
            iid_positions + 1; // first stop test after the node's own count
        game.worker->clock.stop_test = [](SearchWorker*) { return 1; };
        EXPECT_EQ(search(game.worker, c.depth, c.depth, -FULL, FULL), 0); // aborted
        EXPECT_EQ(game.worker->positions_evaluated, iid_positions + 1) << c.depth;
        std::optional<TransEntry> e = table_entry(game.worker->shared.table, game.key());
        ASSERT_TRUE(e);
        EXPECT_EQ(e->depth, c.iid_depth / 8);
        EXPECT_EQ(e->score, iid_score);
    }
}

TEST(NodeSearch, AbortFlagStopsOnlyNodesBeyondTheShallowHorizon) {
    // Shallow nodes finish their search but store nothing; deeper ones return 0 at once.
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    SearchGame shallow(fen);
    shallow.worker->abort_flag = 1;
    full_search(shallow, 24);
    EXPECT_GT(shallow.worker->positions_evaluated, 0);
    EXPECT_EQ(shallow.worker->shared.table->store_count, 0);

    SearchGame deep(fen);
    deep.worker->abort_flag = 1;
    EXPECT_EQ(full_search(deep, 40), 0);
    EXPECT_EQ(deep.worker->positions_evaluated, 0);
}

TEST(NodeSearch, LeavesTheGameAsItFoundIt) {
    SearchGame game("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(game.play("e1g1"));
    game.prepare_node_search();
    std::vector<uint8_t> counts(game.worker->game.repetition_counts,
                                game.worker->game.repetition_counts + REPETITION_SLOTS);
    const Board before = *game.worker->game.current_board;
    for (int depth : {24, 40}) {
        full_search(game, depth);
        EXPECT_EQ(game.worker->game.ply_count, 1);
        EXPECT_EQ(game.worker->game.side_to_move, BLACK_BIT);
        EXPECT_EQ(game.worker->game.current_board, game.worker->game.board_history + 1);
        EXPECT_EQ(std::memcmp(game.worker->game.current_board, &before, sizeof before), 0);
        EXPECT_TRUE(std::equal(counts.begin(), counts.end(), game.worker->game.repetition_counts));
        game.worker->abort_flag      = 1; // the abort returns must restore it too
        game.worker->next_stop_check = 0;
    }
}

// In a multi-threaded search a deep node is marked while it is searched; a later move into a
// position another worker has marked waits until the other moves are done, but is searched.
TEST(NodeBusy, MarkedPositionsWaitButAreSearchedAndOnlyOwnMarksAreCleared) {
    SearchGame game("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"); // Ra8 mates
    auto busy                = std::make_unique<BusyTable>();
    game.worker->shared.busy = busy.get();
    MoveList list;
    generate_all(&list, game.worker->game.current_board, game.worker->game.side_to_move);
    std::vector<uint64_t> others; // every child marked by "another worker"
    for (int i = 0; i < list.count; ++i) {
        others.push_back(board_key_after(game.worker->game.current_board, list.moves[i]));
        busy_enter(busy.get(), others.back());
    }
    // A table move that does not mate goes first, so the mate is among the waiting moves.
    tt_store(game.worker->shared.table, game.key(), 1, 0, BOUND_LOWER, game.find("a1a2"));
    EXPECT_EQ(full_search(game, 40), 99999);
    for (uint64_t key : others)
        EXPECT_TRUE(busy_holds(busy.get(), key));
    EXPECT_FALSE(busy_holds(busy.get(), game.key())) << "the node's own mark is left behind";

    // Aborted part-way, each node still takes its mark back.
    for (uint64_t key : others)
        busy_leave(busy.get(), key);
    SearchGame deep("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    deep.worker->shared.busy     = busy.get();
    deep.worker->next_stop_check = 2000;
    deep.worker->clock.stop_test = [](SearchWorker*) { return 1; };
    EXPECT_EQ(full_search(deep, 56), 0);
    EXPECT_TRUE(std::all_of(std::begin(busy->keys), std::end(busy->keys),
                            [](const std::atomic<uint64_t>& key) { return key.load() == 0; }));
}

} // namespace

// A later move of a node that raises alpha gains 5 in the history table, one that fails
// low loses 1: in the start position every move has a (piece, target) slot of its own, and
// each of the 19 moves after the first is one or the other.
TEST(NodeSearch, HistoryRewardsMovesThatRaiseAlphaAndPenalisesTheRest) {
    SearchGame game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    search(game.worker, 8, 8, -FULL, FULL);
    int lowered = 0, raised = 0, kept = 0;
    for (int piece = 0; piece < 6; ++piece)
        for (int square = 0; square < 64; ++square) {
            const int32_t entry = game.worker->order_bias[0][piece][square];
            lowered += entry == 99;
            raised += entry == 105;
            kept += entry == 100;
        }
    EXPECT_EQ(lowered + raised + kept, 6 * 64);
    EXPECT_EQ(lowered + raised, 19);
    EXPECT_GE(lowered, 10);
    EXPECT_GE(raised, 1);
}
