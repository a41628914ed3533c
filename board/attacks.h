// Attack queries on a board: is a square attacked, is a king in check.
#pragma once

#include "board/board.h"
#include "board/tables.h"

// Whether colour attacks the square, its sliders seeing the board through `occ` (castling
// judges attacks with its rook lifted off). Inline: the legality test after every move.
inline int square_attacked_through(const Board* board, int square, ColourBit colour, Bitboard occ) {
    Colour c          = colour_index(colour);
    Bitboard them     = board->colour_bb[c];
    Bitboard queens   = board->piece_bb[QUEEN_INDEX];
    Bitboard straight = (board->piece_bb[ROOK_INDEX] | queens) & them;
    Bitboard diagonal = (board->piece_bb[BISHOP_INDEX] | queens) & them;
    // The line lookups only matter when an enemy slider stands on one of the square's lines.
    if (queen_rays[square] & (straight | diagonal)) {
        if (rook_attacks_from(square, occ) & straight) return 1;
        if (bishop_attacks_from(square, occ) & diagonal) return 1;
    }
    if (((knight_attacks[square] & board->piece_bb[KNIGHT_INDEX]) |
         (king_attacks[square] & board->piece_bb[KING_INDEX])) &
        them)
        return 1;
    // A pawn of colour c attacks the square from where a pawn of the other colour would capture.
    return (pawn_attack_table[colour_other(c)][square] & board->piece_bb[PAWN_INDEX] & them) != 0;
}

inline int square_attacked(const Board* board, int square, ColourBit colour) {
    return square_attacked_through(board, square, colour, board_occupied(board));
}

// The legality test after a move: is colour's king attacked by the other side? A side
// without a king is never in check.
inline int king_attacked(const Board* board, ColourBit colour) {
    Bitboard king = board->piece_bb[KING_INDEX] & board->colour_bb[colour_index(colour)];
    return king ? square_attacked(board, bit_high(king), colour_bit_other(colour)) : 0;
}
