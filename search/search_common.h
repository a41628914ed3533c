// Small pieces the root, node and quiescence searches share.
#pragma once

#include <cstdint>

#include "board/make_move.h"
#include "engine/game_state.h"
#include "movegen/movegen.h"

constexpr int32_t MATE_SCORE = 100000;

// Makes the move; if it leaves the mover's king attacked, takes it back and returns false.
inline bool make_legal_move(GameState* state, Move move) {
    make_move(state, move);
    const Board* board = state->current_board;
    int mover          = (state->side_to_move ^ BLACK_BIT) >> 7;
    int king           = bit_high(board_pieces(board, mover, KING_INDEX));
    if (square_attacked(board, king, state->side_to_move)) {
        take_back(state);
        return false;
    }
    return true;
}

// A mate score passing up one ply moves one step toward zero.
inline int32_t mate_step(int32_t score) {
    if (score > 98999) return score - 1;
    if (score < -98999) return score + 1;
    return score;
}

inline int colour_index(const GameState* state) { return state->side_to_move >> 7; }

// The node at ply p takes over its child's line behind move m.
inline void line_take_over(GameState* state, int ply, Move move) {
    int child_end             = state->pv_length[ply + 1];
    pv_entry(state, ply, ply) = move;
    for (int k = ply + 1; k < child_end; ++k)
        pv_entry(state, ply, k) = pv_entry(state, ply + 1, k);
    state->pv_tt_cut[ply] = state->pv_tt_cut[ply + 1];
    state->pv_extra[ply]  = state->pv_extra[ply + 1];
    state->pv_length[ply] = child_end;
}

// Per-ply move tables hold ply p in slot p - 1.
inline Move& ply_slot(Move* table, int ply) { return table[ply - 1]; }
