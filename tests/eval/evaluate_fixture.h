// A game state for the evaluation tests, reused by every test of the suite (the caches are
// large), with helpers that put a position into it as the position command would.
#pragma once

#include "board/board.h"
#include "board/fen.h"
#include "engine/game_state.h"
#include "eval/evaluate.h"
#include "movegen/tables.h"

inline GameState* eval_test_state() {
    static GameState* state = [] {
        init_tables();
        GameState* s = game_state_create();
        game_state_set_table_size(s, 1024);
        game_state_init(s);
        return s;
    }();
    return state;
}

// The board becomes the base position and the root; no moves played.
inline GameState* state_with_board(const Board& board, int side_to_move) {
    GameState* state        = eval_test_state();
    state->board_history[0] = board;
    state->current_board    = state->board_history;
    state->ply_count        = 0;
    state->side_to_move     = static_cast<uint8_t>(side_to_move);
    state->root_board       = state->current_board;
    return state;
}

inline GameState* state_with_fen(const char* fen) {
    GameState* state = eval_test_state();
    read_fen(state, fen);
    state->root_board = state->current_board;
    return state;
}

inline int32_t evaluate_fen(const char* fen) {
    GameState* state = state_with_fen(fen);
    return evaluate(state, state->side_to_move, -100000, 100000);
}
