// Square sets and small helpers shared by the piece, king and driver terms.
#pragma once

#include "board/board.h"

constexpr Bitboard bit(int square) { return 1ull << square; }
constexpr Bitboard file_set(int file) { return FILE_A << file; }
constexpr Bitboard rank_set(int rank) { return RANK_1 << (8 * rank); }

// "e4" -> 28; lets tables and patterns name squares the way a player reads them.
consteval int named_square(const char (&name)[3]) { return 8 * (name[1] - '1') + (name[0] - 'a'); }
consteval Bitboard named_bit(const char (&name)[3]) { return 1ull << named_square(name); }

constexpr Bitboard CENTRE = named_bit("d4") | named_bit("e4") | named_bit("d5") | named_bit("e5");

// Every square at or above (north) / at or below (south) a square of the set.
inline Bitboard north_fill(Bitboard bb) {
    bb |= bb << 8;
    bb |= bb << 16;
    return bb | (bb << 32);
}
inline Bitboard south_fill(Bitboard bb) {
    bb |= bb >> 8;
    bb |= bb >> 16;
    return bb | (bb >> 32);
}

// Removes and returns the lowest square of a non-empty set.
inline int pop_low(Bitboard& bb) {
    int sq = __builtin_ctzll(bb);
    bb &= bb - 1;
    return sq;
}

// One rank toward the colour's far side.
inline Bitboard forward(Bitboard bb, Colour colour) { return colour == WHITE ? bb << 8 : bb >> 8; }

// Rank counted from the colour's own back rank.
inline int relative_rank(int sq, Colour colour) {
    return colour == WHITE ? sq >> 3 : 7 - (sq >> 3);
}

// Centralisation: W[file] + W[rank], W = 0 2 4 6 6 4 2 0.
constexpr int centre_weight[8] = {0, 2, 4, 6, 6, 4, 2, 0};
inline int centre(int sq) { return centre_weight[sq & 7] + centre_weight[sq >> 3]; }

// Table arithmetic is 8-bit two's complement: sums wrap rather than saturate.
inline void add8(int8_t& entry, int delta) { entry = static_cast<int8_t>(entry + delta); }
