#include <gtest/gtest.h>

#include "node_fixture.h"

namespace {

// White to move can take the undefended queen on d5 with the rook.
constexpr const char* HANGING_QUEEN = "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1";
// White to move: the only capture, Qxd6, loses the queen to the pawn on c7.
constexpr const char* POISONED_PAWN = "4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1";
// White in check from the queen on g2; the only evasion, Kxg2, is illegal (bishop h3).
constexpr const char* MATED_ALL_ILLEGAL = "k7/8/8/8/8/7b/6q1/6K1 w - - 0 1";

int32_t stand_pat(SearchGame& game, int32_t alpha, int32_t beta) {
    return evaluate(&game.worker->eval, game.worker->game.side_to_move, alpha, beta);
}

TEST(Quiesce, StandPatAtBetaReturnsWithoutCountingTheNode) {
    SearchGame game(HANGING_QUEEN);
    // Any score reaches this beta; the evaluation sees the same window as the search.
    int32_t stand = stand_pat(game, -FULL, -FULL + 1);
    EXPECT_EQ(quiesce(game.worker, 0, -FULL, -FULL + 1), stand);
    EXPECT_EQ(game.worker->positions_evaluated, 0);
    EXPECT_EQ(game.worker->nodes_visited, 0);
}

TEST(Quiesce, DeepestPlyReturnsTheEvaluationDespiteCaptures) {
    SearchGame game(HANGING_QUEEN);
    EXPECT_EQ(quiesce(game.worker, -160, -FULL, FULL), stand_pat(game, -FULL, FULL));
    EXPECT_EQ(game.worker->nodes_visited, 0);
}

TEST(Quiesce, WinningCaptureIsSearchedAndLineRecorded) {
    SearchGame game(HANGING_QUEEN);
    int32_t stand = stand_pat(game, -FULL, FULL);
    EXPECT_GT(quiesce(game.worker, 0, -FULL, FULL), stand + 800);
    EXPECT_EQ(game.worker->pv_length[0], 1);
    EXPECT_EQ(uci_text(pv_entry(game.worker, 0, 0)), "d1d5");
}

TEST(Quiesce, QuietPositionAndLosingCapturesStandPat) {
    for (const char* fen : {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", POISONED_PAWN}) {
        SearchGame game(fen);
        EXPECT_EQ(quiesce(game.worker, 0, -FULL, FULL), stand_pat(game, -FULL, FULL)) << fen;
        EXPECT_EQ(game.worker->nodes_visited, 0) << fen;
    }
}

TEST(Quiesce, DeltaPruningReturnsTheOptimisticBound) {
    // The best gain is a pawn (100): far below alpha nothing is searched and the result
    // is the stand-pat score plus 600.
    const char* fen = "4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1";
    SearchGame game(fen);
    int32_t stand = stand_pat(game, 5000, 5001);
    ASSERT_LT(stand + 600, 5000);
    EXPECT_EQ(quiesce(game.worker, 0, 5000, 5001), stand + 600);
    EXPECT_EQ(game.worker->nodes_visited, 0);

    SearchGame open_window(fen);
    EXPECT_GT(quiesce(open_window.worker, 0, -FULL, FULL), stand_pat(open_window, -FULL, FULL));
    EXPECT_GT(open_window.worker->nodes_visited, 0);
}

TEST(Quiesce, InCheckWithEveryEvasionIllegal) {
    // At the first quiescence ply a mate needs no look back.
    SearchGame game(MATED_ALL_ILLEGAL);
    game.mark_check();
    EXPECT_EQ(quiesce(game.worker, 0, -FULL, FULL), -FULL);

    // Deeper, it is mate only if the side was in check at each of its last four turns;
    // a history that starts here counts as not in check.
    int32_t stand = stand_pat(game, -FULL, FULL);
    EXPECT_EQ(quiesce(game.worker, -8, -FULL, FULL), stand);

    // A made-up history of checks at plies 0, 2, 4 and 6 before the current ply 8.
    SearchWorker* s = game.worker;
    for (int i = 1; i <= 8; ++i)
        s->game.board_history[i] = s->game.board_history[0];
    for (int i = 0; i <= 8; ++i)
        s->game.board_history[i].in_check = (i % 2 == 0);
    s->game.ply_count     = 8;
    s->game.current_board = s->game.board_history + 8;
    s->root_ply_count     = 7;
    EXPECT_EQ(quiesce(s, -8, -FULL, FULL), -FULL);
    s->game.board_history[2].in_check = 0;
    EXPECT_EQ(quiesce(s, -8, -FULL, FULL), stand);
}

} // namespace
