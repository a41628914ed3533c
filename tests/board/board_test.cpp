/*
 * Checks the board's basics against values worked out by hand: the start position's fields, the
 * material of a cleared board, the castling and en-passant keys, and the piece letters in both
 * directions.
 */
#include <gtest/gtest.h>

#include "board/board.h"

TEST(Board, StartPositionFields) {
    Board b;
    setup_start_position(&b);
    // One bit for each piece still at home: ranks 1 and 2 are the low 16 bits, ranks 7 and 8 the
    // high 16.
    EXPECT_EQ(b.unmoved, 0xFFFF00000000FFFFull);
    EXPECT_EQ(b.material[0], 4175);
    EXPECT_EQ(b.material[1], 4175);
    EXPECT_EQ(b.ep_square, 0);
    EXPECT_EQ(b.in_check, 0);
    EXPECT_EQ(b.castled[0] | b.castled[1], 0);
    uint64_t pawns = 0;
    // White's pawns stand on 8 to 15 and Black's 40 squares higher, on 48 to 55.
    for (int sq = 8; sq < 16; ++sq)
        pawns ^= piece_keys[0][PAWN_INDEX][sq] ^ piece_keys[1][PAWN_INDEX][sq + 40];
    EXPECT_EQ(b.pawn_key, pawns);
    Board copy = b;
    recount_material(&copy);
    EXPECT_EQ(copy.material[0], 4175);
}

TEST(Board, ClearedBoardHasNoMaterial) {
    Board b;
    setup_start_position(&b);
    clear_board(&b);
    recount_material(&b);
    EXPECT_EQ(b.material[0], 0);
    EXPECT_EQ(b.material[1], 0);
}

TEST(Board, CastleKeysAreTheRookMoves) {
    // XORing this one key lifts the rook off h1 (7) and puts it on f1 (5).
    EXPECT_EQ(castle_keys[0][1], piece_keys[0][ROOK_INDEX][7] ^ piece_keys[0][ROOK_INDEX][5]);
    EXPECT_EQ(castle_keys[1][0], piece_keys[1][ROOK_INDEX][56] ^ piece_keys[1][ROOK_INDEX][59]);
    // Square 0 stands for no en-passant square, so its key must leave a hash unchanged.
    EXPECT_EQ(ep_keys[0], 0u);
    EXPECT_NE(ep_keys[20], 0u);
}

TEST(Board, PieceLettersAreFensAndReadBack) {
    const char fen_letters[] = "PNBRQKpnbrqk";
    const int types[]        = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
    for (int i = 0; i < 12; ++i) {
        int piece = types[i % 6] | (i < 6 ? 0 : BLACK_BIT);
        EXPECT_EQ(piece_letter(piece), fen_letters[i]) << piece;
        EXPECT_EQ(piece_from_letter(fen_letters[i]), piece) << fen_letters[i];
    }
    // Codes that are no piece have no letter, and other characters name no piece.
    for (int code : {0, PAWN | KNIGHT, 0x3F, int(BLACK_BIT)})
        EXPECT_EQ(piece_letter(code), 0) << code;
    for (char c : {'x', 'X', 'a', 'Z', '1', '/', '+', ' ', '\0'})
        EXPECT_EQ(piece_from_letter(c), 0) << int(c);
}
