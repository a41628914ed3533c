// FEN reader: lenient, never rejects a text, but never builds a Board that breaks its invariants.
#include "board/fen.h"

#include <cstring>

#include "board/game.h"

namespace {

// Over-long ranks or too many ranks would place pieces off the board or on a square already
// taken (which would break the disjoint bitboards and cancel keys); such pieces are dropped.
void place_piece(Board* board, int square, int piece) {
    if (square < 0 || square > 63) return;
    Bitboard bit = 1ull << square;
    if (board_occupied(board) & bit) return;
    int colour = piece >> 7, index = type_to_index[piece & 0x3F];
    board->piece_bb[index] |= bit;
    board->colour_bb[colour] |= bit;
    board->hash_key ^= piece_keys[colour][index][square];
    if (index == PAWN_INDEX) board->pawn_key ^= piece_keys[colour][index][square];
}

const char* read_placement(Board* board, const char* p) {
    if (*p == ' ' || *p == 0) return p;
    int square = 56;
    for (; *p && *p != ' '; ++p) {
        if (*p == '/') {
            square -= 16;
        } else if (*p >= '1' && *p <= '8') {
            square += *p - '0';
        } else if (int piece = piece_from_letter(*p)) {
            place_piece(board, square, piece);
            square += 1;
        }
        // Keep the cursor in a range where the arithmetic cannot overflow on absurd texts.
        if (square > 1000) square = 1000;
        if (square < -1000) square = -1000;
    }
    return p;
}

const char* skip_spaces(const char* p) {
    while (*p == ' ')
        ++p;
    return p;
}

// The king and rook squares a castling letter grants: K or Q the outermost rook on that
// wing of the king, a file letter the rook on that file (Shredder-FEN, and X-FEN's inner
// rooks); upper case white, lower case black. None unless the king stands on its back rank
// and the rook is there: the generator must never castle a piece that is not there.
Bitboard castle_right(const Board* board, char letter) {
    const Colour colour = letter >= 'a' ? BLACK : WHITE;
    const char lower    = char(letter | 0x20);
    const Bitboard rank = RANK_1 << (colour ? 56 : 0);
    const Bitboard king = board_pieces(board, colour, KING_INDEX) & rank;
    if (!king) return 0;
    const int k           = bit_low(king);
    const Bitboard rooks  = board_pieces(board, colour, ROOK_INDEX) & rank;
    const Bitboard beyond = rooks & castle_wing(k, true), before = rooks & castle_wing(k, false);
    Bitboard rook = 0;
    if (lower == 'k')
        rook = beyond ? 1ull << bit_high(beyond) : 0;
    else if (lower == 'q')
        rook = before ? 1ull << bit_low(before) : 0;
    else if (lower >= 'a' && lower <= 'h')
        rook = rooks & (FILE_A << (lower - 'a'));
    return rook ? king | rook : 0;
}

// One castling rook a wing: a later letter for the same wing replaces the earlier one.
void grant_castle_right(Board* board, Bitboard right) {
    const Bitboard king = right & board->piece_bb[KING_INDEX];
    const Bitboard rook = right & ~king;
    const Bitboard wing = castle_wing(bit_low(king), rook > king);
    board->unmoved &= ~(wing & board->piece_bb[ROOK_INDEX]);
    board->unmoved |= right;
}

const char* read_castling(Board* board, const char* p) {
    for (; *p && *p != ' '; ++p)
        if (Bitboard right = castle_right(board, *p)) grant_castle_right(board, right);
    return *p ? p + 1 : p;
}

// Only a real square name is taken; anything else would index the key tables out of range.
void read_en_passant(Board* board, const char* p) {
    if (p[0] < 'a' || p[0] > 'h' || p[1] < '1' || p[1] > '8') return;
    board->ep_square = (p[0] - 'a') + 8 * (p[1] - '1');
    board->hash_key ^= ep_keys[board->ep_square];
}

} // namespace

void read_fen(Game* game, const char* text) {
    if (!text) return;
    game->ply_count     = 0;
    game->current_board = game->board_history;
    Board* board        = game->current_board;
    clear_board(board);

    const char* p = read_placement(board, text);
    board->unmoved =
        board_occupied(board) & ~board->piece_bb[ROOK_INDEX] & ~board->piece_bb[KING_INDEX];

    p                  = skip_spaces(p);
    game->side_to_move = WHITE_BIT;
    if (*p == 'b') {
        game->side_to_move = BLACK_BIT;
        board->hash_key ^= side_key;
    }
    if (*p) ++p;

    p = skip_spaces(p);
    p = read_castling(board, p);

    p = skip_spaces(p);
    if (*p != '-') read_en_passant(board, p);

    recount_material(board);
    std::memset(game->repetition_counts, 0, sizeof(game->repetition_counts));
    game_repetition_slot(game, board->hash_key) = 1;
}
