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

// A right is granted only with the king on its home square and its rook on the corner:
// anything else would let the generator castle a king or rook that is not there.
Bitboard castle_right(const Board* board, Colour colour, int corner) {
    int king_square = colour ? 60 : 4;
    Bitboard king   = board_pieces(board, colour, KING_INDEX);
    Bitboard rooks  = board_pieces(board, colour, ROOK_INDEX);
    if (!(king & (1ull << king_square)) || !(rooks & (1ull << corner))) return 0;
    return (1ull << king_square) | (1ull << corner);
}

const char* read_castling(Board* board, const char* p) {
    for (; *p && *p != ' '; ++p) {
        switch (*p) {
        case 'K':
            board->unmoved |= castle_right(board, WHITE, 7);
            break;
        case 'Q':
            board->unmoved |= castle_right(board, WHITE, 0);
            break;
        case 'k':
            board->unmoved |= castle_right(board, BLACK, 63);
            break;
        case 'q':
            board->unmoved |= castle_right(board, BLACK, 56);
            break;
        }
    }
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
