/*
 * Writes a board out as the placement and castling fields of a FEN text, choosing castling letters
 * that read_fen resolves to the same rook.
 */
#include <string>

#include "board/board.h"
#include "board/fen.h"

std::string fen_placement(const Board* board) {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            int piece = board_piece_at(board, 8 * rank + file);
            if (!piece) {
                ++empty;
                continue;
            }
            // A pending run goes out before the piece that ends it: king e1 and rook h1 alone give
            // "4K2R".
            if (empty) text += char('0' + empty);
            empty = 0;
            text += piece_letter(piece);
        }
        if (empty) text += char('0' + empty);
        if (rank) text += '/';
    }
    return text;
}

namespace {
// One wing's letter: K or Q (k, q) for the outermost rook of that wing, else its file.
void add_castle_letter(std::string* text, const Board* board, Colour colour, bool king_side) {
    const Bitboard rank = RANK_1 << (colour ? 56 : 0);
    // Without an unmoved king on its back rank there is no right, and bit_low would return square
    // 0 for the empty set.
    const Bitboard king = board_pieces(board, colour, KING_INDEX) & board->unmoved & rank;
    if (!king) return;
    const Bitboard side  = castle_wing(bit_low(king), king_side);
    // Moved rooks count here, because the reader takes K or Q as the outermost rook whatever its
    // history. With the king on e1, an unmoved rook on g1 and a moved one on h1, square 6 differs
    // from outermost 7, so the letter is G.
    const Bitboard rooks = board_pieces(board, colour, ROOK_INDEX) & side;
    const Bitboard rook  = rooks & board->unmoved;
    if (!rook) return;
    const int square    = king_side ? bit_high(rook) : bit_low(rook);
    const int outermost = king_side ? bit_high(rooks) : bit_low(rooks);
    const char letter   = square == outermost ? (king_side ? 'K' : 'Q') : char('A' + (square & 7));
    *text += colour ? char(letter | 0x20) : letter;
}
} // namespace

std::string fen_castling(const Board* board) {
    std::string text;
    for (Colour colour : COLOURS) {
        add_castle_letter(&text, board, colour, true);
        add_castle_letter(&text, board, colour, false);
    }
    return text.empty() ? "-" : text;
}
