/*
 * Unions one side's attacks into a bitboard that the evasion generator removes from the king's
 * destinations.
 */
#include "board/tables.h"
#include "movegen/movegen.h"

Bitboard attack_map(const Board* board, ColourBit colour) {
    Colour c        = colour_index(colour);
    Bitboard them   = board->colour_bb[c];
    // The enemy king blocks too, so squares behind it on a slider's line stay unmarked, left to
    // the legality test after the move.
    Bitboard occ    = board_occupied(board);
    Bitboard queens = board->piece_bb[QUEEN_INDEX] & them;
    Bitboard map    = pawn_attacks(board->piece_bb[PAWN_INDEX] & them, c);
    for (Bitboard bb = (board->piece_bb[ROOK_INDEX] & them) | queens; bb; bb &= bb - 1)
        map |= rook_attacks_from(__builtin_ctzll(bb), occ);
    for (Bitboard bb = (board->piece_bb[BISHOP_INDEX] & them) | queens; bb; bb &= bb - 1)
        map |= bishop_attacks_from(__builtin_ctzll(bb), occ);
    for (Bitboard bb = board->piece_bb[KNIGHT_INDEX] & them; bb; bb &= bb - 1)
        map |= knight_attacks[__builtin_ctzll(bb)];
    // With no king the loop ends before __builtin_ctzll, which is undefined for zero.
    for (Bitboard bb = board->piece_bb[KING_INDEX] & them; bb; bb &= bb - 1)
        map |= king_attacks[__builtin_ctzll(bb)];
    return map;
}
