/*
 * Builds a position's book key by XORing one table number for each piece on its square, each
 * castling flag, the en passant file and the turn. The flags and the file come from functions of
 * their own, which hold the format's conditions, and polyglot_key turns their results into table
 * indices. The board is only read.
 */
#include "board/polyglot_key.h"

namespace {

// The table's layout: 12 kinds of 64 squares fill 0 to 767, then come 4 castling flags, 8 en
// passant files and the turn number at 780, the last of 781.
constexpr int CASTLE_OFFSET = 768, EP_OFFSET = 772, TURN_OFFSET = 780;

// The format numbers kinds black pawn 0, white pawn 1, black knight 2, ... white king 11.
int piece_kind(int index, Colour colour) { return 2 * index + (colour == WHITE); }

bool unmoved_piece(const Board* board, Colour colour, int index, int square) {
    const Bitboard bit = 1ull << square;
    return (board->unmoved & board_pieces(board, colour, index) & bit) != 0;
}

} // namespace

int polyglot_castle_flags(const Board* board) {
    int flags = 0;
    for (Colour colour : COLOURS) {
        const int home = colour == WHITE ? 0 : 56;
        if (!unmoved_piece(board, colour, KING_INDEX, home + 4)) continue;
        if (unmoved_piece(board, colour, ROOK_INDEX, home + 7)) flags |= 1 << (2 * colour);
        if (unmoved_piece(board, colour, ROOK_INDEX, home + 0)) flags |= 2 << (2 * colour);
    }
    return flags;
}

int polyglot_ep_file(const Board* board, ColourBit side_to_move) {
    const Colour mover = colour_index(side_to_move);
    const int ep       = board->ep_square;
    // The square behind a double step is on the third rank from the side that made it.
    if (ep == 0 || square_rank(ep) != (mover == WHITE ? 5 : 2)) return -1;
    const int pushed          = mover == WHITE ? ep - 8 : ep + 8;
    const Bitboard pushed_bit = 1ull << pushed;
    // Clearing the edge file before each shift stops a pawn on file a or h from wrapping onto a
    // neighbouring rank. With ep_square e3 (20) and black to move, the pushed pawn is on e4 (28)
    // and the squares beside it are d4 and f4.
    const Bitboard beside     = ((pushed_bit & ~FILE_A) >> 1) | ((pushed_bit & ~FILE_H) << 1);
    return beside & board_pieces(board, mover, PAWN_INDEX) ? square_file(ep) : -1;
}

uint64_t polyglot_key(const Board* board, ColourBit side_to_move) {
    uint64_t key = 0;
    for (Colour colour : COLOURS)
        for (int index = PAWN_INDEX; index <= KING_INDEX; ++index)
            for (Bitboard bb = board_pieces(board, colour, index); bb; bb &= bb - 1)
                key ^= polyglot_random[64 * piece_kind(index, colour) + bit_low(bb)];
    const int flags = polyglot_castle_flags(board);
    for (int flag = 0; flag < 4; ++flag)
        if (flags & (1 << flag)) key ^= polyglot_random[CASTLE_OFFSET + flag];
    if (int file = polyglot_ep_file(board, side_to_move); file >= 0)
        key ^= polyglot_random[EP_OFFSET + file];
    if (side_to_move == WHITE_BIT) key ^= polyglot_random[TURN_OFFSET];
    return key;
}
