// Geometry and attack tables, built once at start-up and read-only afterwards.
#pragma once

#include "board/board.h"

#if defined(__BMI2__)
#include <immintrin.h>
#endif

extern const Bitboard square_bit[64];
extern const Bitboard diag_mask[15]; // d = rank - file + 7
extern const Bitboard anti_mask[15]; // a = rank + file

extern int32_t diag_index[64];
extern int32_t anti_index[64];
// Each square's own diagonal masks, so that an index needs one load, not two.
extern Bitboard diag_line[64]; // diag_mask[diag_index[sq]]
extern Bitboard anti_line[64]; // anti_mask[anti_index[sq]]
extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];
extern Bitboard pawn_attack_table[2][64]; // [colour index][square]: what a pawn there attacks
extern Bitboard rank_attacks[64][64];
extern Bitboard file_attacks[64][64];
extern Bitboard diag_attacks[64][64];
extern Bitboard anti_attacks[64][64];
extern Bitboard diag_xray[64][64];
extern Bitboard anti_xray[64][64];
extern Bitboard line_segment[64][64];
extern Bitboard queen_rays[64];
extern Bitboard check_sources[64];
extern Bitboard ep_neighbours[16]; // index square - 24, for a4..h5
extern Bitboard near_squares[64];
extern Bitboard pawn_square[2][64];

struct MoveMask {
    uint32_t word0;
    uint32_t word1;
};
constexpr MoveMask irreversible_mask = {0x00000001u, 0x40000000u};

void init_square_indices();
void init_pawn_squares();
void init_attack_tables(); // calls init_pawn_squares first
// Both init steps, once; safe to call repeatedly (tests and tools call it).
void init_tables();

// Six-bit indices of a line's inner squares.
inline int rank_index(int sq, Bitboard occ) { return (occ >> (8 * (sq >> 3) + 1)) & 63; }
inline int file_index(int sq, Bitboard occ) {
    return (((occ >> (sq & 7)) & FILE_A) * 0x0004081020408000ull) >> 58;
}
inline int diagonal_index(int sq, Bitboard occ) {
    return ((occ & diag_line[sq]) * 0x0202020202020202ull) >> 58;
}
inline int antidiagonal_index(int sq, Bitboard occ) {
    return ((occ & anti_line[sq]) * 0x0202020202020202ull) >> 58;
}

// The kindergarten lookups: each line's attacks by its six-bit index. Every build has them;
// with BMI2 they only build and check the pext tables.
inline Bitboard rook_attacks_by_lines(int sq, Bitboard occ) {
    return rank_attacks[sq][rank_index(sq, occ)] | file_attacks[sq][file_index(sq, occ)];
}
inline Bitboard bishop_attacks_by_lines(int sq, Bitboard occ) {
    return diag_attacks[sq][diagonal_index(sq, occ)] |
           anti_attacks[sq][antidiagonal_index(sq, occ)];
}
// What lies behind a bishop's first blocker on each diagonal (the eval's x-ray rule).
inline Bitboard bishop_xrays_by_lines(int sq, Bitboard occ) {
    return diag_xray[sq][diagonal_index(sq, occ)] | anti_xray[sq][antidiagonal_index(sq, occ)];
}

#if defined(__BMI2__)
// Where the processor has pext, a slider's lookup is one gather of the occupancy bits that
// matter on its square and one load from that square's block of a shared table.
struct PextSlot {
    Bitboard mask;
    const Bitboard* attacks; // the square's block
};
constexpr int ROOK_PEXT_SIZE        = 102400;
constexpr int BISHOP_PEXT_SIZE      = 5248;
constexpr int BISHOP_XRAY_PEXT_SIZE = 13696; // x-rays also read the inner rank-1 and rank-8 squares
extern PextSlot rook_pext_slots[64];
extern PextSlot bishop_pext_slots[64];
extern PextSlot bishop_xray_pext_slots[64];
extern Bitboard rook_pext_table[ROOK_PEXT_SIZE];
extern Bitboard bishop_pext_table[BISHOP_PEXT_SIZE];
extern Bitboard bishop_xray_pext_table[BISHOP_XRAY_PEXT_SIZE];

inline Bitboard pext_lookup(const PextSlot* slots, int sq, Bitboard occ) {
    return slots[sq].attacks[_pext_u64(occ, slots[sq].mask)];
}
inline Bitboard rook_attacks_from(int sq, Bitboard occ) {
    return pext_lookup(rook_pext_slots, sq, occ);
}
inline Bitboard bishop_attacks_from(int sq, Bitboard occ) {
    return pext_lookup(bishop_pext_slots, sq, occ);
}
inline Bitboard bishop_xrays_from(int sq, Bitboard occ) {
    return pext_lookup(bishop_xray_pext_slots, sq, occ);
}
#else
inline Bitboard rook_attacks_from(int sq, Bitboard occ) { return rook_attacks_by_lines(sq, occ); }
inline Bitboard bishop_attacks_from(int sq, Bitboard occ) {
    return bishop_attacks_by_lines(sq, occ);
}
inline Bitboard bishop_xrays_from(int sq, Bitboard occ) { return bishop_xrays_by_lines(sq, occ); }
#endif

inline Bitboard queen_attacks_from(int sq, Bitboard occ) {
    return rook_attacks_from(sq, occ) | bishop_attacks_from(sq, occ);
}
