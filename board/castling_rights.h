// Whether a side may still castle, for code outside move generation that only needs to know
// that a right exists (the tablebases hold no position with one).
#pragma once

#include "board/board.h"

// A right is a king and a rook of its back rank that have never left their squares, the
// rook on either wing (Chess960 as standard chess).
inline bool board_has_castling_rights(const Board* board) {
    for (Colour colour : COLOURS) {
        const Bitboard rank = RANK_1 << (colour ? 56 : 0);
        if ((board_pieces(board, colour, KING_INDEX) & board->unmoved & rank) &&
            (board_pieces(board, colour, ROOK_INDEX) & board->unmoved & rank))
            return true;
    }
    return false;
}
