/*
 * Fills the lookup tables for line attacks, piece steps, x-rays and square neighbourhoods from
 * rank and file arithmetic. Each line through a square is laid out as a Line, then walked for the
 * 64 values of its six-bit occupancy index. Order matters: the square indices come first, then the
 * line tables, then the tables derived from them, and with BMI2 the pext tables last, since they
 * are filled by calling the six-bit lookups. init_tables runs the whole chain and does nothing on
 * later calls.
 */
#include "board/tables.h"

#include <cstdlib>

// clang-format off
const Bitboard square_bit[64] = {
    1ull << 0,  1ull << 1,  1ull << 2,  1ull << 3,  1ull << 4,  1ull << 5,  1ull << 6,  1ull << 7,
    1ull << 8,  1ull << 9,  1ull << 10, 1ull << 11, 1ull << 12, 1ull << 13, 1ull << 14, 1ull << 15,
    1ull << 16, 1ull << 17, 1ull << 18, 1ull << 19, 1ull << 20, 1ull << 21, 1ull << 22, 1ull << 23,
    1ull << 24, 1ull << 25, 1ull << 26, 1ull << 27, 1ull << 28, 1ull << 29, 1ull << 30, 1ull << 31,
    1ull << 32, 1ull << 33, 1ull << 34, 1ull << 35, 1ull << 36, 1ull << 37, 1ull << 38, 1ull << 39,
    1ull << 40, 1ull << 41, 1ull << 42, 1ull << 43, 1ull << 44, 1ull << 45, 1ull << 46, 1ull << 47,
    1ull << 48, 1ull << 49, 1ull << 50, 1ull << 51, 1ull << 52, 1ull << 53, 1ull << 54, 1ull << 55,
    1ull << 56, 1ull << 57, 1ull << 58, 1ull << 59, 1ull << 60, 1ull << 61, 1ull << 62, 1ull << 63,
};

// a1-h8 direction, d = rank - file + 7: h1 alone, ..., a1-h8, ..., a8 alone.
const Bitboard diag_mask[15] = {
    0x0000000000000080ULL, 0x0000000000008040ULL, 0x0000000000804020ULL, 0x0000000080402010ULL,
    0x0000008040201008ULL, 0x0000804020100804ULL, 0x0080402010080402ULL, 0x8040201008040201ULL,
    0x4020100804020100ULL, 0x2010080402010000ULL, 0x1008040201000000ULL, 0x0804020100000000ULL,
    0x0402010000000000ULL, 0x0201000000000000ULL, 0x0100000000000000ULL,
};

// h1-a8 direction, a = rank + file: a1 alone, ..., h1-a8, ..., h8 alone.
const Bitboard anti_mask[15] = {
    0x0000000000000001ULL, 0x0000000000000102ULL, 0x0000000000010204ULL, 0x0000000001020408ULL,
    0x0000000102040810ULL, 0x0000010204081020ULL, 0x0001020408102040ULL, 0x0102040810204080ULL,
    0x0204081020408000ULL, 0x0408102040800000ULL, 0x0810204080000000ULL, 0x1020408000000000ULL,
    0x2040800000000000ULL, 0x4080000000000000ULL, 0x8000000000000000ULL,
};
// clang-format on

int32_t diag_index[64];
int32_t anti_index[64];
Bitboard diag_line[64];
Bitboard anti_line[64];
Bitboard knight_attacks[64];
Bitboard king_attacks[64];
Bitboard pawn_attack_table[2][64];
Bitboard rank_attacks[64][64];
Bitboard file_attacks[64][64];
Bitboard diag_attacks[64][64];
Bitboard anti_attacks[64][64];
Bitboard diag_xray[64][64];
Bitboard anti_xray[64][64];
Bitboard line_segment[64][64];
Bitboard queen_rays[64];
Bitboard check_sources[64];
Bitboard ep_neighbours[16];
Bitboard near_squares[64];
Bitboard pawn_square[2][64];
#if defined(__BMI2__)
PextSlot rook_pext_slots[64];
PextSlot bishop_pext_slots[64];
PextSlot bishop_xray_pext_slots[64];
Bitboard rook_pext_table[ROOK_PEXT_SIZE];
Bitboard bishop_pext_table[BISHOP_PEXT_SIZE];
Bitboard bishop_xray_pext_table[BISHOP_XRAY_PEXT_SIZE];
#endif

namespace {

bool on_board(int rank, int file) { return rank >= 0 && rank < 8 && file >= 0 && file < 8; }

// The squares of one line in walking order, with the index bit position ("key") of each:
// the file for ranks and diagonals, the rank for files. Keys 1-6 are the index's bits 0-5.
struct Line {
    int squares[8];
    int keys[8];
    int length;
    int origin; // position of the square the line was built from
    bool diagonal;
};

// Steps back from sq to the edge, then forward, so the squares come out in walking order wherever
// sq lies on the line. For sq 17 with steps 1, 1 it gives 8, 17, 26 and on to 62, with origin 1
// and length 7.
Line make_line(int sq, int rank_step, int file_step) {
    Line line{};
    line.diagonal = rank_step != 0 && file_step != 0;
    int rank = sq >> 3, file = sq & 7;
    while (on_board(rank - rank_step, file - file_step))
        rank -= rank_step, file -= file_step;
    for (; on_board(rank, file); rank += rank_step, file += file_step) {
        int s = 8 * rank + file;
        if (s == sq) line.origin = line.length;
        line.squares[line.length] = s;
        // The squares of a file share one file number, so there the rank is the key. This must
        // match the index functions in the header, whose bit 0 stands for the b-file or the second
        // rank.
        line.keys[line.length]    = file_step ? file : rank;
        ++line.length;
    }
    return line;
}

bool occupied(const Line& line, int pos, int index) {
    // Keys 0 and 7 have no index bit, so those squares read as empty. Attacks lose nothing by it,
    // as the walk ends there anyway.
    int key = line.keys[pos];
    return key >= 1 && key <= 6 && ((index >> (key - 1)) & 1);
}

// An index naming a square the line does not have (short diagonals) has no entry.
bool index_fits(const Line& line, int index) {
    int present = 0;
    for (int pos = 0; pos < line.length; ++pos)
        if (line.keys[pos] >= 1 && line.keys[pos] <= 6) present |= 1 << (line.keys[pos] - 1);
    return (index & ~present) == 0;
}

// Walks both ways from the origin and keeps the first occupied square, whatever the colour of its
// piece. From square 0 along the rank, index 4 marks key 3 and gives squares 1, 2 and 3, or 0x0E.
Bitboard slide(const Line& line, int index) {
    Bitboard set = 0;
    for (int dir = -1; dir <= 1; dir += 2)
        for (int pos = line.origin + dir; pos >= 0 && pos < line.length; pos += dir) {
            set |= 1ull << line.squares[pos];
            if (occupied(line, pos, index)) break;
        }
    return set;
}

// What lies behind the first blocker in each direction, the blocker included.
Bitboard xray_direction(const Line& line, int index, int dir) {
    int pos = line.origin + dir;
    if (pos < 0 || pos >= line.length) return line.diagonal ? 0 : 1ull << line.squares[line.origin];
    // Stops at the first blocker or, failing one, at the last square of the line. From square 0 on
    // the long diagonal, index 2 stops at 18 and the set runs from 18 through 63; index 0 gives 63
    // alone.
    while (!occupied(line, pos, index) && pos + dir >= 0 && pos + dir < line.length)
        pos += dir;
    int stop = line.squares[pos];
    // An unblocked diagonal that runs out on b8 to g8 gives nothing, while one that ends on
    // another edge square gives that square. The x-ray thus depends on whether the rank-8 square
    // is occupied, which plain attacks do not.
    bool open_top_end =
        !occupied(line, pos, index) && (stop >> 3) == 7 && (stop & 7) >= 1 && (stop & 7) <= 6;
    if (line.diagonal && open_top_end) return 0;
    Bitboard set = 1ull << stop;
    for (pos += dir; pos >= 0 && pos < line.length; pos += dir) {
        set |= 1ull << line.squares[pos];
        if (occupied(line, pos, index)) break;
    }
    return set;
}

// xray may be null: only the diagonals' x-rays are read (by the bishop terms).
void fill_line_tables(Bitboard attacks[64][64], Bitboard xray[64][64], int rank_step,
                      int file_step) {
    for (int sq = 0; sq < 64; ++sq) {
        Line line = make_line(sq, rank_step, file_step);
        for (int index = 0; index < 64; ++index) {
            bool fits          = index_fits(line, index);
            attacks[sq][index] = fits ? slide(line, index) : 0;
            if (!xray) continue;
            xray[sq][index] =
                fits ? xray_direction(line, index, -1) | xray_direction(line, index, 1) : 0;
        }
    }
}

Bitboard step_targets(int sq, const int (*steps)[2], int count) {
    Bitboard set = 0;
    for (int i = 0; i < count; ++i) {
        int rank = (sq >> 3) + steps[i][0], file = (sq & 7) + steps[i][1];
        // Rank and file are tested apart because the square number alone would wrap: from square 7
        // the knight step {1, 2} gives file 9, which would come out as square 17.
        if (on_board(rank, file)) set |= 1ull << (8 * rank + file);
    }
    return set;
}

void fill_step_tables() {
    static const int knight_steps[8][2]  = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                            {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static const int king_steps[8][2]    = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                            {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static const int pawn_steps[2][2][2] = {{{1, -1}, {1, 1}}, {{-1, -1}, {-1, 1}}};
    for (int sq = 0; sq < 64; ++sq) {
        knight_attacks[sq]           = step_targets(sq, knight_steps, 8);
        king_attacks[sq]             = step_targets(sq, king_steps, 8);
        pawn_attack_table[WHITE][sq] = step_targets(sq, pawn_steps[WHITE], 2);
        pawn_attack_table[BLACK][sq] = step_targets(sq, pawn_steps[BLACK], 2);
    }
}

void fill_line_segments() {
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            int dr = (b >> 3) - (a >> 3), df = (b & 7) - (a & 7);
            line_segment[a][b] = 0;
            // The same square or no shared line leaves 0. The test also guards the loop below,
            // which ends only on reaching b. Both ends are included: 0 to 18 gives squares 0, 9
            // and 18, or 0x40201.
            if (a == b || (dr && df && std::abs(dr) != std::abs(df))) continue;
            int rank_step = (dr > 0) - (dr < 0), file_step = (df > 0) - (df < 0);
            for (int s = a;; s += 8 * rank_step + file_step) {
                line_segment[a][b] |= 1ull << s;
                if (s == b) break;
            }
        }
}

void fill_neighbourhoods() {
    for (int sq = 0; sq < 64; ++sq) {
        // Index 0 means no blockers, so these are the full lines from sq, without sq itself. The
        // line and knight tables must already be filled.
        queen_rays[sq] =
            rank_attacks[sq][0] | file_attacks[sq][0] | diag_attacks[sq][0] | anti_attacks[sq][0];
        check_sources[sq] = queen_rays[sq] | knight_attacks[sq];
        near_squares[sq]  = 0;
        for (int k = 0; k < 64; ++k)
            if (std::abs((k >> 3) - (sq >> 3)) <= 2 && std::abs((k & 7) - (sq & 7)) <= 2)
                near_squares[sq] |= 1ull << k;
    }
    for (int i = 0; i < 16; ++i) {
        int sq = 24 + i;
        ep_neighbours[i] =
            ((sq & 7) > 0 ? 1ull << (sq - 1) : 0) | ((sq & 7) < 7 ? 1ull << (sq + 1) : 0);
    }
}

// The rule of the square: squares from which the defending king catches a pawn that runs
// undisturbed with `distance` steps left to promotion.
Bitboard square_of_pawn(int sq, int distance, bool white) {
    Bitboard set = 0;
    int rank     = sq >> 3;
    for (int k = 0; k < 64; ++k) {
        int kr = k >> 3, to_goal = white ? 7 - kr : kr;
        bool ahead   = white ? kr >= rank : kr <= rank;
        int file_gap = std::abs((k & 7) - (sq & 7));
        // The larger gap is the number of king steps to the promotion square. For a white pawn on
        // 36 with distance 3, a king on 33 is 3 files and 3 ranks away and is in; on 32 the file
        // gap is 4 and it is out.
        if (ahead && (file_gap > to_goal ? file_gap : to_goal) <= distance) set |= 1ull << k;
    }
    return set;
}

#if defined(__BMI2__)
constexpr Bitboard EDGE_FILES = FILE_A | FILE_H;
constexpr Bitboard EDGES      = EDGE_FILES | RANK_1 | RANK_8;

// Each square's block holds the kindergarten lookup for every subset of its mask; the mask
// must cover every bit the lookup reads.
void fill_pext_table(PextSlot slots[64], Bitboard* table, Bitboard (*mask_of)(int),
                     Bitboard (*lookup)(int, Bitboard)) {
    for (int sq = 0; sq < 64; ++sq) {
        Bitboard mask = mask_of(sq), occ = 0;
        slots[sq] = {mask, table};
        do {
            table[_pext_u64(occ, mask)] = lookup(sq, occ);
            // Steps to the next subset of the mask and returns to 0 after the full mask, so the
            // loop must test at its end. Mask 1010 gives 0000, 0010, 1000, 1010, and then 0000
            // stops it.
            occ                         = (occ - mask) & mask;
        } while (occ);
        // A mask of n bits takes 2^n entries, so the blocks lie end to end with no fixed stride.
        // Widening a mask changes the total, and the table size constants must follow.
        table += 1ull << bit_count(mask);
    }
}

Bitboard rook_mask(int sq) {
    // Edges are dropped line by line, as a rook on an edge still slides along it: square 0 keeps 1
    // to 6 on the rank and 8 to 48 on the file, 12 bits or 4096 entries.
    Bitboard rank = (RANK_1 << (8 * (sq >> 3))) & ~EDGE_FILES;
    Bitboard file = (FILE_A << (sq & 7)) & ~(RANK_1 | RANK_8);
    return (rank | file) & ~(1ull << sq);
}
// An edge square ends the slide whether occupied or not, so its bit cannot change the attacks.
Bitboard bishop_mask(int sq) { return (diag_line[sq] | anti_line[sq]) & ~EDGES & ~(1ull << sq); }
// The diagonal indices read the b-g files whole, rank 1 and rank 8 included.
Bitboard bishop_xray_mask(int sq) {
    return (diag_line[sq] | anti_line[sq]) & ~EDGE_FILES & ~(1ull << sq);
}

void fill_pext_tables() {
    fill_pext_table(rook_pext_slots, rook_pext_table, rook_mask, rook_attacks_by_lines);
    fill_pext_table(bishop_pext_slots, bishop_pext_table, bishop_mask, bishop_attacks_by_lines);
    fill_pext_table(bishop_xray_pext_slots, bishop_xray_pext_table, bishop_xray_mask,
                    bishop_xrays_by_lines);
}
#endif

} // namespace

void init_square_indices() {
    for (int sq = 0; sq < 64; ++sq) {
        diag_index[sq] = (sq >> 3) - (sq & 7) + 7;
        anti_index[sq] = (sq >> 3) + (sq & 7);
        diag_line[sq]  = diag_mask[diag_index[sq]];
        anti_line[sq]  = anti_mask[anti_index[sq]];
    }
}

void init_pawn_squares() {
    for (int sq = 0; sq < 64; ++sq) {
        int rank               = sq >> 3;
        // The start rank gets 0 here and is overwritten below; the first and last ranks stay 0.
        pawn_square[WHITE][sq] = rank >= 2 && rank <= 6 ? square_of_pawn(sq, 7 - rank, true) : 0;
        pawn_square[BLACK][sq] = rank >= 1 && rank <= 5 ? square_of_pawn(sq, rank, false) : 0;
    }
    // A pawn on its start rank may step two: it stands as if already one square further.
    for (int file = 0; file < 8; ++file) {
        pawn_square[WHITE][8 + file]  = pawn_square[WHITE][16 + file];
        pawn_square[BLACK][48 + file] = pawn_square[BLACK][40 + file];
    }
}

void init_attack_tables() {
    init_pawn_squares();
    fill_step_tables();
    fill_line_tables(rank_attacks, nullptr, 0, 1);
    fill_line_tables(file_attacks, nullptr, 1, 0);
    fill_line_tables(diag_attacks, diag_xray, 1, 1);
    fill_line_tables(anti_attacks, anti_xray, 1, -1);
    fill_line_segments();
    fill_neighbourhoods();
#if defined(__BMI2__)
    // The masks read diag_line and anti_line and the entries read the line tables, so both must be
    // filled by now.
    fill_pext_tables();
#endif
}

void init_tables() {
    static bool built = false;
    if (built) return;
    init_square_indices();
    init_attack_tables();
    built = true;
}
