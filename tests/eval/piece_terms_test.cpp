#include <gtest/gtest.h>

#include <cstring>

#include "eval/caches.h"
#include "eval/pawn_structure.h"
#include "eval/piece_terms.h"
#include "evaluate_fixture.h"
#include "pawn_fixture.h"

namespace {

struct TableValue {
    const char* square;
    int white, black;
};

struct TableCase {
    const char* pieces;
    TableValue values[8];
};

int kings_of(const Board& board, Colour colour) {
    return bit_low(board_pieces(&board, colour, KING_INDEX));
}

template <typename Tables = PieceTableEntry, typename Build>
void expect_tables(const TableCase& c, Build build) {
    init_tables();
    Board board = board_from(c.pieces);
    Tables entry{};
    build(board, pawn_structure(nullptr, &board), &entry);
    for (const TableValue& v : c.values) {
        if (!v.square) break;
        int sq = square_of(v.square);
        EXPECT_EQ(entry.white_table[sq], v.white) << c.pieces << " white " << v.square;
        EXPECT_EQ(entry.black_table[sq], v.black) << c.pieces << " black " << v.square;
    }
}

const char* const START = "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 "
                          "ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7";

TEST(PieceTablesTest, KnightTables) {
    const TableCase cases[] = {
        // Start position: b1 is base 2 less the restriction 10 + 1; the corners see one
        // free square only. The position is symmetric, so Black reads the same mirrored.
        {START,
         {{"b1", -9, -19},
          {"g1", -9, -19},
          {"a1", -20, -20},
          {"h1", -20, -20},
          {"b8", -19, -9},
          {"d4", 12, 14}}},
        // No pawns: the bare base, W[file] + R[rank from the knight's side].
        {"Ke1 ke8", {{"d5", 14, 12}, {"d4", 12, 14}, {"e8", 6, 6}, {"a1", 0, 0}, {"b6", 8, 6}}},
        // e4 makes d5 and f5 outposts (+23, +22) and their knight squares gain half
        // (e3 and e7 from both). For Black, e4 is a weak passer: its stop square e5 adds 3
        // to each knight square of e5, and e4 adds 1 to each of its own knight squares;
        // from h4 only three of Black's jumps avoid the white pawn's guard of f5.
        {"Ke1 Pe4 ke8",
         {{"d5", 14 + 23, 12},
          {"f5", 12 + 22, 10},
          {"e3", 10 + 22, 12},
          {"e7", 8 + 22, 8},
          {"c7", 6 + 11, 6},
          {"g3", 6 + 11, 8 + 1},
          {"d3", 10, 12 + 3},
          {"h4", 6 + 11, 8 - 3}}},
        // Every jump from a1 and from e1 lands on a white pawn: -50. d1 keeps four free jumps
        // and with them its base 6. Black's values come from the white pawns' guards.
        {"Ke1 Pb3 Pd3 Pf3 Pc2 Pg2 ke8", {{"a1", -50, -19}, {"e1", -50, -6}, {"d1", 6, 9}}},
    };
    for (const TableCase& c : cases)
        expect_tables<PieceTables>(c, [](const Board& b, const PawnRecord* r, PieceTables* e) {
            knight_tables_build(&b, r, e);
        });
}

TEST(PieceTablesTest, BishopTables) {
    const TableCase cases[] = {
        // b3 and c2 with a2 empty: fianchetto +8 on b2, and the black bishop caught on a2.
        // c2 defends b3, so it is fixed (-15 on three squares of each backward diagonal,
        // its own square hit twice); b3 is not (-10 on two squares). b3 and d3 are outposts.
        {"Ke1 Pb3 Pc2 ke8",
         {{"b2", 8 + 8, 6},
          {"a2", 2 - 10, -127},
          {"c2", 6 - 30 - 10, 6},
          {"b1", 2 - 15, 2},
          {"d1", 6 - 15 - 10, 6},
          {"b3", 6 - 20 + 19, 6},
          {"d3", 6 + 21, 8}}},
        // Rammed pawns are fixed, free ones shade less; e2 and e7 take 5 off the square in
        // front. c5 and c4 are outposts; so are the stop squares of the weak e-pawns
        // (e6 for White, e3 for Black), next to an enemy pawn that could take them.
        {"Ke1 Pd4 Pe2 pd5 pe7 ke8",
         {{"d4", 12 - 30, 12},
          {"c3", 6 - 15, 8},
          {"a1", 0 - 15, 0},
          {"e3", 6 - 15 - 5, 8 + 22},
          {"c5", 10 + 22, 10},
          {"d5", 12, 12 - 30},
          {"e6", 8 + 22, 6 - 15 - 5},
          {"c4", 10, 10 + 22}}},
        // Trapped squares for the white bishop behind black pawn pairs.
        {"Ke1 ke8 pb6 pc7 pf6 pg6", {{"a7", -127, 2 - 10}, {"h6", -80, 4}, {"b7", 6, 8 + 8}}},
    };
    for (const TableCase& c : cases)
        expect_tables<PieceTables>(c, [](const Board& b, const PawnRecord* r, PieceTables* e) {
            bishop_tables_build(&b, r, e);
        });
}

TEST(PieceTablesTest, RookTables) {
    const TableCase cases[] = {
        // No pawns: every file is open and replaces the rank bonuses.
        {"Ke1 ke8", {{"a1", 25, 25}, {"e4", 25, 25}, {"h8", 25, 25}, {"d7", 25, 25}}},
        // A white passer on the only pawn file. White: rank 1 +20 (no black pawn), rank 7
        // +20 (kB, no white pawn low), +2 from e5 down, +20 behind it, -7/-3 in front.
        // Black: rank 2 +20 (kW), rank 5 +20 (Rb = 4), +10 from e8 down to e5, +20 behind.
        {"Ke1 Pe5 ke8",
         {{"e1", 20 + 2 + 20, 20},
          {"e2", 2 + 20, 20 + 20},
          {"e5", 2, 20 + 10},
          {"e6", 0, 10},
          {"e7", 20 - 7, 10},
          {"e8", -3, 10},
          {"a1", 25, 25}}},
        // Squares locked between opposing pawns are -5 (replacing the rank bonuses of d7
        // and d4); each rammed pawn then takes 5 off its whole rank in its own table.
        {"Ke1 Pd4 pd5 pd7 ke8",
         {{"d4", -10, -5},
          {"d5", -5, -10},
          {"d7", -5, -5},
          {"d8", 0, 0},
          {"a4", 20, 25},
          {"a5", 25, 20},
          {"d2", 0, 20},
          {"d6", -5, -5}}},
    };
    for (const TableCase& c : cases)
        expect_tables(c, [](const Board& b, const PawnRecord* r, PieceTableEntry* e) {
            int kings[2] = {kings_of(b, WHITE), kings_of(b, BLACK)};
            rook_tables_build(&b, r, kings, e);
        });
}

struct RookScoreCase {
    const char* pieces;
    int score;
};

TEST(PieceTermsTest, RookScores) {
    const RookScoreCase cases[] = {
        {"Ke1 Re4 ke8", 25 + 14 - 7},
        {"Ke1 re4 ke8", -(25 + 14 - 7)},
        // Each rook sees 14 squares; the pair on one file earns 10, on one rank 5.
        {"Ke2 Ra1 Ra8 ke7", 2 * (25 + 14 - 7) + 10},
        {"Ke2 Ra1 Rh1 ke7", 2 * (25 + 14 - 7) + 5},
        {"Ke2 ra1 ra8 ke7", -(2 * (25 + 14 - 7) + 10)},
        // Not seeing each other: no bonus.
        {"Ke2 Ra1 Rh8 ke7", 2 * (25 + 14 - 7)},
        {"Ke2 Ra1 Ra8 na4 ke7", (25 + 10 - 7) + (25 + 11 - 7)},
    };
    for (const RookScoreCase& c : cases) {
        EvalGame* state          = state_with_board(board_from(c.pieces), WHITE_BIT);
        const Board* b           = state->game.current_board;
        int kings[2]             = {kings_of(*b, WHITE), kings_of(*b, BLACK)};
        Bitboard attacks[2]      = {};
        const PawnRecord* record = pawn_structure(state->eval.pawn_cache, b);
        TableCacheSlot tables    = rook_table_slot(&state->eval, kings);
        EXPECT_EQ(rook_terms(&state->eval, record, kings, tables, attacks), c.score) << c.pieces;
        // A cache hit gives the same score.
        EXPECT_EQ(rook_terms(&state->eval, record, kings, tables, attacks), c.score) << c.pieces;
    }
}

TEST(PieceTermsTest, KnightAndBishopScoresAndAttackSets) {
    init_tables();
    EvalGame* state = state_with_board(board_from("Ke1 Nd4 Bc1 Pe4 pe5 ke8 nb8"), WHITE_BIT);
    const Board* b  = state->game.current_board;
    const PawnRecord* record = pawn_structure(state->eval.pawn_cache, b);
    AttackSets a{};

    int knights = knight_terms(&state->eval, record, a.knights);
    PieceTables knight_tables{};
    knight_tables_build(b, record, &knight_tables);
    EXPECT_EQ(knights, knight_tables.white_table[square_of("d4")] -
                           knight_tables.black_table[square_of("b8")]);
    // Built once into the pawn record's slot, and read from there again.
    const PieceTables* cached = pawn_tables_hit(state->eval.pawn_cache, record, KNIGHT_TABLES);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(std::memcmp(cached, &knight_tables, sizeof knight_tables), 0);
    EXPECT_EQ(knight_terms(&state->eval, record, a.knights), knights);
    PieceTables tables{};
    EXPECT_EQ(a.knights[WHITE], knight_attacks[square_of("d4")]);
    EXPECT_EQ(a.knights[BLACK], knight_attacks[square_of("b8")]);

    // c1 sees b2 a3 d2 e3 f4 g5 h6: 7 squares, e3 and f4 in the ring, none in the centre.
    // Its x-rays: from d2 on through the empty rest of the diagonal, and b2-a3.
    int bishops = bishop_terms(&state->eval, record, a.bishops, a.bishop_xrays);
    bishop_tables_build(b, record, &tables);
    EXPECT_EQ(a.bishops[WHITE], squares("b2 a3 d2 e3 f4 g5 h6"));
    EXPECT_EQ(a.bishops[BLACK], 0u);
    EXPECT_EQ(bishops, tables.white_table[square_of("c1")] + 7 + 2 + 0 +
                           bit_count(a.bishop_xrays[WHITE] & squares("c3 d3 e3 f3 c4 f4 c5 f5 "
                                                                     "c6 d6 e6 f6")) /
                               2);
}

TEST(PieceTermsTest, AbsentPiecesScoreZeroAndLeaveCachesAlone) {
    EvalGame* state          = state_with_board(board_from("Ke1 Qd1 Pe4 ke8"), WHITE_BIT);
    const Board* b           = state->game.current_board;
    int kings[2]             = {kings_of(*b, WHITE), kings_of(*b, BLACK)};
    const PawnRecord* record = pawn_structure(state->eval.pawn_cache, b);
    AttackSets a{};
    EXPECT_EQ(knight_terms(&state->eval, record, a.knights), 0);
    EXPECT_EQ(bishop_terms(&state->eval, record, a.bishops, a.bishop_xrays), 0);
    EXPECT_EQ(
        rook_terms(&state->eval, record, kings, rook_table_slot(&state->eval, kings), a.rooks), 0);
    EXPECT_EQ(pawn_tables_hit(state->eval.pawn_cache, record, KNIGHT_TABLES), nullptr);
    EXPECT_EQ(pawn_tables_hit(state->eval.pawn_cache, record, BISHOP_TABLES), nullptr);
    queen_attacks(&state->eval, a.queens);
    EXPECT_EQ(a.queens[WHITE], queen_attacks_from(square_of("d1"), board_occupied(b)));
    EXPECT_EQ(a.knights[WHITE] | a.bishops[WHITE] | a.rooks[WHITE] | a.queens[BLACK], 0u);
}

} // namespace
