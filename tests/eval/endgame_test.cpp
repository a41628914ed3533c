#include <gtest/gtest.h>

#include "board/tables.h"
#include "eval/endgame.h"
#include "pawn_fixture.h"
#include "support/xorshift.h"

namespace {

class EndgameTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { init_tables(); }
};

constexpr int NONE = 12345; // the rule gives no result: the evaluation goes on

struct LoneKingCase {
    const char* pieces;
    Colour side;
    int expected;
};

// Several positions are not reachable (adjacent kings, a king left in check): the rule is
// checked on its own, as it reads only where the men stand.
const LoneKingCase lone_king_cases[] = {
    {"Ke1 ke8", WHITE, 0},
    {"Kc3 Qh5 ka1", WHITE, 975 + 84 - 16},
    {"Kc3 Qh5 ka1", BLACK, -(975 + 84 - 16)},
    {"Kd5 Qh5 kd8", WHITE, 975 + 84 - 24}, // rank bonus 2 * |12 * 7 - 42|
    {"Kd4 Qh5 ke5", WHITE, 975 + 12 - 8},
    // Bishop and knight: no material, only the corner of the bishop's colour counts.
    {"Kf6 Bc1 Nb1 kh8", WHITE, 350 - 16},
    {"Kf6 Bd1 Nb1 kh8", WHITE, 0 - 16},
    {"Kc6 Bd1 Nb1 ka8", WHITE, 350 - 16},
    {"Kc6 Bd1 Nb1 ka8", BLACK, -(350 - 16)},
    {"kf6 bc1 nb1 Kh8", BLACK, 350 - 16},
    // Bishops of both colours: the one nearest the own first rank, a-file side first,
    // picks the corner (c1, dark; for Black c8, light); mirrored positions agree.
    {"Kf6 Bc1 Bd1 Nb1 kh8", WHITE, 350 - 16},
    {"Kc6 Bc1 Bd1 Nb1 ka8", WHITE, 0 - 16},
    {"kf3 bc8 bd8 nb8 Kh1", BLACK, 350 - 16},
    {"kf3 be7 bc8 nb8 Kh1", BLACK, 350 - 16},
    {"Kf6 Be2 Bc1 Nb1 kh8", WHITE, 350 - 16},
    // Too little to mate.
    {"Ke1 Nb1 ke8", WHITE, 0},
    {"Ke1 Bc1 ke8", BLACK, 0},
    {"Ke1 Nb1 Nc1 ke8", WHITE, 0},
    {"ke1 nb1 nc1 nd1 Ke8", WHITE, 0},
    // Two bishops of one colour still mate by this rule.
    {"Ke1 Bc1 Be3 ke8", WHITE, 650 + 84 - 56},
    {"Ke1 Nb1 Rc1 ke8", WHITE, 875 + 84 - 56},
    // Wrong rook-pawn bishop with the king in the corner.
    {"Kc1 Pa5 Bg1 ka8", WHITE, 0},
    {"Kc1 Pa5 Bg1 kb7", BLACK, 0},
    {"Kc1 Pa5 Bf1 ka8", WHITE, NONE},
    {"Kc1 Ph5 Bb1 kh8", WHITE, 0},
    {"Kc1 Ph5 Pa5 Bb1 kh8", WHITE, NONE},
    {"Kc1 Ph5 Bc1 kh8", WHITE, NONE},
    {"Kc1 Pa5 Pa4 ka8", WHITE, 0},
    {"Kc1 Pa5 Bg1 kc8", WHITE, NONE},
    {"Ka1 pa4 bb1 ke8", BLACK, 0},
    {"Ka1 pa4 bc1 ke8", BLACK, NONE},
    {"Kc1 Pa5 Ng1 ka8", WHITE, NONE}, // a knight on the board: no rule
    // King and pawn: the defender holds the front squares.
    {"Ka1 Pc5 kc7", WHITE, 0},
    {"Ka1 Pc5 kc7", BLACK, 0},
    {"Kc6 Pc5 kc7", WHITE, NONE}, // the attacking king on a key square
    {"Kc6 Pc5 kc7", BLACK, NONE},
    {"Ka1 Pc5 kh1", BLACK, NONE}, // outside the pawn's square
    {"ka8 pc4 Kc2", WHITE, 0},
    {"ka8 pc4 Kc2", BLACK, 0},
    // Sixth rank: only the square in front is a front square.
    {"Kc1 Pc6 kd8", BLACK, 0},
    {"Kc1 Pc6 kd8", WHITE, NONE},
    {"Ka1 Pc2 kc4", WHITE, 0},
    {"Ke1 Rd1 Pa2 ke8", WHITE, NONE},
    {"Ke1 Rd1 ke8 pa7", WHITE, NONE},
};

TEST_F(EndgameTest, LoneKingByTable) {
    for (const LoneKingCase& c : lone_king_cases) {
        Board board   = board_from(c.pieces);
        int32_t score = NONE;
        bool final    = lone_king_rules(&board, c.side, &score);
        EXPECT_EQ(final ? score : NONE, c.expected) << c.pieces << (c.side ? " b" : " w");
    }
}

struct PasserCase {
    const char* pieces;
    Colour side, passer_side;
    int expected;
};

const PasserCase passer_cases[] = {
    {"Ka3 Pb6 Pc6 kg1 rh2", WHITE, WHITE, 600},
    {"Ka3 Pb6 Pc6 kg1 rh2", BLACK, WHITE, -600},
    {"Ka3 Pb6 Pc6 kg1 rh2", BLACK, BLACK, 0},
    {"Ka3 Pb6 Pc6 kg1 rh2 rh3", WHITE, WHITE, 0}, // two rooks can stop them
    {"Ka3 Pb6 Pc6 kg1 nh2", WHITE, WHITE, 0},
    {"Ka3 Pb6 Pc4 kg1 rh2", WHITE, WHITE, 0}, // only one of them far advanced
    {"Ka3 Pb6 Pd6 kg1 rh2", WHITE, WHITE, 0}, // not connected
    {"Ka3 Pb6 Pc6 kc8 rh2", WHITE, WHITE, 0},
    // The only square of the king's reach in the pawns' squares holds its own rook.
    {"Ka1 Pa6 Pb6 ke5 rd6", BLACK, WHITE, -600},
    {"Ka1 Pa6 Pb6 ke5 rh1", BLACK, WHITE, 0},
    // The king's own square is not blocked by the king: d8 stops the b-pawn.
    {"Ka1 Pa6 Pb6 kd8 rh1", WHITE, WHITE, 0},
    {"Ka1 Pa6 Pb6 kd7 rh1", WHITE, WHITE, 0},
    {"Ka1 Pb6 Pc6 kd7 rh1", WHITE, WHITE, 600}, // d7 is attacked by c6
    {"kh8 pf3 pg3 Kc1 Rb1", BLACK, BLACK, 600},
    {"kh8 pf3 pg3 Kc1 Rb1", WHITE, BLACK, 0}, // the white king reaches d2
};

TEST_F(EndgameTest, UnstoppablePassersByTable) {
    for (const PasserCase& c : passer_cases) {
        Board board = board_from(c.pieces);
        EXPECT_EQ(
            unstoppable_passers(&board, pawn_structure(nullptr, &board), c.side, c.passer_side),
            c.expected)
            << c.pieces << " side " << c.side << " passers " << c.passer_side;
    }
}

struct ScoreCase {
    const char* pieces;
    Colour side;
    int expected;
};

const ScoreCase race_cases[] = {
    {"Ka1 Pa6 kh1", WHITE, 500},
    {"Ka1 Pa6 kh1", BLACK, -500},
    // King three squares from the promotion square: the pawn side to move wins the race,
    // the other side to move needs one tempo more.
    {"Kh1 Pa6 kd7", WHITE, 500},
    {"Kh1 Pa6 kd7", BLACK, 0},
    {"Kh1 Pa6 kc7", WHITE, 0},
    {"Ka8 Pg5 Ph4 kb1 pb3", WHITE, 1000 - 500},
    {"Ka8 Pa6 pa5 kh1", WHITE, 0}, // blocked: nobody is passed
    {"Ka1 Pa6 kh1 nh2", WHITE, 0}, // a piece on the board: no race
};

TEST_F(EndgameTest, PawnRaceByTable) {
    for (const ScoreCase& c : race_cases) {
        Board board = board_from(c.pieces);
        EXPECT_EQ(pawn_race(&board, pawn_structure(nullptr, &board), c.side), c.expected)
            << c.pieces << (c.side ? " b" : " w");
    }
}

struct ScalingCase {
    const char* pieces;
    Colour side;
    int score, expected;
};

const ScalingCase scaling_cases[] = {
    // Two pieces, no pawns.
    {"Kd4 Ra1 ka8 rh8", WHITE, 300, 12},
    {"Kd4 Ra1 ka8 rh8", BLACK, 300, -12},
    {"Kd4 Nd1 ka8 bh8", WHITE, 300, 12},
    {"Ke1 Qd1 ke8 nb8", WHITE, 600, 600},
    {"Ke1 Qd1 ke8 qd8", BLACK, 70, 70},
    {"Ke1 Qd1 ke8 nb8 pa7", WHITE, 600, 600}, // one side with no rook or queen
    // Queen against queen with a pawn.
    {"Ke1 Qd1 Pa2 ke8 qd8", WHITE, 101, 25},
    {"Ke1 Qd1 Pa2 ke8 qd8", WHITE, -101, -25},
    {"Ke1 Qd1 Pa2 Pb2 ke8 qd8", WHITE, 101, 25},
    // Queen against rook and pawn: no rook draw, only the halving for the king on q.
    {"Kd1 Qh8 ke4 re3 pe2", WHITE, 400, 200},
    {"Kd1 Qh8 ke4 re3 pe2", BLACK, -401, -200},
    {"Ka8 Qh8 ke4 re3 pe2", WHITE, 400, 400},
    // Rook endings with one pawn, the defending king in front of it.
    {"Ke4 Pe5 Rh1 ke8 ra6", WHITE, 300, 0},   // rook on the sixth
    {"Ke4 Pe5 Rh1 ke8 ra7", WHITE, 300, 150}, // no draw, but the king is on q
    {"Ke4 Pe5 Rh1 ke8 ra6 pa7", WHITE, 300, 300},
    {"Ke3 Pe4 Rh1 ke7 ra5", WHITE, 300, 0},  // king in front of r, rook on the fifth
    {"Kg6 Pe6 Rh7 ke8 ra1", BLACK, -300, 0}, // checks from behind, defender to move
    {"Kg6 Pe6 Rh7 ke8 ra1", WHITE, 300, 150},
    {"Ke5 Pe6 Rh7 ke8 ra1", WHITE, 300, 0},  // centre pawn, rook on the first
    {"Ke5 Pe6 Rh7 ke8 rb8", BLACK, -300, 0}, // centre pawn, rook on the eighth
    {"Ke5 Pe6 Rh7 ke8 rb8", WHITE, 300, 150},
    {"Ke4 Pe5 Rh2 ke7 ra1", BLACK, -300, 0}, // rank 5 pawn, king near r, rook behind
    {"Ke4 Pe5 Rh2 ke7 ra1", WHITE, 300, 150},
    {"Ke4 Pe5 Rh1 ke7 ra1", BLACK, -300, -150}, // the rooks attack each other
    {"Kc5 Pa6 Rd1 kb8 rh8", WHITE, 300, 0},     // rook pawn, rook along the eighth
    {"Kc5 Pa6 Re1 kb8 rh8", WHITE, 300, 0},
    {"Kc5 Pa6 Rh1 kb8 rg8", WHITE, 300, 0},
    {"Kc5 Pa6 Rh1 kb8 rh8", WHITE, 300, 150}, // the rooks attack each other
    {"ke5 pe4 rh8 Ke1 Ra3", BLACK, 300, 0},   // the same for Black's pawn
    // Minor against minor with pawns.
    {"Ke1 Bc1 Pa2 ke8 bc8", WHITE, 101, 25}, // opposite bishops
    {"Ke1 Bc1 Pa2 ke8 bd8", WHITE, 101, 101},
    {"Ke1 Nc1 Pa2 ke8 nd8", WHITE, 101, 101},
    {"Ke1 Bf1 Pa2 ke8 nb8", WHITE, 101, 50},
    {"Ke1 Bf1 Pa2 ke8 ng8", WHITE, 101, 101},
    {"Ke1 Bf1 Ph2 ke8 ng8", BLACK, 101, 50},
    {"Ke1 Bf1 Pa2 Ph2 ke8 ng8", WHITE, 101, 101},
    // One minor piece.
    {"Ke1 Bc1 ke8 pa7", WHITE, 50, 0},
    {"Ke1 Bc1 ke8 pa7", WHITE, -50, -50},
    {"Ke1 Bc1 ke8 pa7", BLACK, 50, 50},
    {"Ke1 Bc1 Pa4 ke8", WHITE, 501, 50}, // a-pawn and the dark bishop
    {"Ke1 Bf1 Pa4 ke8", WHITE, 501, 501},
    {"Ke1 Bf1 Ph4 ke8", WHITE, 501, 50},
    {"Ke1 Bc1 Pa4 Ph4 ke8", WHITE, 501, 501},
    {"Ke1 Nc1 Pa4 ke8", WHITE, 501, 501},
    {"ke1 bc1 pa4 Ke8", BLACK, 501, 501}, // Black's a-pawn wants the dark a1
    {"ke1 bf1 pa4 Ke8", BLACK, 501, 50},
    // Queen against a pawn on the seventh.
    {"Kh8 Qh7 kb1 pc2", WHITE, 700, 0},
    {"Kh8 Qh7 kb1 pc2", BLACK, -700, 0},
    {"Kd3 Qh7 kb1 pc2", WHITE, 700, 700}, // the king is close enough
    {"Kh8 Qh7 kb1 pb2", WHITE, 700, 700}, // b-pawn: no such draw
    {"Kh8 Qg4 ka1 pa2", WHITE, 700, 0},
    {"Kb4 Qg4 ka1 pa2", WHITE, 700, 700},
    {"Kh8 Qd8 kg1 pf2", BLACK, -700, 0},
    {"Kh8 Qd1 kd3 pc2", WHITE, 700, 700}, // the queen reaches the corner
    // The queen and the pawn on one side is a plain win.
    {"Kb6 Qh1 Pc7 kh8", WHITE, 900, 900},
    {"Kb6 Qh1 Pc7 ka8", BLACK, -900, -900},
    {"Ke1 Rd1 Ra1 ke8 ra8", WHITE, 80, 80}, // three pieces: nothing
};

TEST_F(EndgameTest, FewPieceScalingByTable) {
    for (const ScalingCase& c : scaling_cases) {
        Board board = board_from(c.pieces);
        EXPECT_EQ(few_piece_scaling(&board, c.side, c.score), c.expected)
            << c.pieces << (c.side ? " b" : " w") << " " << c.score;
    }
}

// Every rule is stated for a side, never for a colour: the colour-mirrored position with
// the other side to move must get the same answer. Random sparse positions reach the
// corners of the rules that the tables above do not.
TEST_F(EndgameTest, ColourMirrorGivesTheSameAnswers) {
    XorShift64 random{0x2545F4914F6CDD1Dull};
    auto next = [&random] { return random.next(); };
    for (int trial = 0; trial < 20000; ++trial) {
        Board board;
        clear_board(&board);
        auto place = [&](int colour, int index, Bitboard allowed) {
            Bitboard free = allowed & ~board_occupied(&board);
            for (int tries = 0; tries < 64; ++tries) {
                int sq = static_cast<int>(next() & 63);
                if (!(free & (1ull << sq))) continue;
                board.piece_bb[index] |= 1ull << sq;
                board.colour_bb[colour] |= 1ull << sq;
                return;
            }
        };
        place(WHITE, KING_INDEX, ~0ull);
        place(BLACK, KING_INDEX, ~0ull);
        for (int i = static_cast<int>(next() % 4); i > 0; --i)
            place(static_cast<int>(next() & 1), 1 + static_cast<int>(next() % 4), ~0ull);
        for (int i = static_cast<int>(next() % 4); i > 0; --i)
            place(static_cast<int>(next() & 1), PAWN_INDEX, 0x00FFFFFFFFFFFF00ull);
        board.pawn_key = board_compute_pawn_key(&board);
        recount_material(&board);

        Board mirror;
        clear_board(&mirror);
        for (int i = 0; i < 6; ++i)
            mirror.piece_bb[i] = __builtin_bswap64(board.piece_bb[i]);
        mirror.colour_bb[WHITE] = __builtin_bswap64(board.colour_bb[BLACK]);
        mirror.colour_bb[BLACK] = __builtin_bswap64(board.colour_bb[WHITE]);
        mirror.pawn_key         = board_compute_pawn_key(&mirror);
        recount_material(&mirror);

        PawnRecord record        = *pawn_structure(nullptr, &board);
        PawnRecord mirror_record = *pawn_structure(nullptr, &mirror);
        Colour side              = Colour(next() & 1);
        int32_t score            = static_cast<int32_t>(next() % 2001) - 1000;
        SCOPED_TRACE(testing::Message() << "trial " << trial << " side " << side);

        int32_t a = NONE, b = NONE;
        bool final_a = lone_king_rules(&board, side, &a);
        bool final_b = lone_king_rules(&mirror, colour_other(side), &b);
        EXPECT_EQ(final_a ? a : NONE, final_b ? b : NONE);
        EXPECT_EQ(few_piece_scaling(&board, side, score),
                  few_piece_scaling(&mirror, colour_other(side), score));
        EXPECT_EQ(pawn_race(&board, &record, side),
                  pawn_race(&mirror, &mirror_record, colour_other(side)));
        for (Colour passers : COLOURS)
            EXPECT_EQ(unstoppable_passers(&board, &record, side, passers),
                      unstoppable_passers(&mirror, &mirror_record, colour_other(side),
                                          colour_other(passers)));
        if (HasFailure()) break;
    }
}

} // namespace
