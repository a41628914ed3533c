#include "search/exchange.h"

#include <algorithm>

#include "movegen/tables.h"

namespace {
// Attackers of the square among the pieces still standing on `occupied`.
Bitboard attackers_within(const Board* board, int square, Bitboard occupied) {
    const Bitboard white_pawns = board_pieces(board, WHITE, PAWN_INDEX) & occupied;
    const Bitboard black_pawns = board_pieces(board, BLACK, PAWN_INDEX) & occupied;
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
    return attackers & occupied;
}

// Exchange values by piece index; the king is worth nothing in an exchange.
constexpr int exchange_value[6] = {100, 325, 325, 550, 975, 0};

// Piece index on the square, -1 when empty.
int piece_index_at(const Board* board, int square) {
    const Bitboard bit = 1ull << square;
    for (int index = 0; index < 6; ++index)
        if (board->piece_bb[index] & bit) return index;
    return -1;
}
} // namespace

Bitboard square_attackers(const Board* board, int square) {
    return attackers_within(board, square, board_occupied(board));
}

// The exchange is played on the occupancy alone: every capture empties the capturer's
// square, and the target square only ever changes its occupant, whose kind is tracked
// apart. That is the board copy's sequence without copying or editing a board.
int static_exchange(const Board* board, Move move) {
    const int to   = move_to(move);
    const int from = move_from(move);
    // The victim is what stands on the target: an en-passant capture finds it empty.
    const int victim  = piece_index_at(board, to);
    Bitboard occupied = (board_occupied(board) & ~(1ull << from)) | (1ull << to);

    int gain[34];
    gain[0]            = victim < 0 ? 0 : exchange_value[victim];
    int on_target      = type_to_index[move_piece(move)];
    int side           = move_colour(move) ^ 1;
    Bitboard attackers = attackers_within(board, to, occupied & ~(1ull << to));
    int counted        = 0;
    for (;;) {
        gain[counted + 1]  = exchange_value[on_target] - gain[counted];
        const Bitboard own = attackers & board->colour_bb[side];
        if (!own) break;
        int chosen = 0;
        while (!(own & board->piece_bb[chosen]))
            ++chosen;
        const int source = bit_high(own & board->piece_bb[chosen]);
        occupied &= ~(1ull << source);
        on_target = chosen;
        // Knights and kings hide no slider behind them.
        if (chosen == KNIGHT_INDEX || chosen == KING_INDEX)
            attackers &= ~(1ull << source);
        else
            attackers = attackers_within(board, to, occupied & ~(1ull << to));
        if (chosen == KING_INDEX && attackers) break;
        ++counted;
        side ^= 1;
    }
    for (int k = counted; k >= 1; --k)
        gain[k - 1] = std::min(gain[k - 1], -gain[k]);
    return gain[0];
}
