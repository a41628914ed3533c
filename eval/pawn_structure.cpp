#include "eval/pawn_structure.h"

#include "eval/caches.h"

namespace {

constexpr Bitboard FILE_A = 0x0101010101010101ull;
constexpr Bitboard FILE_H = FILE_A << 7;
constexpr Bitboard RANK_1 = 0xFFull;
constexpr Bitboard CENTRE = (1ull << 27) | (1ull << 28) | (1ull << 35) | (1ull << 36);

constexpr Bitboard rank_mask(int rank) { return RANK_1 << (8 * rank); }
constexpr Bitboard bit(int square) { return 1ull << square; }

Bitboard fill_north(Bitboard b) {
    b |= b << 8;
    b |= b << 16;
    return b | (b << 32);
}
Bitboard fill_south(Bitboard b) {
    b |= b >> 8;
    b |= b >> 16;
    return b | (b >> 32);
}
Bitboard fill_file(Bitboard b) { return fill_north(fill_south(b)); }
// The squares on the files left and right of each square, same rank.
Bitboard sides(Bitboard b) { return ((b << 1) & ~FILE_A) | ((b >> 1) & ~FILE_H); }

// Squares reached from `from` by stepping north through `open` squares, `from` included.
Bitboard walk_north(Bitboard from, Bitboard open) {
    from |= open & (from << 8);
    open &= open << 8;
    from |= open & (from << 16);
    open &= open << 16;
    return from | (open & (from << 32));
}
Bitboard walk_south(Bitboard from, Bitboard open) {
    from |= open & (from >> 8);
    open &= open >> 8;
    from |= open & (from >> 16);
    open &= open >> 16;
    return from | (open & (from >> 32));
}

// Bit f set when file f holds a square of b.
int file_mask(Bitboard b) { return static_cast<int>(fill_south(b) & RANK_1); }
int islands(int files) { return __builtin_popcount(files & ~(files << 1)); }

int count(Bitboard b) { return bit_count(b); }

// Everything about one colour's pawns, with ranks seen from that colour's side already
// resolved into the sets, so that the scoring below is the same for both colours.
struct Side {
    Bitboard pawns;
    Bitboard supported; // an own pawn on an adjacent file, same or lower rank
    Bitboard isolated;  // no own pawn on an adjacent file at all
    Bitboard backward;  // not supported, but with an own neighbour file
    Bitboard weak;
    Bitboard passed;
    Bitboard attacks;     // squares attacked now
    Bitboard ever_attack; // squares its pawns may attack some day
    Bitboard path;        // squares its pawns can advance to
    int files;
};

Side classify_white(Bitboard own, Bitboard enemy) {
    Side s;
    s.pawns              = own;
    s.files              = file_mask(own);
    s.supported          = own & sides(fill_north(own));
    s.isolated           = own & ~sides(fill_file(own));
    s.backward           = own & ~s.supported & ~s.isolated;
    s.path               = walk_north(own, ~enemy);
    s.weak               = own & ~(sides(s.path) | (sides(s.path) << 8));
    s.attacks            = sides(own) << 8;
    s.ever_attack        = sides(s.path) << 8;
    Bitboard enemy_front = fill_south(enemy >> 8);
    s.passed             = own & ~(enemy_front | sides(enemy_front));
    return s;
}

Side classify_black(Bitboard own, Bitboard enemy) {
    Side s;
    s.pawns              = own;
    s.files              = file_mask(own);
    s.supported          = own & sides(fill_south(own));
    s.isolated           = own & ~sides(fill_file(own));
    s.backward           = own & ~s.supported & ~s.isolated;
    s.path               = walk_south(own, ~enemy);
    s.weak               = own & ~(sides(s.path) | (sides(s.path) >> 8));
    s.attacks            = sides(own) >> 8;
    s.ever_attack        = sides(s.path) >> 8;
    Bitboard enemy_front = fill_north(enemy << 8);
    s.passed             = own & ~(enemy_front | sides(enemy_front));
    return s;
}

// Terms scored alike for both colours (positive = good for the pawns' owner). `far_half`
// and `home_wing` are this colour's masks; `enemy_files` the files holding enemy pawns.
int shared_terms(const Side& s, Bitboard doubled, Bitboard far_half, int enemy_files) {
    int score = 20 * count(s.pawns & CENTRE) - 15 * count(s.pawns & (FILE_A | FILE_H));
    if (s.pawns) score -= 5 * (islands(s.files) - 1);
    score += count(s.pawns & s.attacks);
    Bitboard enemy_free = ~fill_file(static_cast<Bitboard>(enemy_files));
    score += 7 * count(s.pawns & far_half & enemy_free & ~s.backward);
    score -= 12 * count(s.isolated & ~s.passed);
    Bitboard crowded_files = fill_file(doubled);
    score -= 7 * count(s.backward & ~crowded_files);
    Bitboard duo = s.pawns & sides(s.pawns);
    score -= 7 * count(s.weak & ~s.isolated & ~s.backward & ~duo & ~(FILE_A | FILE_H));
    return score;
}

int white_square_terms(Bitboard wp) {
    int score = 0;
    if ((wp & bit(18)) && (wp & (bit(19) | bit(27)))) score += 5; // c3 beside d3 or d4
    if (wp & bit(26)) score += 10;                                // c4
    score += 5 * count(wp & (bit(8) | bit(9) | bit(10) | bit(13) | bit(14) | bit(15)));
    score += count(wp & rank_mask(3)) + 2 * count(wp & rank_mask(4)) +
             8 * count(wp & rank_mask(5)) + 64 * count(wp & rank_mask(6));
    return score;
}

int black_square_terms(Bitboard bp) {
    int score = 0;
    if ((bp & bit(42)) && (bp & (bit(43) | bit(35)))) score += 5; // c6 beside d6 or d5
    if (bp & bit(34)) score += 10;                                // c5
    score += 5 * count(bp & (bit(48) | bit(49) | bit(50) | bit(53) | bit(54) | bit(55)));
    score += count(bp & rank_mask(4)) + 2 * count(bp & rank_mask(3)) +
             8 * count(bp & rank_mask(2)) + 64 * count(bp & rank_mask(1));
    return score;
}

// Passer bonuses by rank counted from the pawn's own side.
constexpr int PASSED_MG[8] = {15, 17, 19, 21, 23, 25, 27, 29};
constexpr int PASSED_EG[8] = {0, 10, 20, 30, 40, 50, 70, 70};

void score_passers(PawnRecord* record, Bitboard white_passed, Bitboard black_passed) {
    int mg = 0, eg = 0;
    for (int rank = 0; rank < 8; ++rank) {
        int n = count(white_passed & rank_mask(rank)) - count(black_passed & rank_mask(7 - rank));
        mg += n * PASSED_MG[rank];
        eg += n * PASSED_EG[rank];
    }
    record->passed_mg = static_cast<int16_t>(mg);
    record->passed_eg = static_cast<int16_t>(eg);
}

Bitboard connected(Bitboard passed) { return passed & sides(fill_file(passed)); }

void build_record(PawnRecord* record, const Board* board) {
    Bitboard wp = board_pieces(board, WHITE, PAWN_INDEX);
    Bitboard bp = board_pieces(board, BLACK, PAWN_INDEX);
    Side w      = classify_white(wp, bp);
    Side b      = classify_black(bp, wp);

    record->key              = board->pawn_key;
    record->open_files       = static_cast<uint8_t>(~(w.files | b.files));
    record->black_only_files = static_cast<uint8_t>(b.files & ~w.files);
    record->white_only_files = static_cast<uint8_t>(w.files & ~b.files);
    Bitboard white_doubled   = wp & fill_north(wp << 8);
    Bitboard black_doubled   = bp & fill_south(bp >> 8);
    record->doubled          = white_doubled | black_doubled;
    record->weak             = w.weak | b.weak;
    record->passed           = w.passed | b.passed;
    record->connected_passed = connected(w.passed) | connected(b.passed);

    record->black_weak_stops = (b.weak & (rank_mask(6) | rank_mask(5))) >> 8;
    record->white_weak_stops = (w.weak & (rank_mask(1) | rank_mask(2))) << 8;
    Bitboard white_reach     = sides(fill_north(wp << 8)); // blockers ignored
    Bitboard black_reach     = sides(fill_south(bp >> 8));
    record->white_outposts =
        (w.attacks | (record->black_weak_stops & white_reach)) & ~b.ever_attack;
    record->black_outposts =
        (b.attacks | (record->white_weak_stops & black_reach)) & ~w.ever_attack;

    Bitboard white_far = rank_mask(4) | rank_mask(5) | rank_mask(6);
    Bitboard black_far = rank_mask(3) | rank_mask(2) | rank_mask(1);
    record->score = shared_terms(w, white_doubled, white_far, b.files) + white_square_terms(wp) -
                    shared_terms(b, black_doubled, black_far, w.files) - black_square_terms(bp);
    score_passers(record, w.passed, b.passed);
}

} // namespace

const PawnRecord* pawn_structure(PawnCache* cache, const Board* board) {
    if (!cache) {
        build_record(&pawn_build_scratch, board);
        return &pawn_build_scratch;
    }
    PawnRecord* slot = pawn_cache_slot(cache, board->pawn_key);
    if (slot->key != board->pawn_key) build_record(slot, board);
    return slot;
}
