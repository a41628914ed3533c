#include "search/exchange.h"

#include <algorithm>

#include "board/tables.h"

namespace {
// Attackers of the square among the pieces still standing on `occupied`. Pawns of a colour
// attack the square from where a pawn of the other colour would capture.
Bitboard attackers_within(const Board* board, int square, Bitboard occupied) {
    const Bitboard pawns  = board->piece_bb[PAWN_INDEX];
    const Bitboard queens = board->piece_bb[QUEEN_INDEX];
    Bitboard attackers    = pawn_attack_table[BLACK][square] & pawns & board->colour_bb[WHITE];
    attackers |= pawn_attack_table[WHITE][square] & pawns & board->colour_bb[BLACK];
    attackers |= knight_attacks[square] & board->piece_bb[KNIGHT_INDEX];
    attackers |= king_attacks[square] & board->piece_bb[KING_INDEX];
    attackers |= rook_attacks_from(square, occupied) & (board->piece_bb[ROOK_INDEX] | queens);
    attackers |= bishop_attacks_from(square, occupied) & (board->piece_bb[BISHOP_INDEX] | queens);
    return attackers & occupied;
}

// Exchange values by piece index; the king is worth nothing in an exchange.
constexpr int exchange_value[6] = {100, 325, 325, 550, 975, 0};

// Value of the piece on the square, 0 when empty. The bitboards are disjoint, so the piece's
// one-hot type gathers without branches; the king's bit stands in for an empty square, as
// both are worth nothing.
int value_at(const Board* board, int square) {
    unsigned type = 1u << KING_INDEX;
    for (int index = 0; index < KING_INDEX; ++index)
        type |= unsigned((board->piece_bb[index] >> square) & 1) << index;
    return exchange_value[__builtin_ctz(type)];
}

} // namespace

// The exchange is played on the occupancy alone: every capture empties the capturer's
// square, and the target square only ever changes its occupant, whose kind is tracked
// apart. That is the board copy's sequence without copying or editing a board.
// Emptying a square can only uncover a slider behind it on the same line through the
// target, so after each capture only that line's sliders are looked up again; the
// attacker set stays what a full recount would give.
int static_exchange(const Board* board, Move move) {
    const int to           = move_to(move);
    const int from         = move_from(move);
    const Bitboard* pieces = board->piece_bb;
    // Occupancy the attacks see: the target square never blocks a line through itself.
    Bitboard occupied       = board_occupied(board) & ~(1ull << from) & ~(1ull << to);
    const Bitboard straight = pieces[ROOK_INDEX] | pieces[QUEEN_INDEX];
    const Bitboard diagonal = pieces[BISHOP_INDEX] | pieces[QUEEN_INDEX];

    int gain[34];
    // The victim is what stands on the target: an en-passant capture finds it empty.
    gain[0]            = value_at(board, to);
    int on_target      = exchange_value[type_to_index[move_piece(move)]];
    Colour side        = colour_other(move_colour(move));
    Bitboard attackers = attackers_within(board, to, occupied);
    // Most captures meet no recapture: the victim is won outright.
    if (!(attackers & board->colour_bb[side])) return gain[0];
    int counted = 0;
    for (;;) {
        gain[counted + 1]  = on_target - gain[counted];
        const Bitboard own = attackers & board->colour_bb[side];
        if (!own) break;
        int chosen = 0;
        while (!(own & pieces[chosen]))
            ++chosen;
        const int source          = bit_high(own & pieces[chosen]);
        const Bitboard source_bit = 1ull << source;
        occupied &= ~source_bit;
        attackers &= ~source_bit;
        on_target = exchange_value[chosen];
        if (chosen == KING_INDEX) {
            // A king may not capture into an attack; knights and kings hide no slider.
            if (attackers) break;
        } else if (chosen != KNIGHT_INDEX) {
            bool on_rank_or_file =
                square_file(source) == square_file(to) || square_rank(source) == square_rank(to);
            if (on_rank_or_file)
                attackers |= rook_attacks_from(to, occupied) & straight & occupied;
            else
                attackers |= bishop_attacks_from(to, occupied) & diagonal & occupied;
        }
        ++counted;
        side = colour_other(side);
    }
    for (int k = counted; k >= 1; --k)
        gain[k - 1] = std::min(gain[k - 1], -gain[k]);
    return gain[0];
}
