// A game and its evaluator for the evaluation tests, reused by every test of the suite (the caches
// are large), with helpers that put a position into it as the position command would.
#pragma once

#include "board/board.h"
#include "board/fen.h"
#include "board/game.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "eval/evaluator.h"

// A game with the evaluation's caches at the main worker's sizes.
struct EvalGame {
    Game game;
    Evaluator eval;
};

inline EvalGame* eval_test_state() {
    static EvalGame* state = [] {
        init_tables();
        auto* s = new EvalGame;
        game_init(&s->game);
        evaluator_init(&s->eval, &s->game, PAWN_CACHE_ENTRIES, TABLE_CACHE_ENTRIES);
        return s;
    }();
    return state;
}

// The board becomes the base position and the root; no moves played.
inline EvalGame* state_with_board(const Board& board, ColourBit side_to_move) {
    EvalGame* state              = eval_test_state();
    state->game.board_history[0] = board;
    state->game.current_board    = state->game.board_history;
    state->game.ply_count        = 0;
    state->game.side_to_move     = side_to_move;
    state->eval.root_board       = state->game.current_board;
    return state;
}

inline EvalGame* state_with_fen(const char* fen) {
    EvalGame* state = eval_test_state();
    read_fen(&state->game, fen);
    state->eval.root_board = state->game.current_board;
    return state;
}

inline int32_t evaluate_fen(const char* fen) {
    EvalGame* state = state_with_fen(fen);
    return evaluate(&state->eval, state->game.side_to_move, -FULL_WINDOW, FULL_WINDOW);
}
