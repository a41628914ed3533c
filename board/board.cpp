/*
 * Turns piece codes into letters and back, and fills or derives the redundant parts of a Board
 * from its bitboards. The bitboards are the source: board_piece_at reads a square from them,
 * recount_material sums what it returns, and the two key functions walk the piece sets. Material
 * and keys must therefore be computed after the pieces are placed, as setup_start_position does.
 */
#include "board/board.h"

#include <cstring>

const int32_t piece_value[7] = {0, 100, 325, 325, 550, 975, 100000};

// C++ has no designated array initialisers; unlisted entries are never indexed.
// clang-format off
const int8_t type_to_index[0x21] = {
    0, PAWN_INDEX, KNIGHT_INDEX, 0, BISHOP_INDEX, 0, 0, 0, ROOK_INDEX, 0, 0, 0, 0, 0, 0, 0,
    QUEEN_INDEX, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, KING_INDEX,
};
const int8_t type_to_value_index[0x21] = {
    0, 1, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,
    5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

namespace {
constexpr char PIECE_LETTERS[] = "PNBRQK"; // white's, by piece index
constexpr char LOWER_CASE      = 0x20;     // the ASCII bit that makes a letter black's
} // namespace

char piece_letter(int piece) {
    int type = piece & 0x3F;
    // A valid type has exactly one bit, so type & (type - 1) is zero for it. Zero must go too,
    // since counting its trailing zeros is undefined. Code 0x82 passes as type 2, index 1, and
    // gives 'n'.
    if (!type || (type & (type - 1))) return 0;
    char letter = PIECE_LETTERS[__builtin_ctz(type)];
    return piece & BLACK_BIT ? letter | LOWER_CASE : letter;
}

int piece_from_letter(char letter) {
    for (int index = PAWN_INDEX; index <= KING_INDEX; ++index) {
        if (letter == PIECE_LETTERS[index]) return 1 << index;
        if (letter == (PIECE_LETTERS[index] | LOWER_CASE)) return (1 << index) | BLACK_BIT;
    }
    return 0;
}

void clear_board(Board* board) { std::memset(board, 0, sizeof(Board)); }

int board_piece_at(const Board* board, int square) {
    Bitboard bit = 1ull << square;
    int colour   = (board->colour_bb[1] & bit) ? BLACK_BIT : 0;
    // The first set that holds the square decides, which relies on the six piece bitboards being
    // disjoint.
    for (int index = 0; index < 6; ++index)
        if (board->piece_bb[index] & bit) return (1 << index) | colour;
    return 0;
}

void recount_material(Board* board) {
    board->material[0] = board->material[1] = 0;
    for (int sq = 0; sq < 64; ++sq) {
        int piece = board_piece_at(board, sq);
        // The shift by 7 turns the colour bit into the array index: 0x88, a black rook, adds 550
        // to material[1].
        if (piece) board->material[piece >> 7] += type_value(piece & 0x3F);
    }
}

uint64_t board_compute_pawn_key(const Board* board) {
    uint64_t key = 0;
    for (Colour colour : COLOURS)
        for (Bitboard bb = board_pieces(board, colour, PAWN_INDEX); bb; bb &= bb - 1)
            key ^= piece_keys[colour][PAWN_INDEX][__builtin_ctzll(bb)];
    return key;
}

uint64_t board_compute_hash(const Board* board, ColourBit side_to_move) {
    uint64_t key = 0;
    for (Colour colour : COLOURS)
        for (int index = 0; index < 6; ++index)
            for (Bitboard bb = board_pieces(board, colour, index); bb; bb &= bb - 1)
                key ^= piece_keys[colour][index][__builtin_ctzll(bb)];
    if (side_to_move) key ^= side_key;
    // The entry for ep_square goes in even when it is 0, so make_move can swap the old entry for
    // the new one without a branch.
    return key ^ ep_keys[board->ep_square & 63];
}

void setup_start_position(Board* board) {
    clear_board(board);
    board->piece_bb[PAWN_INDEX]   = 0x00FF00000000FF00ull;
    board->piece_bb[KNIGHT_INDEX] = 0x4200000000000042ull;
    board->piece_bb[BISHOP_INDEX] = 0x2400000000000024ull;
    board->piece_bb[ROOK_INDEX]   = 0x8100000000000081ull;
    board->piece_bb[QUEEN_INDEX]  = 0x0800000000000008ull;
    board->piece_bb[KING_INDEX]   = 0x1000000000000010ull;
    board->colour_bb[WHITE]       = 0x000000000000FFFFull;
    board->colour_bb[BLACK]       = 0xFFFF000000000000ull;
    board->unmoved                = 0xFFFF00000000FFFFull;
    board->hash_key               = board_compute_hash(board, WHITE_BIT);
    board->pawn_key               = board_compute_pawn_key(board);
    // Per side: 8 x 100 + 4 x 325 + 2 x 550 + 975 = 4175, the sum recount_material would give.
    board->material[0] = board->material[1] = 4175;
}
