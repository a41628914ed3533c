/*
 * Plays move lists through a TestGame and checks how often the current position stood on the board
 * before. A first appearance counts 0 and the third return counts 3, which is when
 * repeated_three_times turns true. Pawn moves and captures start the count afresh.
 */
#include <gtest/gtest.h>

#include "board/repetition.h"
#include "support/test_game.h"

namespace {

// Each move is four characters, from-square then to-square, so m + 2 points at the second half. A
// failed ASSERT returns only from this helper, and the calling test runs on.
void play_all(TestGame& game, std::initializer_list<const char*> moves) {
    for (const char* m : moves)
        ASSERT_TRUE(game.play(sq(m), sq(m + 2))) << m;
}

TEST(Repetition, KnightShufflesCountEarlierOccurrences) {
    TestGame game;
    EXPECT_EQ(repetition_count(game.state), 0);
    for (int round = 1; round <= 3; ++round) {
        play_all(game, {"g1f3", "g8f6", "f3g1", "f6g8"});
        EXPECT_EQ(repetition_count(game.state), round);
        EXPECT_EQ(repeated_three_times(game.state), round == 3);
    }
    // Halfway through a shuffle the position seen three times before is after g1f3.
    play_all(game, {"g1f3"});
    EXPECT_EQ(repetition_count(game.state), 3);
    EXPECT_EQ(repeated_three_times(game.state), 1);
}

TEST(Repetition, IrreversibleMovesCutTheWalk) {
    TestGame game;
    play_all(game, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_EQ(repetition_count(game.state), 2);
    play_all(game, {"e2e4"});
    EXPECT_EQ(repetition_count(game.state), 0);
    // The same shuffles after the pawn move start counting from zero.
    play_all(game, {"g8f6", "g1f3", "f6g8", "f3g1"});
    // The four plies return to the position after e2e4 with Black to move, so one earlier
    // occurrence counts and the start positions before the pawn move do not.
    EXPECT_EQ(repetition_count(game.state), 1);
    play_all(game, {"g8f6", "g1f3", "f6g8", "f3g1", "g8f6", "g1f3", "f6g8", "f3g1"});
    EXPECT_EQ(repetition_count(game.state), 3);
    EXPECT_EQ(repeated_three_times(game.state), 1);
}

TEST(Repetition, CaptureStartsAFreshStretch) {
    // Rooks shuffle, then one captures: the board before the capture can never match again.
    TestGame game("4k3/8/8/8/8/8/r7/R3K3 w - -");
    play_all(game, {"e1d1", "e8d8", "d1e1", "d8e8"});
    EXPECT_EQ(repetition_count(game.state), 1);
    play_all(game, {"a1a2"});
    EXPECT_EQ(repetition_count(game.state), 0);
    EXPECT_EQ(repeated_three_times(game.state), 0);
}

TEST(Repetition, PreTestCounterGatesTheWalk) {
    TestGame game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    play_all(game, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6",
                    "f3g1", "f6g8"});
    ASSERT_EQ(repetition_count(game.state), 3);
    uint8_t& counter = game_repetition_slot(game.state, game.board()->hash_key);
    EXPECT_EQ(counter, 4);
    // The history still holds three earlier occurrences; only the counter, 4 with the first
    // appearance included, is lowered, and that alone turns the answer to 0.
    counter = 2;
    EXPECT_EQ(repeated_three_times(game.state), 0);
}

} // namespace
