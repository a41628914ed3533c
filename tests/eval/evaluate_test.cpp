#include <gtest/gtest.h>

#include <cstring>

#include "evaluate_fixture.h"

namespace {

constexpr int FULL = FULL_WINDOW;

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const QUEEN_UP  = "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct FenScore {
    const char* fen;
    int score;
};

TEST(EvaluateTest, KnownScores) {
    const FenScore cases[] = {
        {START_FEN, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0},
        // After 1. e4, and the same placement with White to move.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", -70},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", 70},
        // Queen and king against the king on a1, kings two apart: 975 + 84 - 16.
        {"8/8/8/3Q4/8/2K5/8/k7 w - - 0 1", 1043},
        {"K7/8/2k5/8/3q4/8/8/8 b - - 0 1", 1043},
    };
    for (const FenScore& c : cases)
        EXPECT_EQ(evaluate_fen(c.fen), c.score) << c.fen;
}

int32_t traced_term(const char* fen, const char* name) {
    EvalGame* state = state_with_fen(fen);
    EvalTrace trace;
    evaluate_traced(&state->eval, state->game.side_to_move, -FULL, FULL, &trace);
    for (int i = 0; i < trace.count; i++)
        if (!std::strcmp(trace.terms[i].name, name)) return trace.terms[i].value;
    ADD_FAILURE() << "no term " << name << " for " << fen;
    return 0;
}

struct TermCase {
    const char* fen;
    const char* term;
    int value;
};

TEST(EvaluateTest, MaterialTradingAndPawnCountTerms) {
    const TermCase cases[] = {
        // Bishops on the same colour still make a pair: 650 - 550 + 50 + imbalance 50.
        {"r3k3/8/8/8/8/4B3/8/2B1K3 w - - 0 1", "material", 200},
        {"r3k3/8/8/8/8/4B3/8/2B1K3 b - - 0 1", "material", -200},
        // Ahead with few pieces: trade pieces, keep pawns (-2 x 3 pieces + 4 x 0 pawns).
        {"r3k3/8/8/8/8/4B3/8/2B1K3 w - - 0 1", "trading", -6},
        {"4k3/pp6/8/8/8/8/PPP5/2B1K3 w - - 0 1", "trading", -2 + 20},
        // Rook endings: +4 per pawn for the side ahead, then a quarter off with two rooks.
        {"4k3/pp6/8/8/8/8/PPP5/R3K3 w - - 0 1", "trading", 20},
        {"r3k3/pp6/8/8/8/8/PPP5/R3K3 w - - 0 1", "trading", 20 - (100 + 20) / 4},
        {"r3k3/pp6/8/8/8/8/PPP5/R3K3 b - - 0 1", "trading", -20 - (-100 - 20) / 4},
        // A pawn ending is left alone.
        {"4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1", "trading", 0},
        // The pawn-count table is read as written: the side with fewer pawns gains here.
        {"4k3/pppppp2/8/8/8/8/PPP5/4K3 w - - 0 1", "pawn count", 0 - (-10)},
        // Knights want pawns: 4 x (8 - 5) for the own knight, 4 x (5 - 8) for the enemy's.
        {"1n2k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", "pawn count", -12},
        {"1n2k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 b - - 0 1", "pawn count", 12},
    };
    for (const TermCase& c : cases)
        EXPECT_EQ(traced_term(c.fen, c.term), c.value) << c.fen;
}

TEST(EvaluateTest, DevelopmentTerm) {
    const TermCase cases[] = {
        // Centre pawn +15 / -15, knights and bishops at home -5 each, queen out early -12.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "development", -15},
        {"rnb1kbnr/pppppppp/8/8/4q3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "development", 12},
        {"rnb1kbnr/pppppppp/8/8/4q3/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "development", -12},
        // The white queen on e2 in front of the unmoved f1 bishop: -10 from White's view.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPQPPP/RNB1KBNR w KQkq - 0 1", "development", -10},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPQPPP/RNB1KBNR b KQkq - 0 1", "development", 10},
        // Fewer than five of the home squares unmoved: nothing.
        {"r3k2r/pppppppp/8/8/4P3/8/PPPP1PPP/R3K2R w KQkq - 0 1", "development", 0},
    };
    for (const TermCase& c : cases)
        EXPECT_EQ(traced_term(c.fen, c.term), c.value) << c.fen;
}

// The search's view: `root` where the search started, `current` one move later.
int32_t castling_term(const char* root_fen, const char* current_fen, bool castled_now) {
    EvalGame* state        = state_with_fen(current_fen);
    Board current          = *state->game.current_board;
    current.castled[WHITE] = castled_now;
    read_fen(&state->game, root_fen);
    state->game.board_history[1]  = current;
    state->game.current_board     = state->game.board_history + 1;
    state->game.ply_count         = 1;
    state->game.halfmove_clock[0] = 0;
    state->eval.root_board        = state->game.board_history;
    EvalTrace trace;
    evaluate_traced(&state->eval, WHITE_BIT, -FULL, FULL, &trace);
    for (int i = 0; i < trace.count; i++)
        if (!std::strcmp(trace.terms[i].name, "castling")) return trace.terms[i].value;
    return -1;
}

TEST(EvaluateTest, CastlingTerm) {
    const char* root = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
    // Both can still castle: -20 + 20.
    EXPECT_EQ(castling_term(root, root, false), 0);
    // White gave up the right during the line without castling: -40, and loses the -20.
    EXPECT_EQ(castling_term(root, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w kq - 0 1", false),
              -40 + 20);
    // Having castled costs nothing.
    EXPECT_EQ(castling_term(root, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w kq - 0 1", true), 20);
}

TEST(EvaluateTest, LazyExits) {
    EvalGame* state = state_with_fen(QUEEN_UP);
    EvalTrace full;
    int32_t whole = evaluate_traced(&state->eval, WHITE_BIT, -FULL, FULL, &full);
    EXPECT_EQ(full.exit, nullptr);
    int after_pawns = 0;
    for (int i = 0; i < full.count; i++)
        if (!std::strcmp(full.terms[i].name, "unstoppable passers"))
            after_pawns = full.terms[i].total;

    // 1500 outside the window after the pawn count: material and imbalance only (975 + 126).
    EXPECT_EQ(evaluate(&state->eval, WHITE_BIT, -FULL, 1101 - 1501), 1101);
    EXPECT_EQ(evaluate(&state->eval, WHITE_BIT, 1101 + 1501, FULL), 1101);
    // Just inside that margin the evaluation goes on to the second exit, 500 outside.
    EXPECT_EQ(evaluate(&state->eval, WHITE_BIT, 1101 + 1500, FULL), after_pawns);
    EvalTrace cut;
    EXPECT_EQ(evaluate_traced(&state->eval, WHITE_BIT, after_pawns + 501, FULL, &cut), after_pawns);
    EXPECT_STREQ(cut.exit, "lazy exit 500");
    EXPECT_EQ(evaluate(&state->eval, WHITE_BIT, -FULL, after_pawns - 501), after_pawns);
    // On the margins themselves nothing is skipped.
    EXPECT_EQ(evaluate(&state->eval, WHITE_BIT, after_pawns + 500, FULL), whole);
    EXPECT_EQ(evaluate(&state->eval, WHITE_BIT, -FULL, after_pawns - 500), whole);
}

TEST(EvaluateTest, FiftyMoveFade) {
    EvalGame* state               = state_with_fen(QUEEN_UP);
    state->game.board_history[1]  = state->game.board_history[0];
    state->game.current_board     = state->game.board_history + 1;
    state->game.ply_count         = 1;
    state->eval.root_board        = state->game.board_history;
    state->game.halfmove_clock[0] = 0;
    int32_t base                  = evaluate(&state->eval, WHITE_BIT, -FULL, FULL);
    ASSERT_GT(base, 0);
    const struct {
        int clock;
        int32_t score;
    } cases[] = {
        {80, base},
        {81, base * 19 / 20},
        {90, base / 2},
        {99, base / 20},
        {100, 0},
        // Past the limit the factor would turn negative and flip the sign.
        {101, 0},
        {150, 0},
    };
    for (const auto& c : cases) {
        state->game.halfmove_clock[0] = static_cast<uint8_t>(c.clock);
        EXPECT_EQ(evaluate(&state->eval, WHITE_BIT, -FULL, FULL), c.score) << c.clock;
    }
    state->game.halfmove_clock[0] = 0;
}

TEST(EvaluateTest, RootTablesHoldTheRootPiecesTables) {
    EvalGame* state = state_with_fen(START_FEN);
    std::memset(state->eval.root_eval_tables, 1, sizeof state->eval.root_eval_tables);
    prepare_root_evaluation(&state->eval);
    // The start position's knight table (b1 -9, a1 -20) and bishop table (c1 4 - 15).
    EXPECT_EQ(state->eval.root_eval_tables[KNIGHT_INDEX][WHITE][1], -9);
    EXPECT_EQ(state->eval.root_eval_tables[KNIGHT_INDEX][WHITE][0], -20);
    EXPECT_EQ(state->eval.root_eval_tables[KNIGHT_INDEX][BLACK][57], -9);
    EXPECT_NE(state->eval.root_eval_tables[BISHOP_INDEX][WHITE][2], 0);
    EXPECT_NE(state->eval.root_eval_tables[ROOK_INDEX][WHITE][48], 0);
    for (int block : {0, 4, 5, 6})
        for (int c = 0; c < 2; c++)
            for (int sq = 0; sq < 64; sq++)
                ASSERT_EQ(state->eval.root_eval_tables[block][c][sq], 0) << block;

    // Without knights, and no knight table cached for these pawns, the block stays zero.
    state = state_with_fen("r1bqkb1r/pppppppp/8/8/8/5P2/PPPPP1PP/R1BQKB1R b KQkq - 0 1");
    prepare_root_evaluation(&state->eval);
    for (int sq = 0; sq < 64; sq++)
        ASSERT_EQ(state->eval.root_eval_tables[KNIGHT_INDEX][WHITE][sq], 0);
}

} // namespace
