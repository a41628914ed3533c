/*
 * Adds up a static score term by term from the side to move's view, cheapest terms first, so that
 * a total far outside the alpha-beta window can return before the costlier ones run. One Material
 * count feeds the terms, and a Tally carries the running score and, when tracing, the list of
 * steps. Pawn terms read the record fetched by pawn_structure; the rook, knight, bishop and queen
 * routines fill the attack sets, which the king and mobility terms then read, so that order is
 * fixed. Scaling for few pieces and for the fifty-move clock works on the finished sum. A separate
 * entry point copies the root position's piece tables out of the caches for move ordering.
 */
#include "eval/evaluate.h"

#include <cstring>

#include "board/game.h"
#include "eval/bit_sets.h"
#include "eval/cache_keys.h"
#include "eval/caches.h"
#include "eval/endgame.h"
#include "eval/evaluator.h"
#include "eval/king_safety.h"
#include "eval/pawn_structure.h"
#include "eval/piece_terms.h"
#include "platform/prefetch.h"

namespace {

// Rows: heavy[s] - heavy[o], columns: minors[s] - minors[o], both clamped to -4..+4.
// clang-format off
constexpr int8_t imbalance_table[9][9] = {
    {-126, -126, -126, -126, -126, -126, -126, -126,  -50},
    {-126, -126, -126, -126, -126, -126, -126,  -50,   50},
    {-126, -126, -126, -126, -126, -126,  -50,   50,  100},
    {-126, -126, -126, -126, -100,  -50,   50,  100,  126},
    {-126, -126, -126,  -90,    0,   90,  126,  126,  126},
    {-126, -100,  -50,   50,  100,  126,  126,  126,  126},
    {-100,  -50,   50,  126,  126,  126,  126,  126,  126},
    { -50,   50,  126,  126,  126,  126,  126,  126,  126},
    {  50,  126,  126,  126,  126,  126,  126,  126,  126},
};
// clang-format on
constexpr int pawn_count_table[9] = {-50, -25, -15, -10, -5, 0, 0, 0, 0};
// Cost of one doubled pawn, indexed by both sides' heavy count together and capped at 4: 38 with
// no rooks or queens left, 6 once the count reaches 4.
constexpr int doubled_penalty[5]  = {38, 32, 25, 16, 6};

// Home squares of minors and kings; queens and rooks are left out, so moving them does not bring
// the end of the development term nearer.
constexpr Bitboard DEVELOPMENT_HOMES =
    named_bit("b1") | named_bit("c1") | named_bit("e1") | named_bit("f1") | named_bit("g1") |
    named_bit("b8") | named_bit("c8") | named_bit("e8") | named_bit("f8") | named_bit("g8");
constexpr Bitboard KNIGHT_HOMES =
    named_bit("b1") | named_bit("g1") | named_bit("b8") | named_bit("g8");
constexpr Bitboard BISHOP_HOMES =
    named_bit("c1") | named_bit("f1") | named_bit("c8") | named_bit("f8");
// Each side's space is the enemy half plus its own two central squares on the fourth rank.
constexpr Bitboard WHITE_SPACE = named_bit("d4") | named_bit("e4") | 0xFFFFFFFF00000000ull;
constexpr Bitboard BLACK_SPACE = named_bit("d5") | named_bit("e5") | 0x00000000FFFFFFFFull;

// Everything the terms need to know about the position, counted once.
struct Material {
    // The arrays below are indexed by colour, not by side to move, so readers go through s and o,
    // or use sign to turn a White-view value round.
    Colour s, o; // side to move, opponent
    int sign;    // +1 / -1
    int pawns[2], knights[2], bishops[2], rooks[2], queens[2];
    // heavy counts a rook as 1 and a queen as 2; pieces counts each of them as 1 and leaves out
    // pawns and kings.
    int minors[2], heavy[2], pieces[2];
    // Minors plus heavy of both colours: 8 + 8 = 16 in the starting position, falling towards 0,
    // and able to pass 16 after promotions.
    int phase;
    int kings[2];
};

// Colour s is a compile-time constant in evaluate_sum, so inlining lets the indexed reads below be
// resolved there.
[[gnu::always_inline]] inline Material count_material(const Board* b, Colour s) {
    Material m{};
    m.s    = s;
    m.o    = colour_other(s);
    m.sign = s == WHITE ? 1 : -1;
    for (Colour c : COLOURS) {
        m.pawns[c]   = bit_count(board_pieces(b, c, PAWN_INDEX));
        m.knights[c] = bit_count(board_pieces(b, c, KNIGHT_INDEX));
        m.bishops[c] = bit_count(board_pieces(b, c, BISHOP_INDEX));
        m.rooks[c]   = bit_count(board_pieces(b, c, ROOK_INDEX));
        m.queens[c]  = bit_count(board_pieces(b, c, QUEEN_INDEX));
        m.minors[c]  = m.knights[c] + m.bishops[c];
        m.heavy[c]   = m.rooks[c] + 2 * m.queens[c];
        m.pieces[c]  = m.minors[c] + m.rooks[c] + m.queens[c];
        m.kings[c]   = bit_low(board_pieces(b, c, KING_INDEX));
    }
    m.phase = m.minors[WHITE] + m.minors[BLACK] + m.heavy[WHITE] + m.heavy[BLACK];
    return m;
}

int clamp4(int v) { return v < -4 ? -4 : v > 4 ? 4 : v; }
// Malformed positions may hold more than eight pawns a side.
int pawn_count_value(int pawns) { return pawn_count_table[pawns < 8 ? pawns : 8]; }

// The table is read with both differences shifted by 4. A rook for two minors gives heavy +1 and
// minors -2, so row 5, column 2: -50; a rook for one minor gives +50.
int material_term(const Board* b, const Material& m) {
    int v = b->material[m.s] - b->material[m.o];
    if (m.bishops[m.s] >= 2) v += 50;
    if (m.bishops[m.o] >= 2) v -= 50;
    return v + imbalance_table[clamp4(m.heavy[m.s] - m.heavy[m.o]) + 4]
                              [clamp4(m.minors[m.s] - m.minors[m.o]) + 4];
}

// With few pieces left the side ahead wants to trade pieces and keep pawns.
int trading_term(const Board* b, const Material& m, int score) {
    int pieces = m.pieces[WHITE] + m.pieces[BLACK];
    if (pieces >= 6) return 0;
    int pawns = m.pawns[WHITE] + m.pawns[BLACK];
    // Who is ahead is decided by raw material alone, not by the running score; with equal material
    // the sign is 0 and only the rook-ending reduction below can still act.
    int ahead = b->material[m.s] > b->material[m.o]   ? 1
                : b->material[m.s] < b->material[m.o] ? -1
                                                      : 0;
    if (m.minors[WHITE] + m.minors[BLACK] + m.queens[WHITE] + m.queens[BLACK] == 0) {
        if (m.rooks[WHITE] + m.rooks[BLACK] == 0) return 0; // pawn ending: left to the race
        int v = 4 * pawns * ahead;
        // Two rooks in total: the running score ends at about three quarters. With score 100, six
        // pawns and the mover ahead, v is 24, then 24 - 124 / 4 = -7, leaving 93 of 124.
        if (m.heavy[WHITE] + m.heavy[BLACK] == 2) v -= (score + v) / 4;
        return v;
    }
    // Five pieces and ten pawns give the side ahead -10 + 40 = 30; each piece traded off adds 2,
    // each pawn lost takes 4.
    return ahead * (-2 * pieces + 4 * pawns);
}

int pawn_count_term(const Material& m) {
    int v = pawn_count_value(m.pawns[m.o]) - pawn_count_value(m.pawns[m.s]);
    // Knights gain with pawns on the board.
    if (m.knights[m.s]) v += 4 * (m.pawns[m.s] - 5);
    // Applied once however many knights there are: an opponent with a knight and 8 pawns costs the
    // mover 12, with 3 pawns it gives 8.
    if (m.knights[m.o]) v += 4 * (5 - m.pawns[m.o]);
    return v;
}

// The terms from here on run at nearly every evaluation. They are forced inline: a call,
// with the spills around it, would cost more than most of them.
[[gnu::always_inline]] inline int development_term(const Board* b, const Material& m) {
    // Fewer than five of the ten home squares still unmoved means the opening is over, and the
    // whole term drops out.
    if (bit_count(b->unmoved & DEVELOPMENT_HOMES) < 5) return 0;
    Bitboard own = b->colour_bb[m.s], opp = b->colour_bb[m.o];
    Bitboard pawns = b->piece_bb[PAWN_INDEX], knights = b->piece_bb[KNIGHT_INDEX];
    // Bishops must be on a home square and unmoved to count as undeveloped, while a knight counts
    // whenever it stands on one, even after returning.
    Bitboard bishops = b->piece_bb[BISHOP_INDEX] & BISHOP_HOMES & b->unmoved;
    Bitboard queens  = b->piece_bb[QUEEN_INDEX];
    Bitboard middle  = rank_set(3) | rank_set(4);

    int v = 0;
    if (pawns & own & CENTRE) v += 15;
    if (pawns & opp & CENTRE) v -= 15;
    v += 5 * (bit_count(knights & opp & KNIGHT_HOMES) - bit_count(knights & own & KNIGHT_HOMES));
    v += 5 * (bit_count(bishops & opp) - bit_count(bishops & own));
    if (queens & own & middle) v -= 12;
    if (queens & opp & middle) v += 12;

    // An early queen in front of undeveloped minors.
    Bitboard wq = queens & b->colour_bb[WHITE], bq = queens & b->colour_bb[BLACK];
    // True only if the whole set is unmoved: the d2 queen is penalised when both the c1 bishop and
    // the b2 pawn have stayed put.
    auto unmoved = [&](Bitboard squares) { return (b->unmoved & squares) == squares; };
    // Collected from White's view, unlike v, and therefore turned by sign on return.
    int w        = 0;
    if ((wq & named_bit("e2")) && unmoved(named_bit("f1"))) w -= 10;
    if ((wq & named_bit("d2")) && unmoved(named_bit("c1") | named_bit("b2"))) w -= 10;
    if ((wq & named_bit("f3")) && unmoved(named_bit("g1"))) w -= 10;
    if ((bq & named_bit("e7")) && unmoved(named_bit("f8"))) w += 10;
    if ((bq & named_bit("d7")) && unmoved(named_bit("c8") | named_bit("b7"))) w += 10;
    if ((bq & named_bit("f6")) && unmoved(named_bit("g8"))) w += 10;
    return v + m.sign * w;
}

// Tests the right only: an unmoved king and at least one unmoved rook. Blocked or attacked squares
// between them are not looked at.
bool can_castle(const Board* b, Colour colour) {
    return (b->unmoved & board_pieces(b, colour, KING_INDEX)) &&
           (b->unmoved & board_pieces(b, colour, ROOK_INDEX));
}

[[gnu::always_inline]] inline int castling_term(const Board* b, const Board* root,
                                                const Material& m) {
    // Once both kings have moved, in the root and now, no colour can castle.
    if (!((b->unmoved | root->unmoved) & (b->piece_bb[KING_INDEX] | root->piece_bb[KING_INDEX])))
        return 0;
    int v = 0;
    for (Colour c : COLOURS) {
        // Points below count against colour c. For the mover, having castled costs 0, still being
        // able to costs 20, and losing the right since the root costs 40; a right already gone at
        // the root costs nothing.
        int against = c == m.s ? -1 : 1;
        if (b->castled[c]) continue;
        // Gave up the right during the line searched.
        if (!root->castled[c] && can_castle(root, c) && !can_castle(b, c)) v += 40 * against;
        if (can_castle(b, c)) v += 20 * against;
    }
    return v;
}

[[gnu::always_inline]] inline int pawn_structure_term(const Board* b, const PawnRecord* record,
                                                      const Material& m) {
    int heavy   = m.heavy[WHITE] + m.heavy[BLACK];
    // Opponent's count minus the mover's, so a positive number is good for the mover and needs no
    // sign, unlike the White-view record scores.
    int doubled = bit_count(record->doubled & b->colour_bb[m.o]) -
                  bit_count(record->doubled & b->colour_bb[m.s]);
    int v = doubled_penalty[heavy < 4 ? heavy : 4] * doubled + m.sign * record->score;
    // The middlegame passer bonus stays in full below phase 14; the endgame bonus is added on top
    // of it. That one fades in from phase 9 at a quarter, through a half at 8, to its full value
    // at 6, so there is no jump at the phase < 6 branch.
    if (m.phase < 14) v += m.sign * record->passed_mg;
    if (m.phase < 6)
        v += m.sign * record->passed_eg;
    else if (m.phase < 10)
        v += m.sign * record->passed_eg * (10 - m.phase) / 4;
    return v;
}

[[gnu::always_inline]] inline int blockade_term(const Board* b, const PawnRecord* record,
                                                const Material& m) {
    Bitboard own = b->colour_bb[m.s], opp = b->colour_bb[m.o];
    // Squares directly ahead of the passers. A man of the other side standing there blocks the
    // pawn and earns 10; one of the pawn's own side is in the way and costs 7.
    Bitboard enemy_stops = forward(record->passed & opp & b->piece_bb[PAWN_INDEX], m.o);
    Bitboard own_stops   = forward(record->passed & own & b->piece_bb[PAWN_INDEX], m.s);
    int v                = 10 * bit_count(own & enemy_stops) - 7 * bit_count(own & own_stops) -
            10 * bit_count(opp & own_stops) + 7 * bit_count(opp & enemy_stops);
    // The squares ahead of a side's weak pawns are holes for the other side to occupy, worth 15
    // for each man standing on one.
    Bitboard weak_of_opp = m.s == WHITE ? record->black_weak_stops : record->white_weak_stops;
    Bitboard weak_of_own = m.s == WHITE ? record->white_weak_stops : record->black_weak_stops;
    return v + 15 * bit_count(own & weak_of_opp) - 15 * bit_count(opp & weak_of_own);
}

[[gnu::always_inline]] inline int mobility_term(const AttackSets& a, const Material& m) {
    // Unions, so a square attacked by several men of one colour counts once. King moves are not
    // included.
    Bitboard all[2];
    for (Colour c : COLOURS)
        all[c] = a.pawns[c] | a.knights[c] | a.bishops[c] | a.rooks[c] | a.queens[c];
    // Squares the enemy pawns hold and own pawns do not contest count for nothing.
    Bitboard white = all[WHITE] & ~(a.pawns[BLACK] & ~a.pawns[WHITE]);
    Bitboard black = all[BLACK] & ~(a.pawns[WHITE] & ~a.pawns[BLACK]);
    int mobility =
        m.s == WHITE ? bit_count(white) - bit_count(black) : bit_count(black) - bit_count(white);
    // Squares in the space zone were already counted in mobility, so they weigh double. This
    // difference is White's view and needs the sign.
    int space = bit_count(white & WHITE_SPACE) - bit_count(black & BLACK_SPACE);
    return mobility + m.sign * space;
}

// The unstoppable-passer rule needs two connected passers on the sixth rank or beyond;
// testing that here spares the call at almost every node.
[[gnu::always_inline]] inline int passer_runs(const Board* b, const PawnRecord* record,
                                              const Material& m, Colour passer_side) {
    // Ranks six to eight as each colour sees them, indexed by colour.
    constexpr Bitboard far[2] = {0xFFFFFF0000000000ull, 0x0000000000FFFFFFull};
    if (bit_count(record->connected_passed & b->colour_bb[passer_side] & far[passer_side]) < 2)
        return 0;
    return unstoppable_passers(b, record, m.s, passer_side);
}

// The lone-king rules' verdict by value: a score handed out through a pointer would keep the
// evaluation's own locals in memory.
struct LoneKing {
    // When false, score carries no verdict and the evaluation goes on.
    bool final;
    int32_t score;
};
[[gnu::noinline]] LoneKing lone_king_score(const Board* b, Colour side) {
    LoneKing lone{false, 0};
    lone.final = lone_king_rules(b, side, &lone.score);
    return lone;
}

// Near the fifty-move limit the game is heading for a draw.
int fifty_move_fade(const Evaluator* eval, int score) {
    // Without a ply played there is no clock entry to read at ply_count - 1.
    if (eval->game->ply_count <= 0) return score;
    int c = eval->game->halfmove_clock[eval->game->ply_count - 1];
    if (c <= 80) return score;
    if (c >= 100) return 0;
    // Linear from 80 to 100: at 90 half the score is left, at 95 a quarter.
    return score * (100 - c) / 20;
}

// With Traced false, the trace code is compiled out and the null trace pointer is never read.
template <bool Traced> struct Tally {
    EvalTrace* trace;
    int32_t score = 0;

    void add(const char* name, int32_t v) {
        score += v;
        if constexpr (Traced) {
            // Terms past the 32nd are not recorded, but they still count in score.
            if (trace->count < 32) trace->terms[trace->count++] = {name, v, score};
        }
    }
    // Replaces the score, yet goes through add so that the trace records the change and its values
    // still sum to the total.
    void set(const char* name, int32_t v) { add(name, v - score); }
    int32_t leave(const char* why) {
        if constexpr (Traced) trace->exit = why;
        return score;
    }
};

// One instance per side to move: with the side a constant, the material counts stay in
// registers and every colour-indexed read is fixed.
template <bool Traced, Colour Side>
int32_t evaluate_sum(Evaluator* eval, int32_t alpha, int32_t beta, EvalTrace* trace) {
    const Board* b = eval->game->current_board;
    // The record is not needed until pawn_structure below; asking now lets the memory load overlap
    // the material terms.
    pawn_cache_prefetch(eval->pawn_cache, b->pawn_key);
    AttackSets attacks; // every set is assigned below; zeroing it here would cost a block fill
    Material m         = count_material(b, Side);
    const int kings[2] = {m.kings[WHITE], m.kings[BLACK]}; // for the routines out of line
    Tally<Traced> t{trace};

    // One side has nothing but its king.
    bool bare_king = m.pieces[WHITE] + m.pawns[WHITE] == 0 || m.pieces[BLACK] + m.pawns[BLACK] == 0;
    if (bare_king) {
        if (const LoneKing lone = lone_king_score(b, m.s); lone.final) {
            t.set("lone king", lone.score);
            return t.leave("lone king");
        }
    }
    const TableCacheSlot rook_tables = rook_table_slot(eval, kings);
    // Without rooks on the board the prefetch would be wasted.
    if (b->piece_bb[ROOK_INDEX]) table_slot_prefetch(rook_tables);

    t.add("material", material_term(b, m));
    t.add("trading", trading_term(b, m, t.score));
    t.add("pawn count", pawn_count_term(m));
    // The remaining terms are taken not to bridge 1500. With alpha 100, a score of -1450 leaves at
    // once, since even 50 would fall short. The partial sum is returned as it stands, without the
    // later scaling or fade.
    if (t.score + 1500 < alpha || t.score - 1500 > beta) return t.leave("lazy exit 1500");

    t.add("development", development_term(b, m));
    // Outside a search the board is compared with itself, so the charge for a right lost since the
    // root cannot arise.
    t.add("castling", castling_term(b, eval->root_board ? eval->root_board : b, m));
    const PawnRecord* record = pawn_structure(eval->pawn_cache, b);
    t.add("pawn structure", pawn_structure_term(b, record, m));
    t.add("unstoppable passers", passer_runs(b, record, m, m.s) + passer_runs(b, record, m, m.o));
    if (m.pieces[WHITE] + m.pieces[BLACK] == 0) t.add("pawn race", pawn_race(b, record, m.s));
    // The same test with a tighter margin, now that pawns are scored; beyond it lie the piece,
    // king and mobility terms.
    if (alpha > t.score + 500 || beta < t.score - 500) return t.leave("lazy exit 500");

    t.add("blockade and holes", blockade_term(b, record, m));
    // These calls also fill the attack sets, which start uninitialised. They and the pawn sets
    // below must all be written before king_term and mobility_term read them.
    int rooks        = rook_terms(eval, record, kings, rook_tables, attacks.rooks);
    int knight_score = knight_terms(eval, record, attacks.knights);
    int bishops      = bishop_terms(eval, record, attacks.bishops, attacks.bishop_xrays);
    // Fills the queens' sets only; no queen score is added here.
    queen_attacks(eval, attacks.queens);
    t.add("rooks", m.sign * rooks);
    t.add("knights", m.sign * knight_score);
    t.add("bishops", m.sign * bishops);
    attacks.pawns[WHITE] = pawn_attacks(board_pieces(b, WHITE, PAWN_INDEX), WHITE);
    attacks.pawns[BLACK] = pawn_attacks(board_pieces(b, BLACK, PAWN_INDEX), BLACK);
    t.add("king", m.sign * king_term(eval, record, m.phase, &attacks));
    t.add("mobility and space", mobility_term(attacks, m));
    int pieces = m.pieces[WHITE] + m.pieces[BLACK];
    // Comes after the positional terms because it may replace the whole score, and before the fade
    // so that the clock also shrinks its result.
    if (pieces == 1 || pieces == 2) t.set("few-piece scaling", few_piece_scaling(b, m.s, t.score));
    t.set("fifty-move fade", fifty_move_fade(eval, t.score));
    return t.leave(nullptr);
}

} // namespace

// A nonzero colour selects Black's instance.
int32_t evaluate(Evaluator* eval, ColourBit colour, int32_t alpha, int32_t beta) {
    return colour ? evaluate_sum<false, BLACK>(eval, alpha, beta, nullptr)
                  : evaluate_sum<false, WHITE>(eval, alpha, beta, nullptr);
}

int32_t evaluate_traced(Evaluator* eval, ColourBit colour, int32_t alpha, int32_t beta,
                        EvalTrace* trace) {
    // add appends at count, so a trace reused from an earlier call must be emptied first.
    trace->count = 0;
    trace->exit  = nullptr;
    return colour ? evaluate_sum<true, BLACK>(eval, alpha, beta, trace)
                  : evaluate_sum<true, WHITE>(eval, alpha, beta, trace);
}

void prepare_root_evaluation(Evaluator* eval) {
    // Piece kinds without a cached table below keep zeros, rather than values from the previous
    // root.
    std::memset(eval->root_eval_tables, 0, sizeof eval->root_eval_tables);
    const Board* b           = eval->game->current_board;
    const PawnRecord* record = pawn_structure(eval->pawn_cache, b);
    int kings[2]             = {bit_low(board_pieces(b, WHITE, KING_INDEX)),
                                bit_low(board_pieces(b, BLACK, KING_INDEX))};
    // Only for their side effect: the tables of the root position land in the caches.
    const TableCacheSlot rook_tables = rook_table_slot(eval, kings);
    AttackSets unused{};
    rook_terms(eval, record, kings, rook_tables, unused.rooks);
    knight_terms(eval, record, unused.knights);
    bishop_terms(eval, record, unused.bishops, unused.bishop_xrays);

    // Copied out because cache slots can be overwritten by other positions during the search.
    auto copy = [&](int block, const int8_t* white, const int8_t* black) {
        std::memcpy(eval->root_eval_tables[block][WHITE], white, 64);
        std::memcpy(eval->root_eval_tables[block][BLACK], black, 64);
    };
    // The lookup can come back empty, and then the block stays zero.
    if (const PieceTables* hit = pawn_tables_hit(eval->pawn_cache, record, KNIGHT_TABLES))
        copy(KNIGHT_INDEX, hit->white_table, hit->black_table);
    if (const PieceTables* hit = pawn_tables_hit(eval->pawn_cache, record, BISHOP_TABLES))
        copy(BISHOP_INDEX, hit->white_table, hit->black_table);
    if (const PieceTableEntry* hit = table_slot_hit(rook_tables))
        copy(ROOK_INDEX, hit->white_table, hit->black_table);
}
