/*
 * Judges endings with little material by rules of their own: a bare king, runaway passed pawns,
 * and positions with one or two pieces besides kings and pawns. lone_king_rules settles the whole
 * score when it returns true, unstoppable_passers and pawn_race yield a bonus or penalty, and
 * few_piece_scaling keeps, shrinks or replaces a score it is given. Results are seen from side,
 * the player to move. The functions keep no state between calls, but both kings must be on the
 * board and a pawn record must belong to that board.
 */
#include "eval/endgame.h"

#include <cstdlib>

#include "board/tables.h"
#include "eval/bit_sets.h"

namespace {

constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ull; // the colour of a1
constexpr Bitboard ALL_SQUARES  = ~0ull;

// King moves between two squares on an empty board: the larger of the file and rank gaps, so a1 to
// c7 is 6.
int distance(int a, int b) {
    int files = std::abs(square_file(a) - square_file(b));
    int ranks = std::abs(square_rank(a) - square_rank(b));
    return files > ranks ? files : ranks;
}
int promotion_square(Colour colour, int pawn) {
    return colour == WHITE ? 56 + square_file(pawn) : square_file(pawn);
}

// Mating with bishop and knight: the bare king is worth most in the dark corners a1 and
// h8, nothing on the long light diagonal. Rank 8 at the top; index with square ^ 56.
// clang-format off
constexpr int8_t bn_mate_table[64] = {
     0,  5, 10, 15, 20, 25, 30, 35,
     5,  0,  5, 10, 15, 20, 25, 30,
    10,  5,  0,  5, 10, 15, 20, 25,
    15, 10,  5,  0,  5, 10, 15, 20,
    20, 15, 10,  5,  0,  5, 10, 15,
    25, 20, 15, 10,  5,  0,  5, 10,
    30, 25, 20, 15, 10,  5,  0,  5,
    35, 30, 25, 20, 15, 10,  5,  0,
};
// clang-format on

struct Material {
    // The pieces set leaves out pawns and king, so it is empty for a side that has only those.
    Bitboard pawns, knights, bishops, rooks, queens, pieces, king_bb;
    int king;
};

Material material_of(const Board* board, Colour colour) {
    Material m;
    m.pawns   = board_pieces(board, colour, PAWN_INDEX);
    m.knights = board_pieces(board, colour, KNIGHT_INDEX);
    m.bishops = board_pieces(board, colour, BISHOP_INDEX);
    m.rooks   = board_pieces(board, colour, ROOK_INDEX);
    m.queens  = board_pieces(board, colour, QUEEN_INDEX);
    m.pieces  = m.knights | m.bishops | m.rooks | m.queens;
    m.king_bb = board_pieces(board, colour, KING_INDEX);
    m.king    = bit_low(m.king_bb);
    return m;
}

// The strong side S mates a bare king W; the score is S's.
int32_t mating_score(const Board* board, const Material& s, Colour strong, int weak_king,
                     int strong_king) {
    int32_t v;
    // The weak side is bare, so these board-wide sets belong to the strong side. An extra rook or
    // queen does not change the branch.
    if (board->piece_bb[KNIGHT_INDEX] && board->piece_bb[BISHOP_INDEX]) {
        // Drive the king to a corner of the bishop's colour. With bishops of both colours
        // the one nearest S's first rank decides (a-file side first), the same choice for
        // either colour.
        int bishop =
            strong == WHITE ? bit_low(s.bishops) : bit_low(__builtin_bswap64(s.bishops)) ^ 56;
        // For a light bishop, ^ 7 mirrors the files so that the same table rewards a8 and h1. A
        // king on a8 becomes h8, index 7, worth 35 and so 350 points.
        bool dark = (bit(bishop) & DARK_SQUARES) != 0;
        v         = 10 * bn_mate_table[(dark ? weak_king : weak_king ^ 7) ^ 56];
    } else {
        int r = square_rank(weak_king);
        // The last term drives the king to the first or last rank: 84 points there, 12 on the two
        // middle ranks. Its file does not count.
        v     = board->material[strong] - board->material[strong ^ 1] + 2 * std::abs(12 * r - 42);
    }
    // Each step the strong king comes closer gains 8 points, which gives the search progress to
    // aim for.
    return v - 8 * distance(weak_king, strong_king);
}

// All pawns on one rook file, and the defending king in that corner: a draw unless the
// bishop controls the promotion square.
bool wrong_rook_pawn_draw(const Material& s, Colour strong, int weak_king) {
    static const Bitboard corners[2][2] = {
        {bit(48) | bit(49) | bit(56) | bit(57), bit(54) | bit(55) | bit(62) | bit(63)},
        {bit(0) | bit(1) | bit(8) | bit(9), bit(6) | bit(7) | bit(14) | bit(15)},
    };
    for (int wing = 0; wing < 2; ++wing) {
        Bitboard file = wing ? FILE_H : FILE_A;
        // An empty pawn set would pass this test; lone_king_rules has already dealt with a strong
        // side without pawns.
        if (s.pawns & ~file) continue;
        int promotion         = (strong == WHITE ? 56 : 0) + (wing ? 7 : 0);
        // A white a-pawn promotes on a8, a light square, so a light bishop refutes the draw. With
        // dark bishops or none, the corner test below decides, however many pawns share the file.
        Bitboard right_colour = (bit(promotion) & DARK_SQUARES) ? DARK_SQUARES : ~DARK_SQUARES;
        if (s.bishops & right_colour) return false;
        return (corners[strong][wing] & bit(weak_king)) != 0;
    }
    return false;
}

// King and pawn against king: the defender holds the front squares while the attacking
// king stays off the key squares.
bool king_pawn_draw(Colour strong, Colour side, int pawn, int strong_king, int weak_king) {
    int weak                = strong ^ 1;
    Bitboard weak_neighbors = king_attacks[weak_king];
    // The defender's own move counts as one extra king step. If the king still touches nothing in
    // the pawn's pawn_square set, no draw is claimed.
    Bitboard weak_reach     = side == weak ? weak_neighbors : bit(weak_king);
    if (!(weak_reach & pawn_square[strong][pawn])) return false;

    Bitboard p     = bit(pawn);
    // The pawn's square and its neighbours; the file masks stop an h-pawn from wrapping round to
    // the a-file and the reverse.
    Bitboard sides = ((p << 1) & ~FILE_A) | ((p >> 1) & ~FILE_H) | p;
    int rank       = relative_rank(pawn, strong);
    // Key squares lie two ranks ahead: d6, e6 and f6 for a white pawn on e4. From the fifth rank
    // on, the rank directly ahead counts too, so a pawn on e5 has d6 to f6 and d7 to f7.
    Bitboard key   = forward(forward(sides, strong), strong);
    if (rank >= 4 && rank <= 6) key |= forward(sides, strong);
    Bitboard front = forward(p, strong);
    // The defender may stand one or two squares ahead of the pawn. With the pawn on the sixth only
    // the nearer one counts: for e6 the king must be on e7 or able to step there.
    if (rank != 5) front |= forward(front, strong);

    Bitboard strong_reach = bit(strong_king);
    // Squares next to the other king are removed, since a king may not step there. The defender's
    // reach below is limited the same way.
    if (side == strong) strong_reach |= king_attacks[strong_king] & ~weak_neighbors;
    if (strong_reach & key) return false;
    Bitboard weak_reach2 = bit(weak_king);
    if (side == weak) weak_reach2 |= weak_neighbors & ~king_attacks[strong_king];
    return (weak_reach2 & front) != 0;
}

} // namespace

// Writes the score, from side's view, only when it returns true; on false the caller's value is
// untouched and the ordinary evaluation has to go on.
bool lone_king_rules(const Board* board, Colour side, int32_t* score) {
    // Runs at every node: decide on the two colour sets before looking any closer.
    Bitboard kings = board->piece_bb[KING_INDEX];
    bool bare[2]   = {(board->colour_bb[WHITE] & ~kings) == 0,
                      (board->colour_bb[BLACK] & ~kings) == 0};
    if (!bare[WHITE] && !bare[BLACK]) return false;
    if (bare[WHITE] && bare[BLACK]) return *score = 0, true;
    Material m[2] = {material_of(board, WHITE), material_of(board, BLACK)};
    Colour weak = bare[WHITE] ? WHITE : BLACK, strong = colour_other(weak);
    const Material& s = m[strong];
    int minors        = bit_count(s.knights | s.bishops);
    bool heavy        = (s.rooks | s.queens) != 0;

    if (!s.pawns) {
        // The strong side is not bare and has no pawns, so without heavy pieces it owns at least
        // one minor. A single minor is a draw, and so are knights without a bishop, whatever their
        // number.
        if (!heavy && (minors == 1 || !board->piece_bb[BISHOP_INDEX])) return *score = 0, true;
        int32_t v = mating_score(board, s, strong, m[weak].king, s.king);
        *score    = side == weak ? -v : v;
        return true;
    }
    // Past this point the strong side has pawns and at most bishops beside them, the material that
    // the two draw tests expect.
    if (heavy || board->piece_bb[KNIGHT_INDEX]) return false;
    if (wrong_rook_pawn_draw(s, strong, m[weak].king)) return *score = 0, true;
    if (bit_count(s.pawns) == 1 && !s.bishops &&
        king_pawn_draw(strong, side, bit_low(s.pawns), s.king, m[weak].king))
        return *score = 0, true;
    return false;
}

int32_t unstoppable_passers(const Board* board, const PawnRecord* record, Colour side,
                            Colour passer_side) {
    Colour defender    = colour_other(passer_side);
    Bitboard far_ranks = passer_side == WHITE ? rank_set(5) | rank_set(6) | rank_set(7)
                                              : rank_set(2) | rank_set(1) | rank_set(0);
    // The record holds the passers of both colours in one set, hence the colour mask. The ranks
    // are the sixth to eighth as the passers' owner sees them.
    Bitboard runners   = record->connected_passed & board->colour_bb[passer_side] & far_ranks;
    if (bit_count(runners) < 2) return 0;
    Material d = material_of(board, defender);
    // A defender with more than a single rook beside king and pawns may still stop the pawns, so
    // no bonus is given.
    if (d.knights | d.bishops | d.queens || bit_count(d.rooks) > 1) return 0;

    Bitboard stop_squares = 0;
    for (Bitboard b = runners; b; b &= b - 1)
        stop_squares |= pawn_square[passer_side][bit_low(b)];
    Bitboard reach = bit(d.king);
    // A defender to move gets one king step before the test.
    if (side == defender) reach |= king_attacks[d.king];
    Bitboard pawns       = board_pieces(board, passer_side, PAWN_INDEX);
    Bitboard pawn_guards = pawn_attacks(pawns, passer_side);
    // One square in reach that no pawn guards and no defending piece occupies is enough to cancel
    // the bonus.
    if (stop_squares & reach & ~pawn_guards & ~d.pieces) return 0;
    return side == passer_side ? 600 : -600;
}

int32_t pawn_race(const Board* board, const PawnRecord* record, Colour side) {
    Bitboard kings_and_pawns = board->piece_bb[PAWN_INDEX] | board->piece_bb[KING_INDEX];
    if (board_occupied(board) & ~kings_and_pawns) return 0;
    Colour other   = colour_other(side);
    int own_king   = bit_low(board_pieces(board, side, KING_INDEX));
    int their_king = bit_low(board_pieces(board, other, KING_INDEX));
    int32_t score  = 0;
    for (Bitboard b = record->passed & board->colour_bb[side]; b; b &= b - 1) {
        int pawn = bit_low(b);
        // Counts pawn moves against king moves to the promotion square. A pawn on the fifth needs
        // 3, so it scores when the enemy king is 4 or more away. Several such pawns add up.
        if (7 - relative_rank(pawn, side) < distance(their_king, promotion_square(side, pawn)))
            score += 500;
    }
    for (Bitboard b = record->passed & board->colour_bb[other]; b; b &= b - 1) {
        int pawn = bit_low(b);
        // The side to move has a tempo in hand, so its king is treated as one step nearer: against
        // a pawn needing 3 moves, a distance of 4 still holds and 5 loses.
        if (7 - relative_rank(pawn, other) < distance(own_king, promotion_square(other, pawn)) - 1)
            score -= 500;
    }
    return score;
}

namespace {

constexpr Bitboard QUEEN_SIDE = 0x0F0F0F0F0F0F0F0Full; // files a to d

Bitboard neighbours_of_each(Bitboard squares, const Bitboard* table) {
    Bitboard all = 0;
    for (; squares; squares &= squares - 1)
        all |= table[bit_low(squares)];
    return all;
}

// Rook and pawn against rook, the defending king in front of the pawn. P owns the pawn,
// D defends; ranks are counted from P's side, 1 to 8.
bool rook_ending_draw(const Board* board, const Material* m, Colour side, int pawn) {
    Colour p = board->colour_bb[WHITE] & bit(pawn) ? WHITE : BLACK, d = colour_other(p);
    int p_rook = bit_low(m[p].rooks), d_rook = bit_low(m[d].rooks);
    Bitboard occupied = board_occupied(board);
    Bitboard p_hits   = rook_attacks_from(p_rook, occupied);
    Bitboard d_hits   = rook_attacks_from(d_rook, occupied);
    // The patterns below describe quiet positions. An attack between the rooks, a check by either
    // rook or an attack on the pawn by D's rook makes them unreliable, so no draw is claimed.
    if ((p_hits & bit(d_rook)) || (d_hits & bit(p_rook))) return false;
    if (d_hits & (m[p].king_bb | bit(pawn))) return false;
    if (p_hits & m[d].king_bb) return false;

    int q          = promotion_square(p, pawn);
    // The square in front of the promotion square, on the pawn's file.
    int r          = p == WHITE ? q - 8 : q + 8;
    bool near_q    = distance(m[d].king, q) <= 1;
    bool near_r    = distance(m[d].king, r) <= 1;
    int pawn_rank  = relative_rank(pawn, p) + 1;
    int king_rank  = relative_rank(m[p].king, p) + 1;
    int rook_rank  = relative_rank(d_rook, p) + 1;
    bool d_to_move = side == d;
    int pawn_file = square_file(pawn), king_file = square_file(m[d].king);
    bool edge_pawn = pawn_file <= 1 || pawn_file >= 6;
    bool edge_king = king_file <= 1 || king_file >= 6;

    // D's rook on the rank ahead of the pawn keeps P's king from advancing: white pawn e5, black
    // king e8, black rook a6. The next line is the same pattern one rank lower, with the king near
    // e7.
    if (near_q && pawn_rank == 5 && king_rank <= 5 && rook_rank == 6) return true;
    if (near_r && pawn_rank == 4 && king_rank <= 5 && rook_rank == 5) return true;
    // The pawn has reached the rank the rook was guarding, so the rook must be on P's first rank,
    // ready to check from behind, with D to move.
    if (near_q && pawn_rank == 6 && king_rank <= 6 && d_to_move && rook_rank == 1) return true;
    if (near_r && pawn_rank == 5 && king_rank <= 5 && d_to_move && rook_rank == 1) return true;
    // Passive defence on the back rank is accepted for pawns on the a, b, g and h files, where D's
    // king is near the edge too.
    if (near_q && edge_king && pawn_rank == 6 && edge_pawn && king_rank <= 6 && rook_rank == 8)
        return true;
    // For pawns on files c to f, P's king must not have reached the sixth. A rook on the back rank
    // also needs the move, while one behind the pawn on the first rank does not.
    return near_q && !edge_pawn && pawn_rank == 6 && king_rank <= 5 &&
           ((d_to_move && rook_rank == 8) || rook_rank == 1);
}

// One piece each and pawns on the board.
int32_t two_piece_scaling(const Board* board, const Material* m, Colour side, int32_t score) {
    Bitboard pawns = board->piece_bb[PAWN_INDEX];
    bool minor[2]  = {(m[WHITE].knights | m[WHITE].bishops) != 0,
                      (m[BLACK].knights | m[BLACK].bishops) != 0};
    if (!pawns) {
        // Two minors fill the count of two pieces, so a queen on the board always leaves the score
        // as it is.
        if (board->piece_bb[QUEEN_INDEX] && (!minor[WHITE] || !minor[BLACK])) return score;
        // Replaces the score by the difference in king centralisation, at most 12 points either
        // way: a king on d4 counts 12, one in a corner 0.
        return centre(m[side].king) - centre(m[colour_other(side)].king);
    }
    if (!minor[WHITE] || !minor[BLACK]) {
        // Once both sides are known to have a heavy piece, these are the only two pieces, one
        // each.
        if (!(m[WHITE].rooks | m[WHITE].queens) || !(m[BLACK].rooks | m[BLACK].queens))
            return score;
        // No rook means queen against queen, where a quarter of the score is kept.
        if (!board->piece_bb[ROOK_INDEX]) return score / 4;
        if (bit_count(pawns) != 1) return score;
        int pawn   = bit_low(pawns);
        Colour p   = board->colour_bb[WHITE] & pawns ? WHITE : BLACK;
        bool rooks = m[WHITE].rooks && m[BLACK].rooks; // queen against rook has no such draw
        if (rooks && rook_ending_draw(board, m, side, pawn)) return 0;
        if (distance(m[p ^ 1].king, promotion_square(p, pawn)) <= 1) return score / 2;
        return score;
    }
    Bitboard bishops = board->piece_bb[BISHOP_INDEX];
    // Bishop against bishop: on opposite colours a quarter of the score is kept, on the same
    // colour all of it.
    if (!board->piece_bb[KNIGHT_INDEX])
        return (bishops & DARK_SQUARES) && (bishops & ~DARK_SQUARES) ? score / 4 : score;
    if (!bishops) return score;
    Bitboard knight = board->piece_bb[KNIGHT_INDEX];
    // Knight against bishop: with all pawns on one half of the board and the knight on that half,
    // the knight's short reach matters less, so the score is halved.
    if ((!(pawns & ~QUEEN_SIDE) && (knight & QUEEN_SIDE)) ||
        (!(pawns & QUEEN_SIDE) && (knight & ~QUEEN_SIDE)))
        return score / 2;
    return score;
}

// A minor piece with rook pawns of the wrong colour, or none at all, cannot win.
int32_t lone_minor_scaling(const Material& own, Colour side, int32_t score) {
    if (!own.pawns) return 0;
    Bitboard light = ~DARK_SQUARES;
    Bitboard wrong = 0; // squares not of the promotion square's colour
    if (own.pawns & FILE_A) wrong |= side == WHITE ? DARK_SQUARES : light;
    if (own.pawns & FILE_H) wrong |= side == WHITE ? light : DARK_SQUARES;
    // White a-pawns promote on a light square and h-pawns on a dark one, so having both makes
    // wrong the full board, and either bishop suits one of them. Knights never match this test.
    if (wrong != ALL_SQUARES && (own.bishops & wrong)) return score / 10;
    return score;
}

// Queen against a pawn on the seventh on a rook or bishop file: drawn when the pawn's
// king shelters in the corner and the other king is too far to help.
int32_t queen_against_seventh(const Board* board, const Material* m, Colour side, int32_t score) {
    Bitboard pawns = board->piece_bb[PAWN_INDEX];
    int pawn = bit_low(pawns), file = square_file(pawn);
    Colour p = board->colour_bb[WHITE] & pawns ? WHITE : BLACK, qs = colour_other(p);
    // Relative rank 6 is the seventh rank. On the b, d, e and g files the score stays as it is.
    if (relative_rank(pawn, p) != 6 || !(file == 0 || file == 2 || file == 5 || file == 7))
        return score;
    if (!m[qs].queens) return score; // the pawn's own queen wins; no fortress
    int q      = promotion_square(p, pawn);
    int p_king = m[p].king, q_king = m[qs].king;
    Bitboard p_reach    = side == p ? near_squares[p_king] : king_attacks[p_king];
    Bitboard queen_hits = queen_attacks_from(bit_low(m[qs].queens), board_occupied(board));
    Bitboard guarded    = (king_attacks[q_king] | queen_hits) & (bit(pawn) | bit(q));
    // If the queen's side covers the pawn or its promotion square and the pawn's king cannot
    // answer there, the pawn is no threat and the score stands.
    if (guarded & ~p_reach) return score;

    // White's squares; Black's are the same files seen from the other side.
    static const Bitboard corners[8] = {
        bit(57) | bit(49) | bit(56), 0, bit(57) | bit(56),          0, 0,
        bit(62) | bit(63),           0, bit(62) | bit(54) | bit(63)};
    // Swapping the bytes mirrors the ranks, so White's b7 becomes Black's b2 on the same file.
    Bitboard corner = p == WHITE ? corners[file] : __builtin_bswap64(corners[file]);
    Bitboard area;
    if (!(corner & bit(p_king))) {
        // The pawn's king is still outside its corner. A queen attacking a corner square denies
        // the shelter; otherwise the queen's king gets one extra step.
        if (queen_hits & corner) return score;
        area = bit(q_king) | king_attacks[q_king];
    } else {
        area = bit(q_king);
    }

    bool q_to_move = side == qs;
    Bitboard target;
    if (file == 0 || file == 7) {
        // From a8 these squares are b6 and c7, where the queen's king is close enough to help.
        // With its side to move the zone is widened.
        target = knight_attacks[q];
        if (q_to_move) target = neighbours_of_each(target, near_squares);
    } else {
        Bitboard extra = file == 2 ? bit(41) | bit(51) : bit(46) | bit(52); // b6 d7 / g6 e7
        if (p == BLACK) extra = __builtin_bswap64(extra);
        // For a white pawn on c7 the zone is b7, b6 and d7; for one on f7 it is g7, g6 and e7.
        target = bit(file == 2 ? pawn - 1 : pawn + 1) | extra;
        if (q_to_move) target |= neighbours_of_each(target, king_attacks);
    }
    // The score survives only if the queen's king is in, or can be counted into, the zone.
    return target & area ? score : 0;
}

} // namespace

int32_t few_piece_scaling(const Board* board, Colour side, int32_t score) {
    Bitboard pieces =
        board_occupied(board) & ~board->piece_bb[PAWN_INDEX] & ~board->piece_bb[KING_INDEX];
    int n = bit_count(pieces);
    // Pure pawn endings and positions with three or more pieces pass through unchanged.
    if (n > 2 || n == 0) return score;
    Material m[2] = {material_of(board, WHITE), material_of(board, BLACK)};
    if (n == 2) return two_piece_scaling(board, m, side, score);
    // Only a positive score is cut: a lone minor limits its owner's winning chances but does not
    // improve a position that is already worse.
    if ((m[side].knights | m[side].bishops) && score > 0)
        return lone_minor_scaling(m[side], side, score);
    if (board->piece_bb[QUEEN_INDEX] && bit_count(board->piece_bb[PAWN_INDEX]) == 1)
        return queen_against_seventh(board, m, side, score);
    return score;
}
