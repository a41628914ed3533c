/*
 * Searches known mates to a fixed depth and checks the score in the last depth line and, where
 * given, the move chosen. Each case has its own SearchGame, but the captured output is shared and
 * must be emptied before each search.
 */
#include <gtest/gtest.h>

#include "node_fixture.h"

namespace {

// The score is seen from the side to move, so being mated in two reads "mate -2". Each depth is
// two more than the plies of the mate: mate 2 takes three plies and is searched to five.
struct MateCase {
    const char* fen;
    int depth;
    const char* score; // as the root reports it
    const char* move;  // the mating move where it is the only one
};

// Mates in one to four for either side, found at a fixed depth.
const MateCase mate_cases[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, "mate 1", "a1a8"},
    {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 3, "mate 1", "a8a1"},
    {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3, "mate 1", "f3f7"},
    {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 5, "mate 2", nullptr},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 5, "mate 2", "d5f6"},
    {"r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 1", 5, "mate 2", "d5d8"},
    {"5r1k/6pp/8/6N1/2Q5/8/8/6K1 w - - 0 1", 9, "mate 4", "g5f7"},
    {"6k1/5p1p/6p1/8/8/8/5PPP/3QR1K1 w - - 0 1", 9, "mate 4", nullptr},
    {"k7/8/2K5/8/8/8/8/7R b - - 0 1", 6, "mate -2", nullptr},
};

TEST(Mates, FoundAtFixedDepth) {
    for (const MateCase& c : mate_cases) {
        SearchGame game(c.fen);
        captured_text().clear();
        game.worker->main->reporter.uci = capture_uci;
        ASSERT_EQ(search_root(game.worker, c.depth), 1) << c.fen;
        std::vector<std::string> lines = captured_lines();
        std::string last_depth;
        for (const std::string& line : lines)
            if (line.rfind("info depth ", 0) == 0) last_depth = line;
        // The space after the score keeps "mate 1" from matching a longer number such as "mate
        // 12".
        EXPECT_NE(last_depth.find(std::string("score ") + c.score + " "), std::string::npos)
            << c.fen << "\n"
            << last_depth;
        if (c.move) {
            // The game starts without moves, so entry 0 is the move the root search settled on.
            EXPECT_EQ(uci_text(game.worker->game.move_history[0]), c.move) << c.fen;
        }
    }
}

} // namespace
