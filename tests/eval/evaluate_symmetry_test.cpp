// The evaluation must not care which colour is which: the position with ranks flipped,
// colours swapped and the other side to move scores the same, term by term.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "evaluate_fixture.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"

namespace {

Board mirrored(const Board& b, ColourBit side_after) {
    Board m = b;
    for (int i = 0; i < 6; i++)
        m.piece_bb[i] = __builtin_bswap64(b.piece_bb[i]);
    m.unmoved      = __builtin_bswap64(b.unmoved);
    m.colour_bb[0] = __builtin_bswap64(b.colour_bb[1]);
    m.colour_bb[1] = __builtin_bswap64(b.colour_bb[0]);
    m.material[0]  = b.material[1];
    m.material[1]  = b.material[0];
    m.castled[0]   = b.castled[1];
    m.castled[1]   = b.castled[0];
    m.ep_square    = b.ep_square ? b.ep_square ^ 56 : 0;
    m.hash_key     = board_compute_hash(&m, side_after);
    m.pawn_key     = board_compute_pawn_key(&m);
    return m;
}

// Placement and side for failure messages.
std::string fen_of(const Board& b, ColourBit side) {
    return fen_placement(&b) + (side ? " b" : " w");
}

struct Line {
    Board root, current;
    ColourBit side; // to move in `current`
};

// The searched line's root matters (castling rights lost on the way), so each sample is a
// root and the position some plies later, evaluated as the search would see it.
EvalTrace trace_line(const Board& root, const Board& current, ColourBit side, int32_t* score) {
    EvalGame* state               = eval_test_state();
    state->game.board_history[0]  = root;
    state->game.board_history[1]  = current;
    state->game.current_board     = state->game.board_history + 1;
    state->game.ply_count         = 1;
    state->game.halfmove_clock[0] = 0;
    state->eval.root_board        = state->game.board_history;
    state->game.side_to_move      = side;
    EvalTrace trace;
    *score = evaluate_traced(&state->eval, side, -FULL_WINDOW, FULL_WINDOW, &trace);
    EXPECT_EQ(evaluate(&state->eval, side, -FULL_WINDOW, FULL_WINDOW), *score)
        << "trace changed the result";
    return trace;
}

std::vector<Line> sample_lines() {
    std::vector<Line> lines;
    std::ifstream epd(std::string(TERN_DATA_DIR) + "/perft.epd");
    std::mt19937 random(20240611);
    std::string text;
    while (std::getline(epd, text)) {
        if (text.empty()) continue;
        EvalGame* state = state_with_fen(text.c_str());
        Board root      = *state->game.current_board;
        lines.push_back({root, root, state->game.side_to_move});
        for (int walk = 0; walk < 24; walk++) {
            read_fen(&state->game, text.c_str());
            int length = 1 + walk;
            for (int ply = 0; ply < length; ply++) {
                MoveList list;
                generate_all(&list, state->game.current_board, state->game.side_to_move);
                bool moved = false;
                for (int tries = 0; tries < list.count && !moved; tries++)
                    moved = make_legal_move(&state->game, list.moves[random() % list.count]);
                if (!moved) break;
            }
            lines.push_back({root, *state->game.current_board, state->game.side_to_move});
        }
    }
    return lines;
}

TEST(EvaluateSymmetryTest, MirroredPositionsScoreTheSame) {
    std::vector<Line> lines = sample_lines();
    ASSERT_FALSE(lines.empty()) << "perft.epd not found";
    for (const Line& line : lines) {
        ColourBit other = colour_bit_other(line.side);
        int32_t score, mirror_score;
        EvalTrace a = trace_line(line.root, line.current, line.side, &score);
        EvalTrace b = trace_line(mirrored(line.root, other), mirrored(line.current, other), other,
                                 &mirror_score);
        ASSERT_EQ(a.count, b.count);
        int rook_difference = 0;
        for (int i = 0; i < a.count; i++) {
            ASSERT_STREQ(a.terms[i].name, b.terms[i].name);
            // The rook tables' rank bonuses are not colour-symmetric: White's follow Black's
            // highest pawn, Black's White's lowest pawn on ranks 1 to 4 (4 without one), and
            // White gets the extra +20 on the black king's rank only in that last case.
            if (!std::strcmp(a.terms[i].name, "rooks")) {
                rook_difference = a.terms[i].value - b.terms[i].value;
                continue;
            }
            // The final rules scale whatever total they get, the rook term included.
            bool scales = !std::strcmp(a.terms[i].name, "few-piece scaling") ||
                          !std::strcmp(a.terms[i].name, "fifty-move fade");
            if (scales && rook_difference) continue;
            EXPECT_EQ(a.terms[i].value, b.terms[i].value) << a.terms[i].name;
        }
        if (!rook_difference) {
            EXPECT_EQ(score, mirror_score);
        }
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "root " << fen_of(line.root, WHITE_BIT) << ", position "
                          << fen_of(line.current, line.side);
            return;
        }
    }
}

} // namespace
