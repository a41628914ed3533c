// The position key of Polyglot opening books: a Zobrist key over the format's own fixed
// random numbers, independent of the engine's keys.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int POLYGLOT_RANDOM_COUNT = 781;
extern const uint64_t polyglot_random[POLYGLOT_RANDOM_COUNT];

// The format's castling flags: bit 0 white short, 1 white long, 2 black short, 3 black long.
// A right stands while the king and that rook stand unmoved on their home squares.
int polyglot_castle_flags(const Board* board);
// The file (0..7) of the pawn that just made a double step when a pawn of the side to move
// stands beside it, whether or not the capture would be legal; -1 otherwise.
int polyglot_ep_file(const Board* board, ColourBit side_to_move);
uint64_t polyglot_key(const Board* board, ColourBit side_to_move);
