#include "search/exchange.h"

#include <algorithm>

#include "movegen/tables.h"

Bitboard square_attackers(const Board* board, int square) {
    const Bitboard occupied    = board_occupied(board);
    const Bitboard white_pawns = board_pieces(board, WHITE, PAWN_INDEX);
    const Bitboard black_pawns = board_pieces(board, BLACK, PAWN_INDEX);
    const int file             = square_file(square);
    Bitboard attackers         = 0;
    if (file != 7 && square >= 7) attackers |= white_pawns & (1ull << (square - 7));
    if (file != 0 && square >= 9) attackers |= white_pawns & (1ull << (square - 9));
    if (file != 7 && square + 9 <= 63) attackers |= black_pawns & (1ull << (square + 9));
    if (file != 0 && square + 7 <= 63) attackers |= black_pawns & (1ull << (square + 7));
    attackers |= knight_attacks[square] & board->piece_bb[KNIGHT_INDEX];
    attackers |= king_attacks[square] & board->piece_bb[KING_INDEX];
    const Bitboard queens = board->piece_bb[QUEEN_INDEX];
    attackers |= rook_attacks_from(square, occupied) & (board->piece_bb[ROOK_INDEX] | queens);
    attackers |= bishop_attacks_from(square, occupied) & (board->piece_bb[BISHOP_INDEX] | queens);
    return attackers;
}

namespace {
// Exchange values by piece index; the king is worth nothing in an exchange.
constexpr int exchange_value[6] = {100, 325, 325, 550, 975, 0};

// Piece index on the square, -1 when empty.
int piece_index_at(const Board* board, int square) {
    const Bitboard bit = 1ull << square;
    for (int index = 0; index < 6; ++index)
        if (board->piece_bb[index] & bit) return index;
    return -1;
}

void remove_piece(Board* board, int square) {
    const Bitboard keep = ~(1ull << square);
    for (Bitboard& bb : board->piece_bb)
        bb &= keep;
    board->colour_bb[0] &= keep;
    board->colour_bb[1] &= keep;
}

void put_piece(Board* board, int square, int colour, int index) {
    board->piece_bb[index] |= 1ull << square;
    board->colour_bb[colour] |= 1ull << square;
}
} // namespace

int static_exchange(const Board* original, Move move) {
    Board board            = *original;
    const int to           = move_to(move);
    const int from         = move_from(move);
    const int mover_colour = move_colour(move);
    const int mover_index  = type_to_index[move_piece(move)];

    // The victim is what stands on the target: an en-passant capture finds it empty.
    const int victim = piece_index_at(&board, to);
    remove_piece(&board, to);
    remove_piece(&board, from);
    put_piece(&board, to, mover_colour, mover_index);

    int gain[34];
    gain[0]            = victim < 0 ? 0 : exchange_value[victim];
    int on_target      = mover_index;
    int side           = mover_colour ^ 1;
    Bitboard attackers = square_attackers(&board, to);
    int counted        = 0;
    for (;;) {
        gain[counted + 1]  = exchange_value[on_target] - gain[counted];
        const Bitboard own = attackers & board.colour_bb[side];
        if (!own) break;
        int chosen = 0;
        while (!(own & board.piece_bb[chosen]))
            ++chosen;
        const int source = bit_high(own & board.piece_bb[chosen]);
        remove_piece(&board, to);
        remove_piece(&board, source);
        put_piece(&board, to, side, chosen);
        on_target = chosen;
        // Knights and kings hide no slider behind them.
        if (chosen == KNIGHT_INDEX || chosen == KING_INDEX)
            attackers &= ~(1ull << source);
        else
            attackers = square_attackers(&board, to);
        if (chosen == KING_INDEX && attackers) break;
        ++counted;
        side ^= 1;
    }
    for (int k = counted; k >= 1; --k)
        gain[k - 1] = std::min(gain[k - 1], -gain[k]);
    return gain[0];
}
