/*
 * Checks the null move, the extensions, the reductions and futility pruning one at a time, by
 * calling them with a NodeContext filled in by the test instead of running a whole search. Null
 * move tests first play a few moves, because the code looks at the previous move and at earlier
 * checks, and then build the context from the game. Depths, extensions and reductions count eight
 * units to a ply, so depth 32 is four plies.
 */
#include <gtest/gtest.h>

#include "node_fixture.h"
#include "search/extensions.h"
#include "search/null_move.h"
#include "support/table_entry.h"

namespace {

// The node context the node search would build for the current position.
NodeContext node_here(SearchGame& game, int depth, int32_t alpha, int32_t beta) {
    SearchWorker* s  = game.worker;
    // Fields not set below, such as mate_threat and static_eval, start as false or zero.
    NodeContext node = {};
    node.key         = game.key();
    node.horizon     = depth;
    node.depth       = depth;
    node.ply         = 1;
    node.alpha       = alpha;
    node.beta        = beta;
    // A window one point wide, such as 0 to 1, is a null window and does not make a PV node.
    node.pv_node     = beta - alpha > 1;
    node.in_check    = s->game.current_board->in_check;
    // The entry before the current one is the position in which the last move was chosen, so this
    // is true when that move answered a check.
    node.prev_in_check =
        s->game.ply_count >= 1 && s->game.board_history[s->game.ply_count - 1].in_check;
    // With fewer than two plies played the node counts as having no last move, which is enough to
    // rule out a pass.
    node.last = s->game.ply_count >= 2 ? move_generated(s->game.move_history[s->game.ply_count - 1])
                                       : NULL_MOVE;
    return node;
}

// A game with two moves played, so that the opponent's last move exists.
void play_all(SearchGame& game, std::initializer_list<const char*> moves) {
    // A failed ASSERT returns from this helper only; the calling test runs on.
    for (const char* m : moves)
        ASSERT_TRUE(game.play(m)) << m;
    // The moves have changed the ply count and the board, so the root data must be taken again and
    // the counters set back to zero.
    game.prepare_node_search();
}

TEST(NullMove, ZugzwangGuardsAndWindowDecideWhetherToPass) {
    struct Case {
        const char* fen;
        int32_t beta;
        bool tried;
        const char* why;
    };
    // Black is to move in every case, and again after the two king moves. In the guarded cases one
    // enemy pawn covers the squares ahead: b4 hits a3 and c3 in front of a2 and c2, and b5 hits a6
    // and c6 in front of a7 and c7.
    const Case cases[] = {
        {"r3k3/ppp5/8/8/8/8/PPP5/R3K3 b - - 0 1", 1, true, "rooks and free pawns"},
        {"r3k3/ppp5/8/8/8/8/PPP5/R3K3 b - - 0 1", 99001, false, "mate bound"},
        {"4k3/ppp5/8/8/8/8/PPP5/4K3 b - - 0 1", 1, false, "kings and pawns only"},
        {"r3k3/8/8/8/8/8/8/R3K3 b - - 0 1", 1, false, "no pawns"},
        {"n3k3/ppp5/8/8/8/8/PPP5/R3K3 b - - 0 1", 1, false, "black has only a knight"},
        {"r3k3/ppp5/8/8/8/ppp5/PPP5/R3K3 b - - 0 1", 1, false, "white pawns blocked"},
        {"r3k3/ppp5/8/8/1p6/8/P1P5/R3K3 b - - 0 1", 1, false, "white pushes guarded"},
        {"r3k3/p1p5/8/1P6/8/8/PPP5/R3K3 b - - 0 1", 1, false, "black pushes guarded"},
    };
    for (const Case& c : cases) {
        SearchGame game(c.fen);
        play_all(game, {"e8f8", "e1f1"});
        const uint64_t key = game.key();
        // At depth 32 the pass is searched one ply deep, by a node that counts itself.
        NullMoveResult r =
            try_null_move(game.worker, node_here(game, 32, c.beta - 1, c.beta), false);
        // The result does not say whether a pass was tried. The counter was zero before the call,
        // so a positive count can only come from the search behind the pass.
        EXPECT_EQ(game.worker->positions_evaluated > 0, c.tried) << c.why;
        EXPECT_FALSE(r.mate_threat) << c.why;
        // Whatever happened, the game is as it was.
        EXPECT_EQ(game.worker->game.ply_count, 2) << c.why;
        EXPECT_EQ(game.key(), key) << c.why;
        EXPECT_EQ(game.worker->game.side_to_move, BLACK_BIT) << c.why;
    }
}

TEST(NullMove, NotAfterAPassACheckOrWithoutHistory) {
    const char* fen = "r3k2q/ppp5/8/8/8/8/PPP5/R3K3 b - - 0 1";
    // The other conditions are met by this position, so only the empty history can stop the pass.
    SearchGame fresh(fen); // no last move
    try_null_move(fresh.worker, node_here(fresh, 32, 0, 1), false);
    EXPECT_EQ(fresh.worker->positions_evaluated, 0);

    SearchGame after_check(fen);
    play_all(after_check, {"h8e5", "e1f1"}); // e1f1 answered a check
    NodeContext node = node_here(after_check, 32, 0, 1);
    ASSERT_TRUE(node.prev_in_check);
    try_null_move(after_check.worker, node, false);
    EXPECT_EQ(after_check.worker->positions_evaluated, 0);

    SearchGame avoided(fen);
    play_all(avoided, {"e8f8", "e1f1"});
    // The last argument forbids the pass. The same call with false follows on the same game and
    // does search, so nothing else held it back.
    try_null_move(avoided.worker, node_here(avoided, 32, 0, 1), true);
    EXPECT_EQ(avoided.worker->positions_evaluated, 0);
    try_null_move(avoided.worker, node_here(avoided, 32, 0, 1), false);
    EXPECT_GT(avoided.worker->positions_evaluated, 0);
}

TEST(NullMove, CutoffStoresALowerBoundWithoutMove) {
    SearchGame game("r3k3/ppp5/8/8/8/8/PPP5/R3K3 b - - 0 1");
    play_all(game, {"e8f8", "e1f1"});
    // Material is level, so a beta of -5000 is beaten easily and the cutoff is certain to come.
    NullMoveResult r = try_null_move(game.worker, node_here(game, 24, -5001, -5000), false);
    ASSERT_TRUE(r.cutoff);
    std::optional<TransEntry> e = table_entry(game.worker->shared.table, game.key());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->bound, BOUND_LOWER);
    // The table keeps whole plies: 24 / 8 = 3.
    EXPECT_EQ(e->depth, 3);
    EXPECT_EQ(e->score, r.score);
    // The pass caused the cutoff and no real move was searched, so there is none to store.
    EXPECT_TRUE(move_is_null(e->move));
}

TEST(NullMove, MateAfterThePassExtendsAndRecordsTheThreat) {
    // Passing lets Ra1 mate on the back rank.
    SearchGame game("6k1/5ppp/8/7R/8/r7/5PPP/6K1 b - - 0 1");
    // Three moves leave White to move with the rook on h4, from where it cannot reach the first
    // rank in time to block a2a1.
    play_all(game, {"a3a2", "h5h4", "g8f8"});
    NullMoveResult r = try_null_move(game.worker, node_here(game, 32, 0, 1), false);
    EXPECT_FALSE(r.cutoff);
    EXPECT_TRUE(r.mate_threat);
    // Eight units extend the node by one ply.
    EXPECT_EQ(r.extension, 8);
    // Threats are kept by ply, and node_here puts the node at ply 1.
    EXPECT_EQ(uci_text(game.worker->threat_move[1]), "a2a1");

    // Beyond five plies of depth the mate no longer extends.
    SearchGame deep("6k1/5ppp/8/7R/8/r7/5PPP/6K1 b - - 0 1");
    play_all(deep, {"a3a2", "h5h4", "g8f8"});
    EXPECT_FALSE(try_null_move(deep.worker, node_here(deep, 48, 0, 1), false).mate_threat);
}

TEST(Extensions, PawnPushToTheSeventhWithTheSquareAheadFree) {
    struct Case {
        const char* fen;
        const char* move;
        int depth, extension;
    };
    // Black's push to d2 is the seventh rank from its own side. It extends at depth 15 while 16 no
    // longer does, so the limit lies just under two plies.
    const Case cases[] = {
        {"k7/8/4P3/8/8/8/8/4K3 w - - 0 1", "e6e7", 8, 16},
        {"k7/8/4P3/8/8/8/8/4K3 w - - 0 1", "e6e7", 16, 0},   // deep enough already
        {"4r1k1/8/4P3/8/8/8/8/4K3 w - - 0 1", "e6e7", 8, 0}, // e8 occupied
        {"4k3/8/8/8/8/3p4/8/4K3 b - - 0 1", "d3d2", 15, 16},
        {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", "e5e6", 8, 0}, // sixth rank
    };
    for (const Case& c : cases) {
        SearchGame game(c.fen);
        Move m = game.find(c.move);
        // A move that is not generated comes back as NULL_MOVE and would make the case
        // meaningless.
        ASSERT_FALSE(move_is_null(m)) << c.move;
        // The move is only looked up and not made, so the board still shows the pawn on its old
        // square.
        EXPECT_EQ(pawn_push_extension(game.worker->game.current_board, m, c.depth), c.extension)
            << c.fen << " " << c.move << " " << c.depth;
    }
}

TEST(Extensions, LateMoveReductionByKindOfMoveAndNode) {
    SearchGame game("4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1");
    Move quiet       = game.find("e1e2");
    Move capture     = game.find("d1d5");
    NodeContext node = {};
    node.depth       = 24;
    node.last        = quiet; // any move: the opponent moved
    // A late quiet move loses two plies here. The cases below change one condition at a time and
    // set it back before the next, so each result is due to that condition alone.
    EXPECT_EQ(late_move_reduction(node, quiet, 999), -16);
    EXPECT_EQ(late_move_reduction(node, quiet, 1000), 0);
    EXPECT_EQ(late_move_reduction(node, capture, -875), -8);
    // In a PV node, or right after a check, the reduction shrinks from two plies to one.
    node.pv_node = true;
    EXPECT_EQ(late_move_reduction(node, quiet, 0), -8);
    node.pv_node       = false;
    node.prev_in_check = true;
    EXPECT_EQ(late_move_reduction(node, quiet, 0), -8);
    node.prev_in_check = false;
    // At two plies of depth nothing is reduced, whereas at three the same move was.
    node.depth         = 16;
    EXPECT_EQ(late_move_reduction(node, quiet, 0), 0);
    node.depth       = 24;
    node.mate_threat = true;
    EXPECT_EQ(late_move_reduction(node, quiet, 0), 0);
    node.mate_threat = false;
    node.last        = NULL_MOVE;
    EXPECT_EQ(late_move_reduction(node, quiet, 0), 0);
}

TEST(Extensions, HistoryReductionLiftsAPoorEntryOnce) {
    SearchGame game("4k3/8/8/8/8/8/8/3RK3 w - - 0 1");
    Move m           = game.find("d1d4");
    NodeContext node = {};
    node.alpha       = 0;
    node.static_eval = 24;
    // This is a reference into the worker's table, so a change made by history_reduction can be
    // seen through it.
    int32_t& history = game.worker->order_bias[WHITE][ROOK_INDEX][move_to(m)];
    history          = 49;
    make_move(&game.worker->game, m);
    // The evaluation of 24 is exactly alpha + 24 and still allows the reduction. The call takes
    // off one ply and also raises the entry from 49 to 50.
    EXPECT_EQ(history_reduction(game.worker, node, m), -8);
    EXPECT_EQ(history, 50);
    EXPECT_EQ(history_reduction(game.worker, node, m), 0); // 50 is no longer poor
    history          = 49;
    node.static_eval = 25; // the node stands better than alpha + 24
    EXPECT_EQ(history_reduction(game.worker, node, m), 0);
    take_back(&game.worker->game);
}

TEST(Extensions, FutilityByDepthMarginAndNode) {
    NodeContext node      = {};
    node.horizon          = 40;
    node.depth            = 32;
    node.alpha            = 0;
    // Permission is settled for the node as a whole and stored, before single moves are judged.
    node.futility_allowed = futility_permitted(node);
    ASSERT_TRUE(node.futility_allowed);
    // At depth 32 the margin is 900 and must be exceeded: -901 is futile against alpha 0, -900 is
    // not. At depth 16 the margin shrinks and -301 is enough.
    node.static_eval = -901;
    EXPECT_TRUE(move_is_futile(node, false, 0));
    // Two plies are taken off: 32 becomes 16, and 16 becomes 0 further down.
    EXPECT_EQ(futility_depth(node.depth), 16);
    EXPECT_FALSE(move_is_futile(node, true, 0));   // gives check
    EXPECT_FALSE(move_is_futile(node, false, -8)); // reduced already
    node.static_eval = -900;
    EXPECT_FALSE(move_is_futile(node, false, 0));
    node.depth       = 16;
    node.static_eval = -301;
    EXPECT_TRUE(move_is_futile(node, false, 0));
    EXPECT_EQ(futility_depth(node.depth), 0);

    // Horizon and depth are both 24 here, unlike the node above with 40 and 32, and pruning is
    // refused.
    NodeContext child_of_root = {};
    child_of_root.horizon = child_of_root.depth = 24;
    EXPECT_FALSE(futility_permitted(child_of_root));
    NodeContext pv = {};
    pv.horizon     = 40;
    pv.depth       = 24;
    pv.pv_node     = true;
    EXPECT_FALSE(futility_permitted(pv));
}

} // namespace
