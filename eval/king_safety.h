// King placement (shelter blending into centralisation) and king danger. White's view.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "board/tables.h"
#include "eval/bit_sets.h"
#include "eval/caches.h"
#include "eval/evaluator.h"
#include "eval/pawn_structure.h"
#include "eval/piece_terms.h"

// Indexed by the kinds of attackers near the king: 1 pawn, 2 minor, 4 rook, 8 queen, 16 king.
extern const int32_t attacker_weight[32];
// Indexed by attack units.
extern const int32_t king_danger[40];

// phase = minors + rooks + 2 * queens, both colours.
void king_tables_build(const PawnRecord* record, int phase, PieceTableEntry* entry);
// Probe-then-build through the king table cache; `tables` is the slot of the phase's key.
inline const PieceTableEntry* king_tables(const PawnRecord* record, int phase,
                                          TableCacheSlot tables) {
    return table_slot_tables(tables,
                             [&](PieceTableEntry* out) { king_tables_build(record, phase, out); });
}

// The king term runs at nearly every evaluation; inline, as the piece scores are.

struct KingAttackers {
    Bitboard pawns, minors, rooks, queens, all;
};

inline KingAttackers king_attackers_of(const AttackSets* a, Colour colour) {
    KingAttackers at{a->pawns[colour], a->knights[colour] | a->bishops[colour], a->rooks[colour],
                     a->queens[colour], 0};
    at.all = at.pawns | at.minors | at.rooks | at.queens;
    return at;
}

// Attack units against the king of `colour` on square k.
[[gnu::always_inline]] inline int king_danger_units(const Board* board, Colour colour, int k,
                                                    int enemy_king, const KingAttackers& enemy,
                                                    Bitboard defended) {
    Bitboard zone       = king_attacks[k];
    Bitboard enemy_near = king_attacks[enemy_king];
    int rank            = relative_rank(k, colour);
    Bitboard front_rank = rank < 7 ? rank_set(colour == WHITE ? (k >> 3) + 1 : (k >> 3) - 1) : 0;
    Bitboard front      = zone & front_rank;

    int kinds = (zone & enemy.pawns ? 1 : 0) | (zone & enemy.minors ? 2 : 0) |
                (zone & enemy.rooks ? 4 : 0) | (zone & enemy.queens ? 8 : 0) |
                (zone & enemy_near ? 16 : 0);
    return bit_count(zone & (enemy.all | enemy_near)) + bit_count(zone & enemy.all & ~defended) +
           2 * rank + bit_count(front) - bit_count(front & board->colour_bb[colour]) +
           attacker_weight[kinds];
}

// danger / 8 with the enemy queen on the board, danger / 16 without: a shift that rounds
// towards zero as `/` does, because clang turns the choice of divisor into a division.
inline int32_t danger_share(int32_t danger, bool enemy_queen) {
    const int shift = enemy_queen ? 3 : 4;
    return (danger + ((danger >> 31) & ((1 << shift) - 1))) >> shift;
}

// The whole king term: placement plus, from phase 9 on, both kings' danger. `attacks` must
// hold the pawn, knight, bishop, rook and queen attack sets of both colours.
[[gnu::always_inline]] inline int32_t king_term(Evaluator* eval, const PawnRecord* record,
                                                int phase, TableCacheSlot tables,
                                                const AttackSets* attacks) {
    const Board* board               = eval->game->current_board;
    int wk                           = bit_low(board_pieces(board, WHITE, KING_INDEX));
    int bk                           = bit_low(board_pieces(board, BLACK, KING_INDEX));
    const PieceTableEntry* placement = king_tables(record, phase, tables);
    int32_t score                    = placement->white_table[wk] - placement->black_table[bk];
    if (phase < 9) return score;

    KingAttackers white = king_attackers_of(attacks, WHITE);
    KingAttackers black = king_attackers_of(attacks, BLACK);
    int white_units     = king_danger_units(board, WHITE, wk, bk, black, white.all);
    int black_units     = king_danger_units(board, BLACK, bk, wk, white, black.all);
    // Twice as dangerous with the enemy queen on the board.
    int white_danger = (8 - phase) * king_danger[white_units];
    int black_danger = king_danger[black_units] * (phase - 8);
    score += danger_share(white_danger, board_pieces(board, BLACK, QUEEN_INDEX));
    score += danger_share(black_danger, board_pieces(board, WHITE, QUEEN_INDEX));
    return score;
}
