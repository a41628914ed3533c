// A full game worker set up from a FEN for driving the searches directly, hooks silent.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/trans_table.h"
#include "search/worker.h"
#include "support/captured_output.h"

constexpr int32_t FULL = FULL_WINDOW;

class SearchGame {
  public:
    explicit SearchGame(const char* fen, uint64_t table_entries = 1 << 16) {
        init_tables();
        table  = tt_create(tt_size_floor(table_entries));
        worker = worker_create(table);
        read_fen(&worker->game, fen);
        prepare_node_search();
    }
    ~SearchGame() {
        worker_destroy(worker);
        tt_destroy(table);
    }
    SearchGame(const SearchGame&)            = delete;
    SearchGame& operator=(const SearchGame&) = delete;

    // What the root does before it calls the node search, for tests that call it directly.
    void prepare_node_search() {
        worker->root_ply_count  = worker->game.ply_count;
        worker->eval.root_board = worker->game.current_board;
        tt_new_search(worker->shared.table);
        std::fill(&worker->order_bias[0][0][0], &worker->order_bias[0][0][0] + 2 * 6 * 64, 100);
        worker->nodes_visited = worker->positions_evaluated = worker->tt_hits =
            worker->branches_pruned                         = 0;
        worker->abort_flag                                  = 0;
        worker->next_stop_check                             = 0;
    }

    // Plays a move given in UCI text ("e2e4", "e7e8q"); false if it is not generated.
    bool play(const char* uci) {
        Move m = find(uci);
        if (move_is_null(m)) return false;
        make_move(&worker->game, m);
        return true;
    }

    Move find(const char* uci) {
        MoveList list;
        generate_all(&list, worker->game.current_board, worker->game.side_to_move);
        char text[8];
        for (int i = 0; i < list.count; ++i)
            if (!std::strcmp(move_uci(list.moves[i], text), uci)) return list.moves[i];
        return NULL_MOVE;
    }

    // The FEN reader leaves in_check 0; a position played into check would have it set.
    void mark_check() {
        Board* b = worker->game.current_board;
        int king = bit_high(board_pieces(b, colour_index(worker->game.side_to_move), KING_INDEX));
        b->in_check =
            uint8_t(square_attacked(b, king, colour_bit_other(worker->game.side_to_move)));
    }

    int32_t eval() { return evaluate(&worker->eval, worker->game.side_to_move, -FULL, FULL); }
    uint64_t key() const { return worker->game.current_board->hash_key; }

    TransTable* table;
    SearchWorker* worker;
};

inline std::string uci_text(Move m) {
    char buffer[8];
    return move_uci(m, buffer);
}
