// Static exchange evaluation of captures on one square.
#pragma once

#include "board/board.h"
#include "board/move.h"

// Material balance of the capture sequence started by the move, for the mover (kings count 0).
int static_exchange(const Board* board, Move move);
