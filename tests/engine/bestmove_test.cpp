#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "engine/go.h"
#include "movegen/movegen.h"
#include "search/worker.h"
#include "support/test_worker.h"

namespace {

// White Ke1, Rh1, Pe4 against Ke8, Pd5.
const char* const FEN = "4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1";

struct BestmoveFixture : ::testing::Test {
    SearchWorker* worker = nullptr;
    BestmoveFixture() {
        init_tables();
        worker = test_worker_create(1);
    }
    ~BestmoveFixture() override { test_worker_destroy(worker); }

    Move generated(const char* uci) {
        MoveList list;
        generate_all(&list, worker->game.current_board, worker->game.side_to_move);
        char text[6];
        for (int i = 0; i < list.count; ++i)
            if (std::string(move_uci(list.moves[i], text)) == uci) return list.moves[i];
        ADD_FAILURE() << "not generated: " << uci;
        return NULL_MOVE;
    }
    // Plays best from FEN as the root would and returns the move the history holds.
    Move play(const char* best) {
        read_fen(&worker->game, FEN);
        make_move(&worker->game, generated(best));
        return worker->game.move_history[worker->game.ply_count - 1];
    }
    std::string line(Move best, Move ponder) {
        worker->main->ponder_move = ponder;
        char text[BESTMOVE_LINE_SIZE];
        bestmove_line(worker, best, text, sizeof(text));
        return text;
    }
};

TEST_F(BestmoveFixture, PonderMoveOnlyWhenLegalAfterTheBestMove) {
    Move best      = play("h1h5");
    Move recapture = generated("d5e4");
    EXPECT_EQ(line(best, recapture), "bestmove h1h5 ponder d5e4\n");
    // A copy with its captured piece filled in is the same move.
    Move recorded = recapture;
    recorded.word1 |= PAWN << 16;
    EXPECT_EQ(line(best, recorded), "bestmove h1h5 ponder d5e4\n");
    EXPECT_EQ(line(best, NULL_MOVE), "bestmove h1h5\n");
    // A move of the side that just moved is no reply.
    read_fen(&worker->game, FEN);
    Move white_move = generated("e1e2");
    best            = play("h1h5");
    EXPECT_EQ(line(best, white_move), "bestmove h1h5\n");

    // After Rh8+ the evasion Kd8 is generated but stays on the rook's rank.
    best = play("h1h8");
    EXPECT_EQ(line(best, generated("e8d8")), "bestmove h1h8\n");
    EXPECT_EQ(line(best, generated("e8d7")), "bestmove h1h8 ponder e8d7\n");

    best = play("e1g1");
    EXPECT_EQ(line(best, NULL_MOVE), "bestmove e1g1\n");
}

TEST_F(BestmoveFixture, NoMoveIsTheNullMove) {
    read_fen(&worker->game, "7k/6Q1/6K1/8/8/8/8/8 b - -");
    EXPECT_EQ(line(NULL_MOVE, NULL_MOVE), "bestmove 0000\n");
    EXPECT_EQ(line(NULL_MOVE, Move{0x10203, 0}), "bestmove 0000\n");
}

} // namespace
