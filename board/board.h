// The position record, its encodings and the hash-key tables.
#pragma once

#include <cstddef>
#include <cstdint>

using Bitboard = uint64_t;

// Piece types are one-hot; a black piece also carries the colour bit.
constexpr int PAWN   = 0x01;
constexpr int KNIGHT = 0x02;
constexpr int BISHOP = 0x04;
constexpr int ROOK   = 0x08;
constexpr int QUEEN  = 0x10;
constexpr int KING   = 0x20;
enum PieceIndex : int {
    PAWN_INDEX,
    KNIGHT_INDEX,
    BISHOP_INDEX,
    ROOK_INDEX,
    QUEEN_INDEX,
    KING_INDEX
};

// A colour is written two ways, each with its own type so that one cannot be passed for the
// other: a Colour indexes the per-colour arrays (0 white, 1 black); a ColourBit is what piece
// codes, moves and the side to move carry (0 white, 0x80 black). Convert only through these.
enum Colour : int { WHITE, BLACK };
constexpr Colour COLOURS[2] = {WHITE, BLACK};
enum ColourBit : uint8_t { WHITE_BIT = 0, BLACK_BIT = 0x80 };
constexpr Colour colour_index(ColourBit bit) { return Colour(bit >> 7); }
constexpr ColourBit colour_bit(Colour colour) { return ColourBit(colour << 7); }
constexpr Colour colour_other(Colour colour) { return Colour(colour ^ 1); }
constexpr ColourBit colour_bit_other(ColourBit bit) { return ColourBit(bit ^ BLACK_BIT); }

struct Board {
    Bitboard piece_bb[6];  // by piece index, both colours
    Bitboard unmoved;      // squares whose piece has not moved; carries castling rights
    Bitboard colour_bb[2]; // [0] white, [1] black
    uint64_t hash_key;
    uint64_t pawn_key;
    int16_t material[2];
    uint8_t ep_square; // 0 = none
    uint8_t in_check;
    uint8_t castled[2];
};
static_assert(sizeof(Board) == 96, "Board is copied whole at every move");
static_assert(offsetof(Board, unmoved) == 48);
static_assert(offsetof(Board, colour_bb) == 56);
static_assert(offsetof(Board, hash_key) == 72);
static_assert(offsetof(Board, pawn_key) == 80);
static_assert(offsetof(Board, material) == 88);
static_assert(offsetof(Board, ep_square) == 92);
static_assert(offsetof(Board, in_check) == 93);
static_assert(offsetof(Board, castled) == 94);

// Value indices: 0 none, 1 pawn .. 5 queen, 6 king (the king's 100000 is never summed).
extern const int32_t piece_value[7];
// One-hot type (0..0x20) to piece index, and to value index (king maps to 0).
extern const int8_t type_to_index[0x21];
extern const int8_t type_to_value_index[0x21];
// Material value of a one-hot type, kings 0.
inline int32_t type_value(int type) { return piece_value[type_to_value_index[type]]; }

// The letter of a piece code (type | colour bit) as FEN writes it: "PNBRQK" for white, lower
// case for black; 0 for a code that is no piece.
char piece_letter(int piece);
// The piece code a FEN letter names, 0 for any other character.
int piece_from_letter(char letter);

extern const uint64_t piece_keys[2][6][64];
extern const uint64_t side_key;
extern const uint64_t castle_keys[2][2]; // [colour][wing], wing 0 = queen side
extern const uint64_t ep_keys[64];

constexpr Bitboard FILE_A = 0x0101010101010101ull;
constexpr Bitboard FILE_H = FILE_A << 7;
constexpr Bitboard RANK_1 = 0xFFull;
constexpr Bitboard RANK_8 = RANK_1 << 56;

// Squares the given pawns attack; white's move up the board, black's down.
inline Bitboard pawn_attacks(Bitboard pawns, Colour colour) {
    return colour == WHITE ? ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9)
                           : ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
}

inline int square_rank(int sq) { return sq >> 3; }
// The squares of a back-rank king's rank on one wing of it: the castling rooks' sides, king
// side beyond it (toward h), queen side before it.
inline Bitboard castle_wing(int king_square, bool king_side) {
    const Bitboard rank = RANK_1 << (king_square & 56);
    return rank & (king_side ? ~((2ull << king_square) - 1) : (1ull << king_square) - 1);
}
inline int square_file(int sq) { return sq & 7; }
inline Bitboard board_occupied(const Board* b) { return b->colour_bb[0] | b->colour_bb[1]; }
inline Bitboard board_pieces(const Board* b, Colour colour, int index) {
    return b->piece_bb[index] & b->colour_bb[colour];
}

// Highest set bit, 0 for an empty set (a missing king must not be undefined behaviour).
// 63 ^ clz (rather than 63 - clz) lets the compiler use the bit scan's result directly.
inline int bit_high(Bitboard bb) { return bb ? 63 ^ __builtin_clzll(bb) : 0; }
inline int bit_low(Bitboard bb) { return bb ? __builtin_ctzll(bb) : 0; }
inline int bit_count(Bitboard bb) { return __builtin_popcountll(bb); }

void clear_board(Board* board);
void setup_start_position(Board* board);
void recount_material(Board* board);
// Piece code (type | colour bit) on a square, 0 when empty.
int board_piece_at(const Board* board, int square);
// Key recomputed from scratch: what the incremental keys must always equal.
uint64_t board_compute_hash(const Board* board, ColourBit side_to_move);
uint64_t board_compute_pawn_key(const Board* board);
