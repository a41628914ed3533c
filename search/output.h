// Everything the root search reports, through the three output hooks of the game state.
// Each function is one reporting point; a hook that is none costs nothing.
#pragma once

#include <cstdint>

#include "board/move.h"

struct GameState;
struct RootMoves;
struct TransEntry;

// Draw at the root: fifty nonzero for the fifty-move rule, else the threefold repetition.
void output_root_draw(GameState* state, int fifty);
void output_tt_entry(GameState* state, const TransEntry* entry);
// Diagnostic line after the pass over the root moves (first estimate of the first move).
void output_first_estimate(GameState* state, RootMoves* root);
// "info depth 1" with the key of the best move.
void output_depth_one(GameState* state, const RootMoves* root, int best);
void output_currmove(GameState* state, Move move);
// Diagnostic line of iteration k when root move idx scored `score` against best_score,
// the best score before the move: a fail low of the best move, a jump, or a new best.
void output_root_move_change(GameState* state, const RootMoves* root, int k, int idx, int best,
                             int32_t best_score, int32_t score);
// The lines of a completed iteration k: diagnostic, "info depth", "info pv" and the log.
void output_iteration(GameState* state, RootMoves* root, int k, int best);
void output_mate(GameState* state, int plies);
// Closing lines: the chosen move, the table line (walked even without a hook) and the
// statistics. Call before the move is played, with the root as the current position.
void output_search_end(GameState* state, const RootMoves* root, int chosen, int32_t score);
// The chosen move repeats the position a third time; call after it has been played.
void output_third_repetition(GameState* state, const RootMoves* root, int chosen);

// Left of the table line's process-wide allowance of moves (30 at start-up).
extern int table_line_allowance;
