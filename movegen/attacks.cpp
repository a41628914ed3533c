#include "movegen/movegen.h"
#include "movegen/tables.h"

int square_attacked(const Board* board, int square, int colour) {
    int c             = colour >> 7;
    Bitboard them     = board->colour_bb[c];
    Bitboard queens   = board->piece_bb[QUEEN_INDEX];
    Bitboard straight = (board->piece_bb[ROOK_INDEX] | queens) & them;
    Bitboard diagonal = (board->piece_bb[BISHOP_INDEX] | queens) & them;
    // The line lookups only matter when an enemy slider stands on one of the square's lines.
    if (queen_rays[square] & (straight | diagonal)) {
        Bitboard occ = board_occupied(board);
        if (rook_attacks_from(square, occ) & straight) return 1;
        if (bishop_attacks_from(square, occ) & diagonal) return 1;
    }
    if (((knight_attacks[square] & board->piece_bb[KNIGHT_INDEX]) |
         (king_attacks[square] & board->piece_bb[KING_INDEX])) &
        them)
        return 1;
    // A pawn of colour c attacks the square from where a pawn of the other colour would capture.
    return (pawn_attacks(square_bit[square], c ^ 1) & board->piece_bb[PAWN_INDEX] & them) != 0;
}

Bitboard attack_map(const Board* board, int colour) {
    int c           = colour >> 7;
    Bitboard them   = board->colour_bb[c];
    Bitboard occ    = board_occupied(board);
    Bitboard queens = board->piece_bb[QUEEN_INDEX] & them;
    Bitboard map    = pawn_attacks(board->piece_bb[PAWN_INDEX] & them, c);
    for (Bitboard bb = (board->piece_bb[ROOK_INDEX] & them) | queens; bb; bb &= bb - 1)
        map |= rook_attacks_from(__builtin_ctzll(bb), occ);
    for (Bitboard bb = (board->piece_bb[BISHOP_INDEX] & them) | queens; bb; bb &= bb - 1)
        map |= bishop_attacks_from(__builtin_ctzll(bb), occ);
    for (Bitboard bb = board->piece_bb[KNIGHT_INDEX] & them; bb; bb &= bb - 1)
        map |= knight_attacks[__builtin_ctzll(bb)];
    for (Bitboard bb = board->piece_bb[KING_INDEX] & them; bb; bb &= bb - 1)
        map |= king_attacks[__builtin_ctzll(bb)];
    return map;
}

int king_attacked(const Board* board, int colour) {
    Bitboard king = board->piece_bb[KING_INDEX] & board->colour_bb[colour >> 7];
    return king ? square_attacked(board, bit_high(king), colour ^ 0x80) : 0;
}
