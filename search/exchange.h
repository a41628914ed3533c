// Static exchange evaluation of captures on one square.
#pragma once

#include "board/board.h"
#include "board/move.h"

// Squares of all pieces of both colours attacking the square with the board's occupancy.
Bitboard square_attackers(const Board* board, int square);
// Material balance of the capture sequence started by the move, for the mover (kings count 0).
int static_exchange(const Board* board, Move move);
