/*
 * Checks the precomputed bitboard tables in two ways: sliding attacks against a plain ray walk or
 * a second set of lookups over pseudo-random occupancies, and other tables against squares worked
 * out by hand. The Tables fixture runs init_tables before each test, because the lookups read what
 * that call fills in. The random generators have fixed seeds, so a failing occupancy comes back on
 * the next run.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

#include "support/test_game.h"

namespace {

Bitboard squares(std::initializer_list<const char*> names) {
    Bitboard set = 0;
    for (const char* name : names)
        set |= 1ull << sq(name);
    return set;
}

// Ray walk on the board itself, independent of the index arithmetic.
Bitboard walk(int from, Bitboard occ, std::initializer_list<std::pair<int, int>> steps) {
    Bitboard set = 0;
    for (auto [dr, df] : steps) {
        int r = from / 8 + dr, f = from % 8 + df;
        for (; r >= 0 && r < 8 && f >= 0 && f < 8; r += dr, f += df) {
            // The square is added before the occupancy test, so the first blocker on a ray belongs
            // to the attack set whatever its colour, and the squares behind it do not.
            set |= 1ull << (8 * r + f);
            if (occ >> (8 * r + f) & 1) break;
        }
    }
    return set;
}

class Tables : public ::testing::Test {
  protected:
    void SetUp() override { init_tables(); }
};

} // namespace

TEST_F(Tables, SlidingAttacksMatchARayWalkForRandomOccupancies) {
    std::mt19937_64 random(12345);
    for (int trial = 0; trial < 2000; ++trial) {
        Bitboard occ = random() & random(); // about a quarter of the squares
        for (int s = 0; s < 64; ++s) {
            ASSERT_EQ(rook_attacks_from(s, occ), walk(s, occ, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}))
                << s;
            ASSERT_EQ(bishop_attacks_from(s, occ),
                      walk(s, occ, {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}}))
                << s;
        }
    }
}

// The pext tables are built from the kindergarten lookups; a wrong mask or block shows as
// a mismatch on some square and occupancy. Sparse to dense, as positions run.
TEST_F(Tables, PextLookupsMatchTheKindergartenLookups) {
#if defined(__BMI2__)
    // A slot's block needs 2^n entries, n being the bits in its mask, one for each occupancy pext
    // can extract. So the start of block 63 plus its length must land one past the table's last
    // entry.
    const struct {
        const PextSlot* slots;
        const Bitboard* table;
        int size;
    } blocks[] = {{rook_pext_slots, rook_pext_table, ROOK_PEXT_SIZE},
                  {bishop_pext_slots, bishop_pext_table, BISHOP_PEXT_SIZE},
                  {bishop_xray_pext_slots, bishop_xray_pext_table, BISHOP_XRAY_PEXT_SIZE}};
    // The blocks fill their table exactly.
    for (const auto& block : blocks)
        EXPECT_EQ(block.slots[63].attacks + (1ull << bit_count(block.slots[63].mask)),
                  block.table + block.size);
    std::mt19937_64 random(2024);
    for (int trial = 0; trial < 3000; ++trial) {
        Bitboard occ = random();
        // Each AND halves the expected density: trial % 4 = 0 leaves about 32 occupied squares, 3
        // leaves about 4.
        for (int thin = trial % 4; thin > 0; --thin)
            occ &= random();
        for (int s = 0; s < 64; ++s) {
            ASSERT_EQ(rook_attacks_from(s, occ), rook_attacks_by_lines(s, occ)) << s << " " << occ;
            ASSERT_EQ(bishop_attacks_from(s, occ), bishop_attacks_by_lines(s, occ))
                << s << " " << occ;
            ASSERT_EQ(bishop_xrays_from(s, occ), bishop_xrays_by_lines(s, occ)) << s << " " << occ;
        }
    }
#else
    GTEST_SKIP() << "built without BMI2: the kindergarten lookups are the only ones";
#endif
}

TEST_F(Tables, LineIndicesAndAttackExamples) {
    // Only a2 to a7 count for the index, as a blocker on the edge square hides nothing behind it;
    // a2 and a7 are the outer two of the six bits, 32 + 1 = 33.
    EXPECT_EQ(file_index(sq("a1"), squares({"a2", "a7"})), 0b100001);
    EXPECT_EQ(rank_attacks[sq("e1")][0], squares({"a1", "b1", "c1", "d1", "f1", "g1", "h1"}));
    EXPECT_EQ(rank_attacks[sq("e1")][rank_index(sq("e1"), squares({"d1", "f1"}))],
              squares({"d1", "f1"}));
    // c1's diagonal runs d2-h6 only; an index naming the empty b-file square has no entry.
    EXPECT_EQ(diag_attacks[sq("c1")][0], squares({"d2", "e3", "f4", "g5", "h6"}));
    EXPECT_EQ(diag_attacks[sq("c1")][1], 0u);
    EXPECT_EQ(diag_index[sq("a1")], 7);
    EXPECT_EQ(anti_index[sq("h1")], 7);
    // Diagonals are numbered from the h1 corner, 0, with a1's long diagonal as 7; antidiagonals
    // end at the h8 corner with 14.
    EXPECT_EQ(diag_mask[0], squares({"h1"}));
    EXPECT_EQ(anti_mask[14], squares({"h8"}));
}

TEST_F(Tables, XrayExamplesAndEdgeRules) {
    struct Case {
        Bitboard (*table)[64];
        const char* square;
        Bitboard occupied;
        Bitboard expected;
    } cases[] = {
        // Diagonals: no neighbour contributes nothing, an open end on rank 8 (b-g) neither.
        {diag_xray, "a3", 0, 0},
        {diag_xray, "a3", squares({"c5"}), squares({"c5", "d6", "e7", "f8"})},
        {diag_xray, "e3", 0, squares({"c1", "h6"})},
        {diag_xray, "e3", squares({"f4"}), squares({"c1", "f4", "g5", "h6"})},
        {anti_xray, "h3", 0, 0},
        {anti_xray, "e4", squares({"c6"}), squares({"c6", "b7", "a8", "h1"})},
    };
    // On a ray with a blocker the set holds the blocker and the squares behind it, not the empty
    // ones before it: from e4 with c6 occupied, d5 is absent and c6, b7 and a8 are present, while
    // the open side gives just its edge square h1.
    for (const Case& c : cases) {
        int s     = sq(c.square);
        int index = c.table == diag_xray ? diagonal_index(s, c.occupied)
                                         : antidiagonal_index(s, c.occupied);
        EXPECT_EQ(c.table[s][index], c.expected) << c.square << " occupied " << c.occupied;
    }
}

TEST_F(Tables, GeometryTables) {
    EXPECT_EQ(line_segment[sq("a1")][sq("c1")], squares({"a1", "b1", "c1"}));
    EXPECT_EQ(line_segment[sq("h8")][sq("e5")], squares({"h8", "g7", "f6", "e5"}));
    EXPECT_EQ(line_segment[sq("a1")][sq("b3")], 0u);
    EXPECT_EQ(line_segment[sq("a1")][sq("a1")], 0u);
    // Indices start at a4, square 24, so a4 is entry 0 and h5, square 39, is entry 15.
    EXPECT_EQ(ep_neighbours[sq("a4") - 24], squares({"b4"}));
    EXPECT_EQ(ep_neighbours[sq("h5") - 24], squares({"g5"}));
    EXPECT_EQ(ep_neighbours[sq("d4") - 24], squares({"c4", "e4"}));
    EXPECT_EQ(near_squares[sq("a1")],
              squares({"a1", "b1", "c1", "a2", "b2", "c2", "a3", "b3", "c3"}));
    EXPECT_EQ(bit_count(near_squares[sq("e4")]), 25);
    EXPECT_EQ(knight_attacks[sq("a1")], squares({"b3", "c2"}));
    EXPECT_EQ(king_attacks[sq("h8")], squares({"g8", "g7", "h7"}));
    // From d4 on an empty board a queen sees 14 squares along rank and file and 13 along the
    // diagonals.
    EXPECT_EQ(bit_count(queen_rays[sq("d4")]), 27);
    EXPECT_EQ(check_sources[sq("a1")], queen_rays[sq("a1")] | squares({"b3", "c2"}));
    // Pawn captures by table, as the shifts give them; edge files do not wrap.
    for (int s = 0; s < 64; ++s)
        for (Colour colour : COLOURS)
            ASSERT_EQ(pawn_attack_table[colour][s], pawn_attacks(1ull << s, colour)) << s;
    EXPECT_EQ(pawn_attack_table[WHITE][sq("a2")], squares({"b3"}));
    EXPECT_EQ(pawn_attack_table[BLACK][sq("h7")], squares({"g6"}));
}

TEST_F(Tables, RuleOfTheSquare) {
    EXPECT_EQ(pawn_square[WHITE][sq("a7")], squares({"a7", "b7", "a8", "b8"}));
    EXPECT_EQ(pawn_square[BLACK][sq("a2")], squares({"a1", "b1", "a2", "b2"}));
    // A pawn on its start rank may step two squares, so it counts as if it stood one rank further
    // on.
    EXPECT_EQ(pawn_square[WHITE][sq("a2")], pawn_square[WHITE][sq("a3")]);
    EXPECT_EQ(pawn_square[BLACK][sq("h7")], pawn_square[BLACK][sq("h6")]);
    EXPECT_EQ(pawn_square[WHITE][sq("e1")] | pawn_square[WHITE][sq("e8")], 0u);
    // A white pawn on e4 needs four steps: the king must stand within four files, ranks 4-8.
    EXPECT_EQ(bit_count(pawn_square[WHITE][sq("e4")]), 5 * 8);
    EXPECT_TRUE(pawn_square[WHITE][sq("e4")] >> sq("a8") & 1);
    EXPECT_FALSE(pawn_square[WHITE][sq("e4")] >> sq("e3") & 1);
}

TEST_F(Tables, BuildingAgainChangesNothing) {
    // XOR folds one entry from each of three tables into a single value, to be compared after the
    // rebuild has run over tables already filled.
    Bitboard before = diag_xray[sq("e3")][5] ^ diag_attacks[sq("c1")][6] ^ pawn_square[1][20];
    init_tables();
    init_attack_tables();
    EXPECT_EQ(diag_xray[sq("e3")][5] ^ diag_attacks[sq("c1")][6] ^ pawn_square[1][20], before);
}
