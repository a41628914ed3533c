// The key of the rook-table cache: it mixes into the pawn key what the rook tables depend
// on besides the pawns.
#pragma once

#include <cstdint>

#include "board/board.h"

// Rook tables depend on the kings' ranks. Only 32 bits are mixed; the top bit is copied
// upwards so that the key is a sign-extended 32-bit value.
inline uint64_t rook_table_key(const Board* board, int white_king, int black_king) {
    uint32_t k = static_cast<uint32_t>(board->pawn_key) ^
                 static_cast<uint32_t>(piece_keys[WHITE][KING_INDEX][square_rank(white_king)]) ^
                 static_cast<uint32_t>(piece_keys[BLACK][KING_INDEX][square_rank(black_king)]);
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(k)));
}
