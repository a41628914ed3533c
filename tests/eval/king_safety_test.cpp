#include <gtest/gtest.h>

#include <algorithm>

#include "eval/bit_sets.h"
#include "eval/caches.h"
#include "eval/king_safety.h"
#include "eval/pawn_structure.h"
#include "evaluate_fixture.h"
#include "pawn_fixture.h"

namespace {

// The placement of a king on each square, both colours, as a table of them.
PieceTableEntry king_tables_of(const PawnRecord* record, int phase) {
    PieceTableEntry entry{};
    for (int sq = 0; sq < 64; ++sq) {
        entry.white_table[sq] = int8_t(king_placement(record, phase, WHITE, sq));
        entry.black_table[sq] = int8_t(king_placement(record, phase, BLACK, sq));
    }
    return entry;
}

struct KingTableCase {
    const char* pieces; // only the pawns matter to the tables
    int phase;
    struct {
        const char* square;
        int white, black;
    } values[6];
};

TEST(KingTablesTest, ShelterFilesAndBlend) {
    const KingTableCase cases[] = {
        // Start position, phase 16: the shelter shape unblended.
        {"Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7",
         16,
         {{"e1", -5, -98}, {"g1", 0, -98}, {"e2", -2, -72}, {"e8", -98, -5}, {"d1", -7, -98}}},
        // No pawns at phase 16: every file is open (-20), none is beside an open file.
        {"", 16, {{"e1", -25, -118}, {"d1", -27, -118}, {"a8", -118, -22}}},
        // At phase 6 or less both tables are the centralisation values.
        {"Pa2 pa7", 6, {{"d4", 12, 12}, {"a1", 0, 0}, {"e5", 12, 12}}},
        // Phase 7: nine tenths centre, one tenth shelter, truncated towards zero.
        {"Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7",
         7,
         {{"d4", (-18 + 12 * 9) / 10, (-32 + 12 * 9) / 10},
          {"e1", (-5 + 6 * 9) / 10, (-98 + 6 * 9) / 10}}},
        // Phase 11: shelter and centre weigh half each; phase 20 (promoted pieces) weighs the
        // centre negatively: -139 wraps to 117 in 8 bits.
        {"Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7",
         11,
         {{"d4", -3, -10}, {"e1", 0, -46}}},
        {"Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7",
         20,
         {{"d4", -30, -49}, {"e1", -9, 117}}},
        // b8 for White: -98 on the eighth rank, -20 on a black-only file and -15 beside the
        // open a- and c-files sum to -133, which wraps to 123 in 8 bits. Black loses 10+15.
        {"pb7", 16, {{"b8", 123, 0 - 10 - 15}, {"b1", 0 - 20 - 15, -98 - 10 - 15}}},
    };
    for (const KingTableCase& c : cases) {
        Board board           = board_from(c.pieces);
        PieceTableEntry entry = king_tables_of(pawn_structure(nullptr, &board), c.phase);
        for (const auto& v : c.values) {
            if (!v.square) break;
            int sq = square_of(v.square);
            EXPECT_EQ(entry.white_table[sq], v.white)
                << c.pieces << " / " << c.phase << " " << v.square;
            EXPECT_EQ(entry.black_table[sq], v.black)
                << c.pieces << " / " << c.phase << " " << v.square;
        }
    }
}

// From phase 6 to phase 16 each entry moves step by step from the centre value to the
// shelter value, never past either: the blend weighs the two by phase.
TEST(KingTablesTest, BlendMovesFromCentreToShelterWithThePhase) {
    for (const char* pieces : {"Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7",
                               "", "pb7", "Pc2 Pd3 Pe4 pf7 pg6 ph5"}) {
        Board board              = board_from(pieces);
        const PawnRecord* record = pawn_structure(nullptr, &board);
        PieceTableEntry by_phase[17]{};
        for (int phase = 6; phase <= 16; ++phase)
            by_phase[phase] = king_tables_of(record, phase);
        for (int sq = 0; sq < 64; ++sq) {
            for (int colour = 0; colour < 2; ++colour) {
                auto at = [&](int phase) {
                    const PieceTableEntry& e = by_phase[phase];
                    return int(colour == WHITE ? e.white_table[sq] : e.black_table[sq]);
                };
                const int centre = at(6), shelter = at(16);
                const int low = std::min(centre, shelter), high = std::max(centre, shelter);
                for (int phase = 7; phase <= 16; ++phase) {
                    ASSERT_GE(at(phase), low) << pieces << " / " << phase << " " << sq;
                    ASSERT_LE(at(phase), high) << pieces << " / " << phase << " " << sq;
                    // Each step moves toward the shelter, by at most a tenth of the way
                    // (plus one for the rounding).
                    int step = (at(phase) - at(phase - 1)) * (shelter >= centre ? 1 : -1);
                    ASSERT_GE(step, 0) << pieces << " / " << phase << " " << sq;
                    ASSERT_LE(10 * step, high - low + 10) << pieces << " / " << phase << " " << sq;
                }
            }
        }
    }
}

// King danger in isolation: the attack sets are given by hand, the placement subtracted.
struct DangerCase {
    const char* pieces;
    int phase;
    const char* black_queen_hits;
    const char* black_rook_hits;
    const char* white_knight_hits;
    int danger;
};

TEST(KingDangerTest, UnitsThroughTheTable) {
    const char* const shelter = "Kg1 Pf2 Pg2 Ph2 kg8 pf7 pg7 ph7 Qd1 qd8";
    const DangerCase cases[]  = {
         // Nothing reaches either zone, both fronts are full.
        {shelter, 16, "", "", "", 0},
        // f2 and h2 attacked (2), f2 undefended (1): 3 units, 6 in the table, (8-16)*6/8.
        {shelter, 16, "f2 h2", "", "h2", -6},
        // Adding the rook on g2: 3 + 2 units, queen and rook weigh 2: 7 units -> 37.
        {shelter, 16, "f2 h2", "g2", "h2", -37},
        // Without a black queen the divisor is 16: (8-16)*37/16 truncates to -18.
        {"Kg1 Pf2 Pg2 Ph2 kg8 pf7 pg7 ph7 Qd1", 16, "f2 h2", "g2", "h2", -18},
        // The danger shrinks with the phase and stops below 9.
        {shelter, 9, "f2 h2", "g2", "h2", -37 / 8},
        {shelter, 8, "f2 h2", "g2", "h2", 0},
        // Bare kings two apart. White on g2: 3 squares next to the black king, rank term 2,
        // 3 empty front squares: 8 units -> -50. Black on g4: 3 + rank term 8 + 3 = 14
        // units -> 200 x (16 - 8) / 8.
        {"Kg2 Qd1 kg4 qd8", 16, "", "", "", -50 + 200},
    };
    for (const DangerCase& c : cases) {
        EvalGame* state = state_with_board(board_from(c.pieces), WHITE_BIT);
        const Board* b  = state->game.current_board;
        AttackSets a{};
        a.pawns[WHITE]           = pawn_attacks(board_pieces(b, WHITE, PAWN_INDEX), WHITE);
        a.pawns[BLACK]           = pawn_attacks(board_pieces(b, BLACK, PAWN_INDEX), BLACK);
        a.queens[BLACK]          = squares(c.black_queen_hits);
        a.rooks[BLACK]           = squares(c.black_rook_hits);
        a.knights[WHITE]         = squares(c.white_knight_hits);
        const PawnRecord* record = pawn_structure(state->eval.pawn_cache, b);
        int kings[2]             = {bit_low(board_pieces(b, WHITE, KING_INDEX)),
                                    bit_low(board_pieces(b, BLACK, KING_INDEX))};
        int placement            = king_placement(record, c.phase, WHITE, kings[WHITE]) -
                        king_placement(record, c.phase, BLACK, kings[BLACK]);
        EXPECT_EQ(king_term(&state->eval, record, c.phase, &a) - placement, c.danger)
            << c.pieces << " / " << c.black_queen_hits << " / " << c.black_rook_hits;
    }
}

} // namespace
