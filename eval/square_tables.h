// Square tables that both the evaluation and the move ordering read. White's view, rank 8
// in the top row, so a white square s reads entry s ^ 56 and a black square s entry s.
#pragma once

#include <cstdint>

// What a bishop's square is worth before the pawns are looked at: the centre, and the long
// diagonals from b2 and g2.
// clang-format off
inline constexpr int8_t bishop_square_base[64] = {
    0, 2,  4,  6,  6,  4, 2, 0,   // rank 8
    2, 6,  6,  8,  8,  6, 6, 2,
    4, 6,  8,  8,  8,  8, 6, 4,
    6, 8, 10, 12, 12, 10, 8, 6,
    6, 8, 10, 12, 12, 10, 8, 6,
    4, 6,  6,  6,  6,  6, 6, 4,
    2, 8,  6,  8,  8,  6, 8, 2,
    0, 2,  4,  6,  6,  4, 2, 0,   // rank 1
};
// clang-format on
