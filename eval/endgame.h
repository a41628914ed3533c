// Endgames known by rule rather than by the general terms. Every score is in centipawns
// from the view of `side` (the side to move), like evaluate's.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/pawn_structure.h"

// Positions with a lone king: true with the final score in *score (mate scores, draws of
// insufficient material, the wrong rook-pawn bishop, the drawn king-and-pawn ending);
// false when the evaluation goes on. Runs first, before any other term.
bool lone_king_rules(const Board* board, Colour side, int32_t* score);

// +600 / -600 when two or more connected passers of `passer_side` on its sixth to eighth
// ranks cannot be stopped by the other side's king and at most one rook; 0 otherwise.
// Checks its own preconditions, so the driver calls it for both sides.
int32_t unstoppable_passers(const Board* board, const PawnRecord* record, Colour side,
                            Colour passer_side);

// Pawn race in a pure pawn ending: a multiple of 500 (0 when any piece is on the board).
int32_t pawn_race(const Board* board, const PawnRecord* record, Colour side);

// Drawish material with one or two pieces on the board: the final score, scaled down or
// replaced (possibly 0); `score` unchanged when no rule applies. Runs last.
int32_t few_piece_scaling(const Board* board, Colour side, int32_t score);
