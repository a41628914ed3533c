#include "eval/piece_terms.h"

#include <cstring>

#include "board/game.h"
#include "board/tables.h"
#include "eval/bit_sets.h"
#include "eval/cache_keys.h"
#include "eval/evaluator.h"
#include "eval/square_tables.h"

namespace {

// Knights like the far side, short of the last two ranks.
constexpr int knight_rank_weight[8] = {0, 2, 4, 6, 8, 6, 2, 0};

struct ColourTables {
    int8_t by_colour[2][64];
};

// The starting points of the tables, laid out per colour once at compile time.
constexpr ColourTables knight_base = [] {
    ColourTables t{};
    for (int sq = 0; sq < 64; sq++) {
        t.by_colour[WHITE][sq] = int8_t(centre_weight[sq & 7] + knight_rank_weight[sq >> 3]);
        t.by_colour[BLACK][sq] = int8_t(centre_weight[sq & 7] + knight_rank_weight[7 - (sq >> 3)]);
    }
    return t;
}();
// What a knight loses with only n jumps free of own pawns and enemy pawn guards (n >= 1;
// with none free the square is set to -50).
struct KnightCramp {
    int8_t penalty[9][64];
};
constexpr KnightCramp knight_cramp = [] {
    KnightCramp k{};
    for (int sq = 0; sq < 64; sq++) {
        int half         = (centre_weight[sq & 7] + centre_weight[sq >> 3]) / 2;
        k.penalty[1][sq] = int8_t(-(20 + half));
        k.penalty[2][sq] = int8_t(-(10 + half));
        k.penalty[3][sq] = int8_t(-half);
    }
    return k;
}();

constexpr ColourTables bishop_start = [] {
    ColourTables t{};
    for (int sq = 0; sq < 64; sq++) {
        t.by_colour[WHITE][sq] = bishop_square_base[sq ^ 56];
        t.by_colour[BLACK][sq] = bishop_square_base[sq];
    }
    return t;
}();

int outpost_value(int sq, Colour colour) {
    return centre(sq) / 2 + 15 + relative_rank(sq, colour) / 2;
}

Bitboard pawns_of(const Board* board, Colour colour) {
    return board_pieces(board, colour, PAWN_INDEX);
}

// Squares directly ahead of a colour's pawns (towards the enemy).

// ---- knights ----

// Every square a knight's move away from some square of the set.
Bitboard knight_spread(Bitboard bb) {
    constexpr Bitboard not_gh = ~(FILE_H | (FILE_H >> 1));
    constexpr Bitboard not_ab = ~(FILE_A | (FILE_A << 1));
    Bitboard one              = ((bb >> 1) & ~FILE_H) | ((bb << 1) & ~FILE_A);
    Bitboard two              = ((bb >> 2) & not_gh) | ((bb << 2) & not_ab);
    return (one << 16) | (one >> 16) | (two << 8) | (two >> 8);
}

// Squares with at most three knight jumps onto the set (jumps off the board do not count):
// the eight jump directions summed bitwise, saturating at four.
Bitboard at_most_three_jumps_into(Bitboard set) {
    constexpr Bitboard not_a = ~FILE_A, not_h = ~FILE_H;
    constexpr Bitboard not_ab = ~(FILE_A | (FILE_A << 1));
    constexpr Bitboard not_gh = ~(FILE_H | (FILE_H >> 1));
    const Bitboard jumps[8]   = {(set >> 17) & not_h, (set >> 15) & not_a, (set >> 10) & not_gh,
                                 (set >> 6) & not_ab, (set << 6) & not_gh, (set << 10) & not_ab,
                                 (set << 15) & not_h, (set << 17) & not_a};
    Bitboard ones = 0, twos = 0, four_or_more = 0;
    for (Bitboard jump : jumps) {
        Bitboard carry = ones & jump;
        ones ^= jump;
        four_or_more |= twos & carry;
        twos ^= carry;
    }
    return ~four_or_more;
}

void knight_table_build(int8_t table[64], const Board* board, const PawnRecord* record,
                        Colour colour) {
    Colour enemy       = colour_other(colour);
    Bitboard own       = pawns_of(board, colour);
    Bitboard theirs    = pawns_of(board, enemy);
    Bitboard outposts  = colour == WHITE ? record->white_outposts : record->black_outposts;
    Bitboard blockades = forward(record->passed & theirs, enemy);
    Bitboard cramped   = own | pawn_attacks(theirs, enemy);

    std::memcpy(table, knight_base.by_colour[colour], 64);

    for (Bitboard set = outposts; set;) {
        int o = pop_low(set);
        int v = outpost_value(o, colour);
        add8(table[o], v);
        for (Bitboard near = knight_attacks[o]; near;)
            add8(table[pop_low(near)], v / 2);
    }
    for (Bitboard set = blockades; set;)
        for (Bitboard near = knight_attacks[pop_low(set)]; near;)
            add8(table[pop_low(near)], 3);

    Bitboard weak_reach = 0;
    for (Bitboard set = record->weak & theirs; set;)
        weak_reach |= knight_attacks[pop_low(set)];
    for (Bitboard set = weak_reach; set;)
        add8(table[pop_low(set)], 1);

    // A knight whose jumps land on own pawns or enemy pawn guards has little to do. With four
    // or more free jumps nothing is lost, so only the squares with at most three are visited.
    for (Bitboard near = knight_spread(cramped) & at_most_three_jumps_into(~cramped); near;) {
        int t    = pop_low(near);
        int free = bit_count(knight_attacks[t] & ~cramped);
        table[t] = free ? int8_t(table[t] + knight_cramp.penalty[free][t]) : int8_t(-50);
    }
}

// ---- bishops ----

// One step along a backward diagonal (towards the colour's first rank), off-board squares dropped.
Bitboard back_left(Bitboard bb, Colour colour) {
    return colour == WHITE ? (bb & ~FILE_A) >> 9 : (bb & ~FILE_A) << 7;
}
Bitboard back_right(Bitboard bb, Colour colour) {
    return colour == WHITE ? (bb & ~FILE_H) >> 7 : (bb & ~FILE_H) << 9;
}

// Each pawn's square once per backward diagonal, and the next `length` squares on each.
void shade_backward_diagonals(int8_t table[64], Bitboard pawns, Colour colour, int length,
                              int delta) {
    for (Bitboard set = pawns; set;)
        add8(table[pop_low(set)], 2 * delta);
    Bitboard left = pawns, right = pawns;
    for (int i = 0; i < length; i++) {
        left  = back_left(left, colour);
        right = back_right(right, colour);
        for (Bitboard set = left; set;)
            add8(table[pop_low(set)], delta);
        for (Bitboard set = right; set;)
            add8(table[pop_low(set)], delta);
    }
}

void bishop_table_build(int8_t table[64], const Board* board, const PawnRecord* record,
                        Colour colour) {
    Bitboard own    = pawns_of(board, colour);
    Bitboard theirs = pawns_of(board, colour_other(colour));
    std::memcpy(table, bishop_start.by_colour[colour], 64);

    constexpr Bitboard inner = ~(FILE_A | FILE_H | rank_set(0) | rank_set(7));
    Bitboard outposts        = colour == WHITE ? record->white_outposts : record->black_outposts;
    for (Bitboard set = outposts & inner; set;) {
        int o = pop_low(set);
        add8(table[o], outpost_value(o, colour));
    }

    // Fixed pawns (defending a pawn or rammed) block their diagonals for good.
    Bitboard defenders = own & pawn_attacks(own, colour_other(colour));
    Bitboard rammed    = own & forward(theirs, colour_other(colour));
    Bitboard fixed     = defenders | rammed;
    shade_backward_diagonals(table, fixed, colour, 3, -15);
    shade_backward_diagonals(table, own & ~fixed, colour, 2, -10);
}

bool has(Bitboard set, Bitboard squares) { return (set & squares) == squares; }

void bishop_patterns(PieceTables* e, Bitboard wp, Bitboard bp) {
    int8_t* w = e->white_table;
    int8_t* b = e->black_table;
    if (wp & named_bit("d2")) add8(w[named_square("d3")], -5);
    if (wp & named_bit("e2")) add8(w[named_square("e3")], -5);
    if (bp & named_bit("d7")) add8(b[named_square("d6")], -5);
    if (bp & named_bit("e7")) add8(b[named_square("e6")], -5);

    // Fianchetto: the bishop's home behind a pawn chain.
    if (has(wp, named_bit("b3") | named_bit("c2")))
        add8(w[named_square("b2")], wp & named_bit("a2") ? 15 : 8);
    if (has(wp, named_bit("g3") | named_bit("f2")))
        add8(w[named_square("g2")], wp & named_bit("h2") ? 15 : 8);
    if (has(bp, named_bit("b6") | named_bit("c7")))
        add8(b[named_square("b7")], bp & named_bit("a7") ? 15 : 8);
    if (has(bp, named_bit("g6") | named_bit("f7")))
        add8(b[named_square("g7")], bp & named_bit("h7") ? 15 : 8);

    // Squares where an enemy bishop gets shut in by a pawn.
    if (has(wp, named_bit("b2") | named_bit("c2")) || has(wp, named_bit("b3") | named_bit("c2")))
        b[named_square("a2")] = -127;
    if (has(wp, named_bit("f2") | named_bit("g2")) || has(wp, named_bit("g3") | named_bit("f2")))
        b[named_square("h2")] = -127;
    if (has(bp, named_bit("b7") | named_bit("c7")) || has(bp, named_bit("b6") | named_bit("c7")))
        w[named_square("a7")] = -127;
    if (has(bp, named_bit("f7") | named_bit("g7")) || has(bp, named_bit("g6") | named_bit("f7")))
        w[named_square("h7")] = -127;
    if (has(wp, named_bit("b3") | named_bit("c3")) || has(wp, named_bit("c3") | named_bit("b4")))
        b[named_square("a3")] = -80;
    if (has(wp, named_bit("f3") | named_bit("g3")) || has(wp, named_bit("f3") | named_bit("g4")))
        b[named_square("h3")] = -80;
    if (has(bp, named_bit("b6") | named_bit("c6")) || has(bp, named_bit("b5") | named_bit("c6")))
        w[named_square("a6")] = -80;
    if (has(bp, named_bit("f6") | named_bit("g6")) || has(bp, named_bit("g5") | named_bit("f6")))
        w[named_square("h6")] = -80;
}

// ---- rooks ----

void add_rank(int8_t table[64], int rank, int delta) {
    for (int f = 0; f < 8; f++)
        add8(table[8 * rank + f], delta);
}

// Adds delta on the file's squares from rank `from` to rank `to`, both included.
void add_file_span(int8_t table[64], int file, int from, int to, int delta) {
    for (int r = from; r <= to; r++)
        add8(table[8 * r + file], delta);
}

void rook_rank_bonuses(PieceTableEntry* e, Bitboard wp, Bitboard bp, const int kings[2]) {
    int rw             = bp ? bit_high(bp) >> 3 : 0;
    int kb             = (kings[BLACK] >> 3) > 0 ? (kings[BLACK] >> 3) - 1 : 0;
    Bitboard low_white = wp & 0xFFFFFFFFull;
    int rb             = low_white ? bit_low(low_white) >> 3 : 4;
    int kw             = (kings[WHITE] >> 3) < 7 ? (kings[WHITE] >> 3) + 1 : 7;

    add_rank(e->white_table, rw, rw == kb ? 40 : 20);
    add_rank(e->black_table, rb, rb == kw ? 40 : 20);
    if (rb == 4) add_rank(e->white_table, kb, 20);
    add_rank(e->black_table, kw, 20);
}

void rook_files(PieceTableEntry* e, const PawnRecord* record, Bitboard wp, Bitboard bp) {
    for (int f = 0; f < 8; f++) {
        unsigned bit = 1u << f;
        if (record->open_files & bit) {
            for (int r = 0; r < 8; r++)
                e->white_table[8 * r + f] = e->black_table[8 * r + f] = 25;
        }
        if ((record->black_only_files & bit) && (bp & file_set(f))) {
            int lowest = bit_low(bp & file_set(f)) >> 3;
            add_file_span(e->white_table, f, 0, lowest, 10);
            add_file_span(e->black_table, f, lowest, 7, 2);
        }
        if ((record->white_only_files & bit) && (wp & file_set(f))) {
            int highest = bit_high(wp & file_set(f)) >> 3;
            add_file_span(e->black_table, f, highest, 7, 10);
            add_file_span(e->white_table, f, 0, highest, 2);
        }
    }
}

void rook_pawn_terms(PieceTableEntry* e, const PawnRecord* record, Bitboard wp, Bitboard bp) {
    int8_t* w = e->white_table;
    int8_t* b = e->black_table;

    // Squares locked between a white pawn below and a black pawn above.
    for (Bitboard set = north_fill(wp) & south_fill(bp); set;) {
        int sq = pop_low(set);
        w[sq] = b[sq] = -5;
    }
    for (Bitboard set = wp & (bp >> 8); set;)
        add_rank(w, pop_low(set) >> 3, -5);
    for (Bitboard set = bp & (wp << 8); set;)
        add_rank(b, pop_low(set) >> 3, -5);

    // In front of an own passer the rook only gets in the way.
    for (Bitboard set = record->passed & wp; set;) {
        int p = pop_low(set);
        if (p + 16 < 64) add8(w[p + 16], -7);
        if (p + 24 < 64) add8(w[p + 24], -3);
    }
    for (Bitboard set = record->passed & bp; set;) {
        int p = pop_low(set);
        if (p - 16 >= 0) add8(b[p - 16], -7);
        if (p - 24 >= 0) add8(b[p - 24], -3);
    }

    Bitboard edge = FILE_A | FILE_H;
    for (Bitboard set = wp & edge & pawn_attacks(wp, WHITE); set;) {
        int p = pop_low(set);
        if (p >= 8) add8(w[p - 8], -7);
    }
    for (Bitboard set = bp & edge & pawn_attacks(bp, BLACK); set;) {
        int p = pop_low(set);
        if (p < 56) add8(b[p + 8], -7);
    }

    // Behind a passer of either colour: the classic rook square.
    for (Bitboard set = record->passed & wp; set;) {
        int p = pop_low(set);
        for (int sq = p - 8; sq >= 0; sq -= 8)
            add8(w[sq], 20), add8(b[sq], 20);
    }
    for (Bitboard set = record->passed & bp; set;) {
        int p = pop_low(set);
        for (int sq = p + 8; sq < 64; sq += 8)
            add8(w[sq], 20), add8(b[sq], 20);
    }
}

} // namespace

void knight_tables_build(const Board* board, const PawnRecord* record, PieceTables* tables) {
    knight_table_build(tables->white_table, board, record, WHITE);
    knight_table_build(tables->black_table, board, record, BLACK);
}

void bishop_tables_build(const Board* board, const PawnRecord* record, PieceTables* tables) {
    bishop_table_build(tables->white_table, board, record, WHITE);
    bishop_table_build(tables->black_table, board, record, BLACK);
    bishop_patterns(tables, pawns_of(board, WHITE), pawns_of(board, BLACK));
}

void rook_tables_build(const Board* board, const PawnRecord* record, const int kings[2],
                       PieceTableEntry* entry) {
    for (int sq = 0; sq < 64; sq++)
        entry->white_table[sq] = entry->black_table[sq] = 0;
    Bitboard wp = pawns_of(board, WHITE), bp = pawns_of(board, BLACK);
    rook_rank_bonuses(entry, wp, bp, kings);
    rook_files(entry, record, wp, bp);
    rook_pawn_terms(entry, record, wp, bp);
}
