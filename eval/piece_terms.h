// Knight, bishop and rook placement through cached piece tables, mobility, and the
// attack sets the king and mobility terms need. Scores are White's view.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/game.h"
#include "board/tables.h"
#include "eval/bit_sets.h"
#include "eval/cache_keys.h"
#include "eval/caches.h"
#include "eval/evaluator.h"
#include "eval/pawn_structure.h"

// Per-evaluation attack sets by colour; each piece routine sets its own (to 0 without such
// pieces). Only the bishops' x-rays are kept: they score, the rooks' and queens' would not
// be read.
struct AttackSets {
    Bitboard pawns[2];
    Bitboard knights[2];
    Bitboard bishops[2];
    Bitboard rooks[2];
    Bitboard queens[2];
    Bitboard bishop_xrays[2];
};

// The rook-table slot of the current position, keyed as cache_keys.h says.
// kings: [0] white king square, [1] black king square.
[[gnu::always_inline]] inline TableCacheSlot rook_table_slot(const Evaluator* eval,
                                                             const int kings[2]) {
    const Board* board = eval->game->current_board;
    return table_cache_locate(eval->rook_cache, rook_table_key(board, kings[WHITE], kings[BLACK]));
}

// Table construction on a cache miss; both colours, a rook entry's key left alone.
void knight_tables_build(const Board* board, const PawnRecord* record, PieceTables* tables);
void bishop_tables_build(const Board* board, const PawnRecord* record, PieceTables* tables);
void rook_tables_build(const Board* board, const PawnRecord* record, const int kings[2],
                       PieceTableEntry* entry);

// The scoring below runs at nearly every evaluation, once each; it is inline so that the
// evaluation holds it without calls (only the table builds stay out of line).

constexpr Bitboard PIECE_RING = named_bit("c3") | named_bit("d3") | named_bit("e3") |
                                named_bit("f3") | named_bit("c4") | named_bit("f4") |
                                named_bit("c5") | named_bit("f5") | named_bit("c6") |
                                named_bit("d6") | named_bit("e6") | named_bit("f6");

[[gnu::always_inline]] inline int32_t knight_terms(Evaluator* eval, const PawnRecord* record,
                                                   Bitboard attacks[2]) {
    const Board* board = eval->game->current_board;
    attacks[WHITE] = attacks[BLACK] = 0;
    if (!board->piece_bb[KNIGHT_INDEX]) return 0;
    const PieceTables* e =
        pawn_tables(eval->pawn_cache, record, KNIGHT_TABLES,
                    [&](PieceTables* out) { knight_tables_build(board, record, out); });
    int32_t score = 0;
    for (Colour c : COLOURS) {
        const int8_t* table = c == WHITE ? e->white_table : e->black_table;
        int32_t sum         = 0;
        for (Bitboard set = board_pieces(board, c, KNIGHT_INDEX); set;) {
            int sq = pop_low(set);
            sum += table[sq];
            attacks[c] |= knight_attacks[sq];
        }
        score += c == WHITE ? sum : -sum;
    }
    return score;
}

[[gnu::always_inline]] inline int32_t bishop_side_score(const Board* board, const int8_t table[64],
                                                        Colour colour, Bitboard occ,
                                                        Bitboard& attacks, Bitboard& xrays) {
    Bitboard bishops = board_pieces(board, colour, BISHOP_INDEX);
    int32_t sum      = 0;
    Bitboard seen = 0, behind = 0;
    for (Bitboard set = bishops; set;) {
        int sq = pop_low(set);
        sum += table[sq];
        seen |= bishop_attacks_from(sq, occ);
        behind |= bishop_xrays_from(sq, occ);
    }
    attacks = seen;
    xrays   = behind;
    return sum + bit_count(seen) + bit_count(seen & PIECE_RING) + bit_count(seen & CENTRE) +
           bit_count(behind & PIECE_RING) / 2;
}

[[gnu::always_inline]] inline int32_t bishop_terms(Evaluator* eval, const PawnRecord* record,
                                                   Bitboard attacks[2], Bitboard xrays[2]) {
    const Board* board = eval->game->current_board;
    attacks[WHITE] = attacks[BLACK] = xrays[WHITE] = xrays[BLACK] = 0;
    if (!board->piece_bb[BISHOP_INDEX]) return 0;
    const PieceTables* e =
        pawn_tables(eval->pawn_cache, record, BISHOP_TABLES,
                    [&](PieceTables* out) { bishop_tables_build(board, record, out); });
    Bitboard occ = board_occupied(board);
    return bishop_side_score(board, e->white_table, WHITE, occ, attacks[WHITE], xrays[WHITE]) -
           bishop_side_score(board, e->black_table, BLACK, occ, attacks[BLACK], xrays[BLACK]);
}

// Taking the rooks from h8 down, the pair bonus needs a rook that attacks one taken after
// it; rooks see each other both ways, so that is any two rooks seeing each other, and the
// last two taken are the two on the lowest squares.
[[gnu::always_inline]] inline int32_t rook_side_score(const Board* board, const int8_t table[64],
                                                      Colour colour, Bitboard occ,
                                                      Bitboard& attacks) {
    Bitboard rooks = board_pieces(board, colour, ROOK_INDEX);
    int32_t sum    = 0;
    Bitboard seen  = 0;
    bool connected = false;
    for (Bitboard set = rooks; set;) {
        int sq        = pop_low(set);
        Bitboard hits = rook_attacks_from(sq, occ);
        sum += table[sq] + bit_count(hits) - 7;
        connected |= (hits & rooks) != 0;
        seen |= hits;
    }
    attacks = seen;
    if (connected) {
        int lowest = bit_low(rooks), second = bit_low(rooks & (rooks - 1));
        if ((lowest & 7) == (second & 7))
            sum += 10;
        else if ((lowest >> 3) == (second >> 3))
            sum += 5;
    }
    return sum;
}

[[gnu::always_inline]] inline int32_t rook_terms(Evaluator* eval, const PawnRecord* record,
                                                 const int kings[2], TableCacheSlot tables,
                                                 Bitboard attacks[2]) {
    const Board* board = eval->game->current_board;
    attacks[WHITE] = attacks[BLACK] = 0;
    if (!board->piece_bb[ROOK_INDEX]) return 0;
    const PieceTableEntry* e = table_slot_tables(
        tables, [&](PieceTableEntry* out) { rook_tables_build(board, record, kings, out); });
    Bitboard occ = board_occupied(board);
    return rook_side_score(board, e->white_table, WHITE, occ, attacks[WHITE]) -
           rook_side_score(board, e->black_table, BLACK, occ, attacks[BLACK]);
}

// The queens score nothing of their own; their attack sets serve the king and mobility terms.
[[gnu::always_inline]] inline void queen_attacks(const Evaluator* eval, Bitboard attacks[2]) {
    const Board* board = eval->game->current_board;
    Bitboard queens    = board->piece_bb[QUEEN_INDEX];
    attacks[WHITE] = attacks[BLACK] = 0;
    if (!queens) return;
    Bitboard occ = board_occupied(board);
    for (Colour c : COLOURS) {
        Bitboard seen = 0;
        for (Bitboard set = queens & board->colour_bb[c]; set;) {
            seen |= queen_attacks_from(pop_low(set), occ);
        }
        attacks[c] = seen;
    }
}
