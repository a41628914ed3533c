/*
 * Checks how generated moves get their ordering scores and how an index array is sorted by those
 * scores. The scoring tests load a position, plant moves or histories in the worker's tables and
 * compare one move's score with a sum worked out by hand. score_moves does the whole job in one
 * call, while node_ordering followed by score_node_moves splits it, so that the tables may change
 * in between. Sorting reorders only the indices and leaves moves and scores where they are. A
 * reset replaces the worker, so whatever was planted before it is gone.
 */
#include "search/ordering.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "ordering_fixture.h"

namespace {
// White: king e1, rook a1 (queen-side castling), knight g1, pawns b7 and e4; black: king e8,
// pawn d5. The knight's g1-f3 has the ordering base 8 - 2 = 6.
constexpr const char* RULES_FEN = "4k3/1P6/8/3p4/4P3/8/8/R3K1N1 w Q - 0 1";
// The tables by ply are indexed from ply 1: the node's own slot is PLY - 1 = 4 and the slot two
// plies up is PLY - 3 = 2. Five is deep enough for the latter to count.
constexpr int PLY               = 5;

// Packs the piece into byte 0, the from square into byte 1 and the target into bytes 2 and 3. For
// g2-f3 these are 14, 21 and 21. A promotion goes into word1. The move need not be possible on the
// board, as only its bits are read.
Move made_move(int piece, const char* from, const char* to, uint32_t word1 = 0) {
    uint32_t word0 = uint32_t(piece) | uint32_t(square_at(from)) << 8 |
                     uint32_t(square_at(to)) << 16 | uint32_t(square_at(to)) << 24;
    return Move{word0, word1};
}

struct OrderingTest : GameFixture {
    std::vector<int32_t> scores  = std::vector<int32_t>(MAX_MOVES);
    std::vector<int32_t> indices = std::vector<int32_t>(MAX_MOVES);

    // A history of 100 lies clear of the range that costs a quiet move points, so a test sees a
    // penalty only where it lowers an entry itself.
    OrderingTest() {
        for (auto& colour : worker->order_bias)
            for (auto& piece : colour)
                for (int32_t& h : piece)
                    h = 100;
    }
    // The move must be in the current list: index_of gives -1 for a move that is not, which is no
    // valid index into scores.
    int32_t score_of(Move m, int ply, Move hash, Move last, Move earlier) {
        score_moves(worker, ply, hash, last, earlier, &list, scores.data(), indices.data());
        return scores[index_of(m)];
    }
};
} // namespace

TEST_F(OrderingTest, FirstMatchingRuleGivesTheScore) {
    load(RULES_FEN);
    const Move knight  = move("g1", "f3");
    const Move castle  = move("e1", "c1");
    const Move capture = move("e4", "d5");
    // The opponent's last move and the side's own move before it, as made.
    const Move last      = made_move(KING | BLACK_BIT, "e8", "d8");
    const Move earlier   = made_move(KING, "f1", "e1");
    // Lands on f3, the knight's target, and carries a promotion in word1. Those two facts are what
    // the reply rule needs, so it does not matter that no such pawn stands on the board.
    const Move promoting = made_move(PAWN | BLACK_BIT, "g2", "f3", QUEEN | BLACK_BIT);
    // Each pair of squares has two neighbouring entries, one per colour of the replying side. For
    // e8-d8 that is (60 * 64 + 59) * 2 = 7798, plus WHITE. The lambda reads worker when called, so
    // it stays right after a reset.
    auto counter_slot    = [&](Move m) {
        return worker->countermove + (move_from(m) * 64 + move_to(m)) * 2 + WHITE;
    };
    auto followup_slot = [&](Move m) {
        return worker->followup + (move_from(m) * 64 + move_to(m)) * 2 + WHITE;
    };
    struct Case {
        const char* name;
        Move scored;
        // Runs after the position is loaded into the case's own worker. The lambdas capture by
        // reference and therefore write to the worker of that moment, not to the one that existed
        // when the array was built.
        std::function<void()> setup;
        Move hash, last;
        int32_t expected;
    };
    // An expected value is mostly the rule's constant plus the base of 6 for g1-f3: 100000 for the
    // hash move, 99900 for the mate killer, 1100 and 1090 for the two killers. Where a move fits
    // two rules, the case shows which one wins: the knight as both hash move and mate killer gets
    // 100006, not 99906.
    const Case cases[] = {
        {"hash move over mate killer", knight, [&] { worker->mate_killer[PLY - 1] = knight; },
         knight, last, 100006},
        {"mate killer", knight, [&] { worker->mate_killer[PLY - 1] = knight; }, NULL_MOVE, last,
         99906},
        {"reply to a promotion's square", knight, [] {}, NULL_MOVE, promoting, 2106},
        {"promotion", move("b7", "b8"), [] {}, NULL_MOVE, last, -5 + 1150 + 975},
        {"winning capture over killer", capture, [&] { worker->killer1[PLY - 1] = capture; },
         NULL_MOVE, last, -20 + 1100 + 100},
        {"killer 1", knight, [&] { worker->killer1[PLY - 1] = knight; }, NULL_MOVE, last, 1106},
        {"killer 2", knight, [&] { worker->killer2[PLY - 1] = knight; }, NULL_MOVE, last, 1096},
        {"countermove", knight, [&] { *counter_slot(last) = knight; }, NULL_MOVE, last, 1006},
        {"countermove with history penalty", knight,
         [&] {
             *counter_slot(last)                                      = knight;
             // A history of 50 costs 200 points and leaves 806, while 75 in the next case costs
             // nothing.
             worker->order_bias[WHITE][KNIGHT_INDEX][square_at("f3")] = 50;
         },
         NULL_MOVE, last, 6 - 200 + 1000},
        {"history at 75 is no penalty", knight,
         [&] {
             *counter_slot(last)                                      = knight;
             worker->order_bias[WHITE][KNIGHT_INDEX][square_at("f3")] = 75;
         },
         NULL_MOVE, last, 1006},
        {"follow-up", knight, [&] { *followup_slot(earlier) = knight; }, NULL_MOVE, last, 1086},
        {"threat and killer of two plies up", knight,
         [&] {
             // The threat adds its 200 only beside another rule, here the killer two plies up, for
             // 1286. A later case plants the threat alone and gets 0.
             worker->threat_move[PLY - 1] = knight;
             worker->killer1[PLY - 3]     = knight;
         },
         NULL_MOVE, last, 6 + 200 + 1080},
        {"killer 2 of two plies up", knight, [&] { worker->killer2[PLY - 3] = knight; }, NULL_MOVE,
         last, 1076},
        {"castling", castle, [] {}, NULL_MOVE, last, 500},
        {"threat alone leaves the rank score", knight,
         [&] { worker->threat_move[PLY - 1] = knight; }, NULL_MOVE, last, 0},
        {"root evaluation tables add to the base", knight,
         [&] { worker->eval.root_eval_tables[KNIGHT_INDEX][WHITE][square_at("f3")] = 7; }, knight,
         last, 100013},
    };
    for (const Case& c : cases) {
        load(RULES_FEN);
        c.setup();
        EXPECT_EQ(score_of(c.scored, PLY, c.hash, c.last, earlier), c.expected) << c.name;
        reset();
        // The new worker starts with zero histories, and the constructor that sets them to 100
        // runs once per test, not once per case.
        for (auto& colour : worker->order_bias)
            for (auto& piece : colour)
                for (int32_t& h : piece)
                    h = 100;
    }
}

TEST_F(OrderingTest, PlyKillersTwoUpNeedPlyFour) {
    load(RULES_FEN);
    const Move knight  = move("g1", "f3");
    worker->killer1[0] = knight; // ply 3's two-up slot is ply 1
    // Zero is the knight's plain rank score. Had the slot two plies up counted, the result would
    // be 6 + 1080 = 1086.
    EXPECT_EQ(score_of(knight, 3, NULL_MOVE, NULL_MOVE, NULL_MOVE), 0);
    // Without a last move, no countermove is looked up, even one stored at index 0.
    worker->countermove[WHITE] = knight;
    EXPECT_EQ(score_of(knight, 3, NULL_MOVE, NULL_MOVE, NULL_MOVE), 0);
}

// The pawn on c6 defends d5, so the queen is lost for a pawn: 100 - 975 = -875. Neither the 1100
// of a winning capture nor a base is added.
TEST_F(OrderingTest, LosingCaptureScoresItsLossOnly) {
    load("4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1");
    EXPECT_EQ(score_of(move("d2", "d5"), 2, NULL_MOVE, NULL_MOVE, NULL_MOVE), -875);
}

TEST_F(OrderingTest, QuietMovesScoreFromTheirRanksAlone) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int32_t expected;
    };
    // The last two cases are the same queen step to the last rank, seen from each side. Both give
    // 25, so ranks count from the mover's own side.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1", "c3", 0},
        {"r6k/8/8/8/8/8/8/4K3 b - - 0 1", "a8", "a6", 0},
        {"7k/3Q4/8/8/8/8/8/4K3 w - - 0 1", "d7", "d8", 25},
        {"7k/8/8/8/8/8/3q4/4K3 b - - 0 1", "d2", "d1", 25},
    };
    for (const Case& c : cases) {
        load(c.fen);
        EXPECT_EQ(score_of(move(c.from, c.to), 2, NULL_MOVE, NULL_MOVE, NULL_MOVE), c.expected)
            << c.fen;
    }
}

// A node may score its moves only after its hash move's search, which rewrites the history
// and the countermove and follow-up tables: what it took at its start decides.
TEST_F(OrderingTest, ScoresTakenAtTheStartIgnoreLaterTableChanges) {
    load(RULES_FEN);
    const Move last    = made_move(KING | BLACK_BIT, "e8", "d8");
    const Move earlier = made_move(KING, "f1", "e1");
    // A countermove, a follow-up, a killer two plies up, and histories that count for them.
    worker->countermove[(move_from(last) * 64 + move_to(last)) * 2 + WHITE]    = move("g1", "f3");
    worker->followup[(move_from(earlier) * 64 + move_to(earlier)) * 2 + WHITE] = move("a1", "a2");
    worker->killer1[PLY - 3]                                                   = move("e1", "d1");
    worker->order_bias[WHITE][KNIGHT_INDEX][square_at("f3")]                   = 40;
    worker->order_bias[WHITE][KING_INDEX][square_at("c1")]                     = 50;
    // From here on the node must depend on nothing that the search of its hash move can rewrite.
    const NodeOrdering taken = node_ordering(worker, PLY, NULL_MOVE, last, earlier, WHITE);
    score_node_moves(worker, taken, &list, scores.data(), indices.data());
    const std::vector<int32_t> at_start = scores;

    for (auto& colour : worker->order_bias)
        for (auto& piece : colour)
            for (int32_t& h : piece)
                h = 10;
    // Castling becomes the countermove to any last move, and no follow-up is left, so both lookups
    // now give other answers than at the start.
    std::fill(std::begin(worker->countermove), std::end(worker->countermove), move("e1", "c1"));
    std::fill(std::begin(worker->followup), std::end(worker->followup), NULL_MOVE);
    score_moves(worker, PLY, NULL_MOVE, last, earlier, &list, scores.data(), indices.data());
    EXPECT_NE(scores, at_start); // the changes matter to a node that starts now
    score_node_moves(worker, taken, &list, scores.data(), indices.data());
    EXPECT_EQ(scores, at_start);
}

// Whenever the hash move is named first, scoring and sorting the list puts it first. Root
// tables of wide values spread the bases, so that some mate killers outrank the hash move.
TEST_F(OrderingTest, HashMoveNamedFirstIsFirstInTheOrder) {
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    // The values run from -125 to 125 and so fit int8_t; square 10 with piece 1 gives 381 % 251 -
    // 125 = 5. Hash move and mate killer lie only 100 apart, so a larger gap between two bases can
    // turn their order round.
    for (int piece = 0; piece < 7; ++piece)
        for (int sq = 0; sq < 64; ++sq)
            worker->eval.root_eval_tables[piece][WHITE][sq] =
                int8_t((sq * 37 + piece * 11) % 251 - 125);
    const Move outside = made_move(KNIGHT, "b1", "a3");
    // Tries four mate killers with each hash move: none, one that is not in the list, the hash
    // move itself, and the move seven places on, wrapping at the end.
    for (int h = 0; h < list.count; ++h)
        for (Move mate : {NULL_MOVE, outside, list.moves[h], list.moves[(h + 7) % list.count]}) {
            worker->mate_killer[PLY - 1] = mate;
            const NodeOrdering node =
                node_ordering(worker, PLY, list.moves[h], NULL_MOVE, NULL_MOVE, WHITE);
            const int first       = hash_move_first(node, &list);
            // Only a different mate killer that is really in the list can outrank the hash move.
            // The answer must then be -1, meaning that the first place is not known before
            // scoring.
            const bool other_mate = mate != list.moves[h] && index_of(mate) >= 0;
            EXPECT_EQ(first, other_mate ? -1 : h) << h;
            score_node_moves(worker, node, &list, scores.data(), indices.data());
            sort_move_indices(scores.data(), indices.data(), list.count);
            if (first >= 0) EXPECT_EQ(indices[0], first) << h;
        }
    const NodeOrdering missing = node_ordering(worker, PLY, outside, NULL_MOVE, NULL_MOVE, WHITE);
    EXPECT_EQ(hash_move_first(missing, &list), -1);
}

// Index 3 holds the 9, indices 1 and 4 the sevens, 0, 2 and 6 the fives, and 5 the -3. Equal
// scores stay in index order.
TEST(OrderingSort, DescendingAndStableThroughIndices) {
    const int32_t scores[] = {5, 7, 5, 9, 7, -3, 5};
    int32_t indices[]      = {0, 1, 2, 3, 4, 5, 6};
    sort_move_indices(scores, indices, 7);
    const int32_t expected[] = {3, 1, 4, 0, 2, 6, 5};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
}

// Lists of every length, with many ties (few distinct scores) and scores on both sides of
// the quiet moves' range 0..29, sorted through an index array that is not the identity: the
// order must be the library's stable sort of the same indices, as equal scores keep their
// generation order.
TEST(OrderingSort, EveryLengthMatchesAStableSort) {
    int32_t scores[MAX_MOVES], indices[MAX_MOVES], expected[MAX_MOVES];
    uint32_t seed = 12345;
    // Steps the seed, then returns its upper 16 bits. They are never negative as an int32_t, so
    // the remainders taken below are not negative either. The fixed seed repeats the same lists on
    // each run.
    auto next     = [&] { return seed = seed * 1103515245u + 12345u, int32_t(seed >> 16); };
    for (int spread : {2, 5, 60}) {
        for (int count = 0; count <= MAX_MOVES; ++count) {
            for (int i = 0; i < count; ++i) {
                // A spread of 5 gives scores from -1 to 3, and 60 gives -20 to 39. About one in
                // nine is lifted by 100000, like a hash move.
                scores[i]  = next() % spread - spread / 3 + (next() % 9 == 0 ? 100000 : 0);
                // With a count of 7 the start order is 2, 3, 4, 5, 6, 0, 1. A count of 0 never
                // gets here, so the remainder is defined.
                indices[i] = expected[i] = (i + count / 3) % count; // a rotation
            }
            std::stable_sort(expected, expected + count,
                             [&](int32_t a, int32_t b) { return scores[a] > scores[b]; });
            sort_move_indices(scores, indices, count);
            ASSERT_TRUE(std::equal(indices, indices + count, expected))
                << "count " << count << " spread " << spread;
        }
    }
}

// XOR with 56 flips the rank and keeps the file: a2 is 8 and becomes 48, a7. The fixed values
// after the loop are needed because a table of zeros would also pass the mirror check.
TEST(OrderingTable, BlackMirrorsWhite) {
    for (int piece = 0; piece < 6; ++piece)
        for (int square = 0; square < 64; ++square)
            ASSERT_EQ(ordering_pst[piece][BLACK][square], ordering_pst[piece][WHITE][square ^ 56]);
    EXPECT_EQ(ordering_pst[PAWN_INDEX][WHITE][square_at("d4")], 20);
    EXPECT_EQ(ordering_pst[PAWN_INDEX][WHITE][square_at("a2")], -5);
    EXPECT_EQ(ordering_pst[KNIGHT_INDEX][WHITE][square_at("d1")], 4);
    EXPECT_EQ(ordering_pst[BISHOP_INDEX][WHITE][square_at("b2")], 8);
    EXPECT_EQ(ordering_pst[ROOK_INDEX][WHITE][square_at("d4")], 0);
}
