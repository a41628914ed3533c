// Whether a side may still castle, for code outside move generation that only needs to know
// that a right exists (the tablebases hold no position with one).
#pragma once

#include "board/board.h"

// A right is a king and a rook that have never left their home squares.
inline bool board_has_castling_rights(const Board* board) {
    constexpr Bitboard KING_AND_ROOK[4] = {0x90ull, 0x11ull, 0x90ull << 56, 0x11ull << 56};
    for (Bitboard pair : KING_AND_ROOK)
        if ((board->unmoved & pair) == pair) return true;
    return false;
}
