#include "eval/pawn_structure.h"

#include "eval/bit_sets.h"
#include "eval/caches.h"

namespace {

Bitboard fill_file(Bitboard b) { return north_fill(south_fill(b)); }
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
int file_mask(Bitboard b) { return static_cast<int>(south_fill(b) & RANK_1); }
int islands(int files) { return __builtin_popcount(files & ~(files << 1)); }

// Everything about one colour's pawns, with ranks seen from that colour's side already
// resolved into the sets, so that the scoring below is the same for both colours.
struct PawnSide {
    Bitboard pawns;
    Bitboard supported; // an own pawn on an adjacent file, same or lower rank
    Bitboard isolated;  // no own pawn on an adjacent file at all
    Bitboard backward;  // not supported, but with an own neighbour file
    Bitboard weak;
    Bitboard passed;
    Bitboard attacks;     // squares attacked now
    Bitboard ever_attack; // squares its pawns may attack some day
    Bitboard path;        // squares its pawns can advance to
    Bitboard doubled;     // an own pawn further up the file
    Bitboard reach;       // squares beside the files ahead of its pawns, blockers ignored
    Bitboard weak_stops;  // the squares ahead of its weak pawns on its second and third ranks
    int files;
};

// The directions of colour C: forward is toward the enemy's back rank.
template <Colour C> struct Toward {
    static Bitboard step(Bitboard b) { return forward(b, C); }
    static Bitboard step_back(Bitboard b) { return C == WHITE ? b >> 8 : b << 8; }
    static Bitboard fill(Bitboard b) { return C == WHITE ? north_fill(b) : south_fill(b); }
    static Bitboard fill_back(Bitboard b) { return C == WHITE ? south_fill(b) : north_fill(b); }
    static Bitboard walk(Bitboard from, Bitboard open) {
        return C == WHITE ? walk_north(from, open) : walk_south(from, open);
    }
};

// Squares and ranks named from White's side; colour C sees them mirrored.
template <Colour C> Bitboard own_bit(int square) { return bit(C == WHITE ? square : square ^ 56); }
template <Colour C> Bitboard own_rank(int rank) { return rank_set(C == WHITE ? rank : 7 - rank); }

template <Colour C> PawnSide classify(Bitboard own, Bitboard enemy) {
    using T = Toward<C>;
    PawnSide s;
    s.pawns              = own;
    s.files              = file_mask(own);
    s.supported          = own & sides(T::fill(own));
    s.isolated           = own & ~sides(fill_file(own));
    s.backward           = own & ~s.supported & ~s.isolated;
    s.path               = T::walk(own, ~enemy);
    s.weak               = own & ~(sides(s.path) | T::step(sides(s.path)));
    s.attacks            = pawn_attacks(own, C);
    s.ever_attack        = T::step(sides(s.path));
    Bitboard enemy_front = T::fill_back(T::step_back(enemy));
    s.passed             = own & ~(enemy_front | sides(enemy_front));
    s.doubled            = own & T::fill(T::step(own));
    s.reach              = sides(T::fill(T::step(own)));
    s.weak_stops         = T::step(s.weak & (own_rank<C>(1) | own_rank<C>(2)));
    return s;
}

// Terms scored alike for both colours (positive = good for the pawns' owner). `far_half` is
// this colour's fifth to seventh ranks; `enemy_files` the files holding enemy pawns.
int shared_terms(const PawnSide& s, Bitboard far_half, int enemy_files) {
    int score = 20 * bit_count(s.pawns & CENTRE) - 15 * bit_count(s.pawns & (FILE_A | FILE_H));
    if (s.pawns) score -= 5 * (islands(s.files) - 1);
    score += bit_count(s.pawns & s.attacks);
    Bitboard enemy_free = ~fill_file(static_cast<Bitboard>(enemy_files));
    score += 7 * bit_count(s.pawns & far_half & enemy_free & ~s.backward);
    score -= 12 * bit_count(s.isolated & ~s.passed);
    Bitboard crowded_files = fill_file(s.doubled);
    score -= 7 * bit_count(s.backward & ~crowded_files);
    Bitboard duo = s.pawns & sides(s.pawns);
    score -= 7 * bit_count(s.weak & ~s.isolated & ~s.backward & ~duo & ~(FILE_A | FILE_H));
    return score;
}

template <Colour C> int square_terms(Bitboard pawns) {
    auto sq   = own_bit<C>;
    int score = 0;
    if ((pawns & sq(18)) && (pawns & (sq(19) | sq(27)))) score += 5; // c3 beside d3 or d4
    if (pawns & sq(26)) score += 10;                                 // c4
    score += 5 * bit_count(pawns & (sq(8) | sq(9) | sq(10) | sq(13) | sq(14) | sq(15)));
    score += bit_count(pawns & own_rank<C>(3)) + 2 * bit_count(pawns & own_rank<C>(4)) +
             8 * bit_count(pawns & own_rank<C>(5)) + 64 * bit_count(pawns & own_rank<C>(6));
    return score;
}

template <Colour C> int side_score(const PawnSide& s, int enemy_files) {
    Bitboard far_half = own_rank<C>(4) | own_rank<C>(5) | own_rank<C>(6);
    return shared_terms(s, far_half, enemy_files) + square_terms<C>(s.pawns);
}

// Passer bonuses by rank counted from the pawn's own side.
constexpr int PASSED_MG[8] = {15, 17, 19, 21, 23, 25, 27, 29};
constexpr int PASSED_EG[8] = {0, 10, 20, 30, 40, 50, 70, 70};

void score_passers(PawnRecord* record, Bitboard white_passed, Bitboard black_passed) {
    int mg = 0, eg = 0;
    for (int rank = 0; rank < 8; ++rank) {
        int n =
            bit_count(white_passed & rank_set(rank)) - bit_count(black_passed & rank_set(7 - rank));
        mg += n * PASSED_MG[rank];
        eg += n * PASSED_EG[rank];
    }
    record->passed_mg = static_cast<int16_t>(mg);
    record->passed_eg = static_cast<int16_t>(eg);
}

Bitboard connected(Bitboard passed) { return passed & sides(fill_file(passed)); }

uint32_t king_file_codes(unsigned open, unsigned white_only, unsigned black_only) {
    const unsigned beside = ((open << 1) | (open >> 1)) & ~open;
    uint32_t codes        = 0;
    for (int file = 0; file < 8; ++file) {
        const unsigned bit = 1u << file;
        unsigned code      = open & bit         ? KING_FILE_OPEN
                             : white_only & bit ? KING_FILE_WHITE_ONLY
                             : black_only & bit ? KING_FILE_BLACK_ONLY
                                                : KING_FILE_BOTH;
        if (beside & bit) code |= KING_FILE_BESIDE_OPEN;
        codes |= code << (KING_FILE_BITS * file);
    }
    return codes;
}

void build_record(PawnRecord* record, const Board* board) {
    Bitboard wp = board_pieces(board, WHITE, PAWN_INDEX);
    Bitboard bp = board_pieces(board, BLACK, PAWN_INDEX);
    PawnSide w  = classify<WHITE>(wp, bp);
    PawnSide b  = classify<BLACK>(bp, wp);

    record->key              = board->pawn_key;
    record->open_files       = static_cast<uint8_t>(~(w.files | b.files));
    record->black_only_files = static_cast<uint8_t>(b.files & ~w.files);
    record->white_only_files = static_cast<uint8_t>(w.files & ~b.files);
    record->tables_built     = 0;
    record->king_files =
        king_file_codes(record->open_files, record->white_only_files, record->black_only_files);
    record->doubled          = w.doubled | b.doubled;
    record->weak             = w.weak | b.weak;
    record->passed           = w.passed | b.passed;
    record->connected_passed = connected(w.passed) | connected(b.passed);

    record->white_weak_stops = w.weak_stops;
    record->black_weak_stops = b.weak_stops;
    record->white_outposts   = (w.attacks | (b.weak_stops & w.reach)) & ~b.ever_attack;
    record->black_outposts   = (b.attacks | (w.weak_stops & b.reach)) & ~w.ever_attack;
    record->score            = side_score<WHITE>(w, b.files) - side_score<BLACK>(b, w.files);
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
