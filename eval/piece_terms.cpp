#include "eval/piece_terms.h"

#include "engine/game_state.h"
#include "eval/bit_sets.h"
#include "eval/cache_keys.h"
#include "movegen/tables.h"

namespace {

constexpr Bitboard RING = named_bit("c3") | named_bit("d3") | named_bit("e3") | named_bit("f3") |
                          named_bit("c4") | named_bit("f4") | named_bit("c5") | named_bit("f5") |
                          named_bit("c6") | named_bit("d6") | named_bit("e6") | named_bit("f6");
constexpr Bitboard CENTRE = named_bit("d4") | named_bit("e4") | named_bit("d5") | named_bit("e5");

// Knights like the far side, short of the last two ranks.
constexpr int knight_rank_weight[8] = {0, 2, 4, 6, 8, 6, 2, 0};

// White's bishop base; Black reads it mirrored top to bottom.
// clang-format off
constexpr int8_t bishop_base[64] = {
    0, 2,  4,  6,  6,  4, 2, 0,   // rank 8
    2, 6,  6,  8,  8,  6, 6, 2,
    4, 6,  8,  8,  8,  8, 6, 4,
    6, 8, 10, 12, 12, 10, 8, 6,
    6, 8, 10, 12, 12, 10, 8, 6,
    4, 6,  6,  6,  6,  6, 6, 4,
    2, 8,  6,  8,  8,  6, 8, 2,
    0, 2,  4,  6,  6,  4, 2, 0,   // rank 1
};
// clang-format on

int outpost_value(int sq, int colour) {
    return centre(sq) / 2 + 15 + relative_rank(sq, colour) / 2;
}

Bitboard pawns_of(const Board* board, int colour) {
    return board_pieces(board, colour, PAWN_INDEX);
}

// Squares directly ahead of a colour's pawns (towards the enemy).
Bitboard ahead(Bitboard bb, int colour) { return colour == WHITE ? bb << 8 : bb >> 8; }

// ---- knights ----

void knight_table_build(int8_t table[64], const Board* board, const PawnRecord* record,
                        int colour) {
    int enemy          = colour ^ 1;
    Bitboard own       = pawns_of(board, colour);
    Bitboard theirs    = pawns_of(board, enemy);
    Bitboard outposts  = colour == WHITE ? record->white_outposts : record->black_outposts;
    Bitboard blockades = ahead(record->passed & theirs, enemy);
    Bitboard restrict  = own | pawn_attack_set(theirs, enemy);

    for (int sq = 0; sq < 64; sq++)
        table[sq] = static_cast<int8_t>(centre_weight[sq & 7] +
                                        knight_rank_weight[relative_rank(sq, colour)]);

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

    // A knight whose jumps land on own pawns or enemy pawn guards has little to do.
    for (int t = 0; t < 64; t++) {
        if (!(knight_attacks[t]& restrict)) continue;
        int free = bit_count(knight_attacks[t] & ~restrict);
        if (free == 0)
            table[t] = -50;
        else if (free == 1)
            add8(table[t], -(20 + centre(t) / 2));
        else if (free == 2)
            add8(table[t], -(10 + centre(t) / 2));
        else if (free == 3)
            add8(table[t], -(centre(t) / 2));
    }
}

// ---- bishops ----

// The pawn's square and the next `length` squares on each backward diagonal.
void shade_backward_diagonals(int8_t table[64], int pawn, int colour, int length, int delta) {
    int step_rank = colour == WHITE ? -1 : 1;
    for (int step_file = -1; step_file <= 1; step_file += 2) {
        add8(table[pawn], delta);
        int file = pawn & 7, rank = pawn >> 3;
        for (int i = 0; i < length; i++) {
            file += step_file;
            rank += step_rank;
            if (file < 0 || file > 7 || rank < 0 || rank > 7) break;
            add8(table[8 * rank + file], delta);
        }
    }
}

void bishop_table_build(int8_t table[64], const Board* board, const PawnRecord* record,
                        int colour) {
    Bitboard own    = pawns_of(board, colour);
    Bitboard theirs = pawns_of(board, colour ^ 1);
    int flip        = colour == WHITE ? 56 : 0;
    for (int sq = 0; sq < 64; sq++)
        table[sq] = bishop_base[sq ^ flip];

    constexpr Bitboard inner = ~(FILE_A_SET | FILE_H_SET | rank_set(0) | rank_set(7));
    Bitboard outposts        = colour == WHITE ? record->white_outposts : record->black_outposts;
    for (Bitboard set = outposts & inner; set;) {
        int o = pop_low(set);
        add8(table[o], outpost_value(o, colour));
    }

    // Fixed pawns (defending a pawn or rammed) block their diagonals for good.
    Bitboard defenders = own & pawn_attack_set(own, colour ^ 1);
    Bitboard rammed    = own & ahead(theirs, colour ^ 1);
    Bitboard fixed     = defenders | rammed;
    for (Bitboard set = own; set;) {
        int p = pop_low(set);
        if (fixed & (1ull << p))
            shade_backward_diagonals(table, p, colour, 3, -15);
        else
            shade_backward_diagonals(table, p, colour, 2, -10);
    }
}

bool has(Bitboard set, Bitboard squares) { return (set & squares) == squares; }

void bishop_patterns(PieceTableEntry* e, Bitboard wp, Bitboard bp) {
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

    Bitboard edge = FILE_A_SET | FILE_H_SET;
    for (Bitboard set = wp & edge & white_pawn_attack_set(wp); set;) {
        int p = pop_low(set);
        if (p >= 8) add8(w[p - 8], -7);
    }
    for (Bitboard set = bp & edge & black_pawn_attack_set(bp); set;) {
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

// ---- scoring ----

// Cached tables for `key`, built into the shared scratch record on a miss.
template <typename Build>
const PieceTableEntry* tables_for(TableCache* cache, uint64_t key, Build build) {
    if (const PieceTableEntry* hit = table_cache_probe(cache, key)) return hit;
    PieceTableEntry* scratch = &table_build_scratch;
    build(scratch);
    scratch->key = key;
    table_cache_store(cache, key, scratch);
    return scratch;
}

int32_t bishop_side_score(const Board* board, const int8_t table[64], int colour, Bitboard occ,
                          Bitboard& attacks, Bitboard& xrays) {
    Bitboard bishops = board_pieces(board, colour, BISHOP_INDEX);
    if (!bishops) return 0;
    int32_t sum = 0;
    for (Bitboard set = bishops; set;) {
        int sq = pop_low(set);
        int di = diagonal_index(sq, occ), ai = antidiagonal_index(sq, occ);
        sum += table[sq];
        attacks |= diag_attacks[sq][di] | anti_attacks[sq][ai];
        xrays |= diag_xray[sq][di] | anti_xray[sq][ai];
    }
    return sum + bit_count(attacks) + bit_count(attacks & RING) + bit_count(attacks & CENTRE) +
           bit_count(xrays & RING) / 2;
}

int32_t rook_side_score(const Board* board, const int8_t table[64], int colour, Bitboard occ,
                        Bitboard& attacks, Bitboard& xrays) {
    Bitboard rooks = board_pieces(board, colour, ROOK_INDEX);
    int32_t sum    = 0;
    int last = -1, before_last = -1, count = 0;
    bool defended = false;
    // Highest square first: the connection test looks at the rooks still to come.
    for (Bitboard left = rooks; left; count++) {
        int sq = bit_high(left);
        left &= ~(1ull << sq);
        int ri = rank_index(sq, occ), fi = file_index(sq, occ);
        Bitboard hits = rank_attacks[sq][ri] | file_attacks[sq][fi];
        sum += table[sq] + bit_count(hits) - 7;
        if (hits & left) defended = true;
        attacks |= hits;
        xrays |= rank_xray[sq][ri] | file_xray[sq][fi];
        before_last = last;
        last        = sq;
    }
    if (defended && count >= 2) {
        if ((last & 7) == (before_last & 7))
            sum += 10;
        else if ((last >> 3) == (before_last >> 3))
            sum += 5;
    }
    return sum;
}

} // namespace

void knight_tables_build(const Board* board, const PawnRecord* record, PieceTableEntry* entry) {
    knight_table_build(entry->white_table, board, record, WHITE);
    knight_table_build(entry->black_table, board, record, BLACK);
}

void bishop_tables_build(const Board* board, const PawnRecord* record, PieceTableEntry* entry) {
    bishop_table_build(entry->white_table, board, record, WHITE);
    bishop_table_build(entry->black_table, board, record, BLACK);
    bishop_patterns(entry, pawns_of(board, WHITE), pawns_of(board, BLACK));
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

int32_t knight_terms(GameState* state, const PawnRecord* record, const int kings[2],
                     Bitboard attacks[2]) {
    (void)kings;
    const Board* board = state->current_board;
    if (!board->piece_bb[KNIGHT_INDEX]) return 0;
    const PieceTableEntry* e =
        tables_for(state->eval_cache[KNIGHT_TABLES], board->pawn_key,
                   [&](PieceTableEntry* out) { knight_tables_build(board, record, out); });
    int32_t score = 0;
    for (int c = WHITE; c <= BLACK; c++) {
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

int32_t bishop_terms(GameState* state, const PawnRecord* record, const int kings[2],
                     Bitboard attacks[2], Bitboard xrays[2]) {
    (void)kings;
    const Board* board = state->current_board;
    if (!board->piece_bb[BISHOP_INDEX]) return 0;
    const PieceTableEntry* e =
        tables_for(state->eval_cache[BISHOP_TABLES], bishop_table_key(board),
                   [&](PieceTableEntry* out) { bishop_tables_build(board, record, out); });
    Bitboard occ = board_occupied(board);
    return bishop_side_score(board, e->white_table, WHITE, occ, attacks[WHITE], xrays[WHITE]) -
           bishop_side_score(board, e->black_table, BLACK, occ, attacks[BLACK], xrays[BLACK]);
}

int32_t rook_terms(GameState* state, const PawnRecord* record, const int kings[2],
                   Bitboard attacks[2], Bitboard xrays[2]) {
    const Board* board = state->current_board;
    if (!board->piece_bb[ROOK_INDEX]) return 0;
    const PieceTableEntry* e = tables_for(
        state->eval_cache[ROOK_TABLES], rook_table_key(board, kings[WHITE], kings[BLACK]),
        [&](PieceTableEntry* out) { rook_tables_build(board, record, kings, out); });
    Bitboard occ = board_occupied(board);
    return rook_side_score(board, e->white_table, WHITE, occ, attacks[WHITE], xrays[WHITE]) -
           rook_side_score(board, e->black_table, BLACK, occ, attacks[BLACK], xrays[BLACK]);
}

int32_t queen_attacks(GameState* state, const PawnRecord* record, const int kings[2],
                      Bitboard attacks[2], Bitboard xrays[2]) {
    (void)record;
    (void)kings;
    const Board* board = state->current_board;
    Bitboard occ       = board_occupied(board);
    for (int c = WHITE; c <= BLACK; c++) {
        for (Bitboard set = board_pieces(board, c, QUEEN_INDEX); set;) {
            int sq = pop_low(set);
            int ri = rank_index(sq, occ), fi = file_index(sq, occ);
            int di = diagonal_index(sq, occ), ai = antidiagonal_index(sq, occ);
            attacks[c] |= rank_attacks[sq][ri] | file_attacks[sq][fi] | diag_attacks[sq][di] |
                          anti_attacks[sq][ai];
            xrays[c] |=
                rank_xray[sq][ri] | file_xray[sq][fi] | diag_xray[sq][di] | anti_xray[sq][ai];
        }
    }
    return 0;
}
