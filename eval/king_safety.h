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

// White's back rank while the king still wants shelter; Black's eighth rank takes the same.
inline constexpr int8_t king_back_rank[8] = {-2, 0, 0, -7, -5, -7, 0, -2};

struct KingStart {
    int8_t shelter[2][64]; // before the file terms
    int8_t centre[64];
};

inline constexpr KingStart king_start = [] {
    KingStart t{};
    for (int sq = 0; sq < 64; sq++) {
        int r                = sq >> 3;
        t.shelter[WHITE][sq] = int8_t(-2 * r * r);
        t.shelter[BLACK][sq] = int8_t(-2 * (7 - r) * (7 - r));
        t.centre[sq]         = int8_t(centre_weight[sq & 7] + centre_weight[sq >> 3]);
    }
    for (int f = 0; f < 8; f++) {
        t.shelter[WHITE][f]      = king_back_rank[f];
        t.shelter[BLACK][56 + f] = king_back_rank[f];
    }
    return t;
}();

// A king's file term by colour and file code (pawn_structure.h): open -20, beside an open
// file -15, the enemy's pawns alone -20, its own alone -10.
inline constexpr auto king_file_terms = [] {
    struct Terms {
        int8_t value[2][8];
    } t{};
    for (Colour colour : COLOURS)
        for (unsigned code = 0; code < 8; ++code) {
            const unsigned kind  = code & 3;
            const unsigned own   = colour == WHITE ? KING_FILE_WHITE_ONLY : KING_FILE_BLACK_ONLY;
            const unsigned enemy = colour == WHITE ? KING_FILE_BLACK_ONLY : KING_FILE_WHITE_ONLY;
            const int v = kind == KING_FILE_OPEN || kind == enemy ? -20 : kind == own ? -10 : 0;
            t.value[colour][code] = int8_t(v - (code & KING_FILE_BESIDE_OPEN ? 15 : 0));
        }
    return t;
}();

// The placement of a king of `colour` on `square`: shelter (by rank, and by the open and
// half-open files) while material is on, blended into centralisation as it comes off, and
// centralisation alone below phase 7 (phase = minors + rooks + 2 * queens, both colours).
// Computed for the one square a king stands on, which costs less than a cached table of all
// 64 would; eight bits, as such a table held them (-139 wraps to 117).
[[gnu::always_inline]] inline int king_placement(const PawnRecord* record, int phase, Colour colour,
                                                 int square) {
    if (phase < 7) return king_start.centre[square];
    // The file's code as the record keeps it: one lookup in place of four tests.
    const unsigned code = (record->king_files >> (KING_FILE_BITS * (square & 7))) & 7;
    const int shelter =
        int8_t(king_start.shelter[colour][square] + king_file_terms.value[colour][code]);
    if (phase == 16) return shelter;
    return int8_t((shelter * (phase - 6) + king_start.centre[square] * (16 - phase)) / 10);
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
                                                int phase, const AttackSets* attacks) {
    const Board* board = eval->game->current_board;
    int wk             = bit_low(board_pieces(board, WHITE, KING_INDEX));
    int bk             = bit_low(board_pieces(board, BLACK, KING_INDEX));
    int32_t score =
        king_placement(record, phase, WHITE, wk) - king_placement(record, phase, BLACK, bk);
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
