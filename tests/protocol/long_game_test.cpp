#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/make_move.h"
#include "board/tables.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "protocol/engine_process.h"
#include "protocol/legal_moves.h"
#include "search/worker.h"
#include "support/test_worker.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// 0 illegal, 1 legal and gives check, 2 legal and quiet for the king.
int legality(SearchWorker* worker, Move move) {
    if (!make_legal_move(&worker->game, move)) return 0;
    bool check = worker->game.current_board->in_check;
    take_back(&worker->game);
    return check ? 1 : 2;
}

// A legal game that avoids captures and checks, so it neither ends nor runs out of pawns
// soon: pieces wander, and a pawn steps whenever the fifty-move count nears its end.
std::string wandering_game(int plies) {
    init_tables();
    SearchWorker* worker = test_worker_create(1);
    std::mt19937 random(7);
    std::string moves;
    while (worker->game.ply_count < plies) {
        bool pawn_due = worker->game.halfmove_clock[worker->game.ply_count] >= 90;
        MoveList list;
        generate_all(&list, worker->game.current_board, worker->game.side_to_move);
        // Wanderers first; when a reset is due, a quiet pawn step; in a pinch any legal move.
        Move pick[MAX_MOVES];
        int count = 0;
        for (int pass = 0; pass < 2 && count == 0; ++pass) {
            for (int i = 0; i < list.count; ++i) {
                Move m      = list.moves[i];
                bool quiet  = !move_is_capture(m);
                bool wanted = pass == 1 || (quiet && move_is_pawn(m) == pawn_due);
                int legal   = legality(worker, m);
                if (wanted && legal > (pass == 0 ? 1 : 0)) pick[count++] = m;
            }
        }
        if (count == 0) break;
        Move m = pick[random() % count];
        char text[6];
        moves += std::string(" ") + move_uci(m, text);
        make_move(&worker->game, m);
    }
    int reached = worker->game.ply_count;
    test_worker_destroy(worker);
    return reached == plies ? moves : "";
}

TEST(LongGame, SearchAfterThirteenHundredPlies) {
    std::string moves = wandering_game(1300);
    ASSERT_FALSE(moves.empty()) << "the generated game ended early";
    EngineProcess engine;
    engine.send("ucinewgame");
    engine.send("position startpos moves" + moves);
    for (const char* go : {"go depth 4", "go wtime 2000 btime 2000 winc 20 binc 20"}) {
        engine.send(go);
        std::vector<std::string> lines = engine.read_until("bestmove", 60000);
        ASSERT_FALSE(lines.empty()) << go;
        std::string best = lines.back().substr(9);
        best             = best.substr(0, best.find(' '));
        EXPECT_TRUE(legal_moves(START_FEN, moves).count(best)) << lines.back();
        engine.send("position startpos moves" + moves);
    }
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
}

} // namespace
