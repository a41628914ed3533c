// Copy-make move execution and take-back.
#pragma once

#include "board/game.h"
#include "board/move.h"

// Plays a generated move by copy-make. With the history full (ply_count + 1 at
// history_capacity) the move is refused and the game is left unchanged.
void make_move(Game* game, Move move);

// The board part of make_move alone: `next` becomes the position after the move, with no
// history, clock or repetition count kept. For perft, which needs only the positions.
void board_play(const Board* board, Move move, Board* next);

// The hash key of the position after a generated move, without making it: lets the search
// fetch the child's table entry while the move is still being made.
uint64_t board_key_after(const Board* board, Move move);

// Steps back one ply: the previous Board is untouched, so this is bookkeeping only. Inline
// because the searches call it once per move made. Does nothing at the base position.
inline void take_back(Game* game) {
    if (game->ply_count <= 0) return;
    game_repetition_slot(game, game->current_board->hash_key) -= 1;
    game->side_to_move = colour_bit_other(game->side_to_move);
    game->current_board -= 1;
    game->ply_count -= 1;
}
