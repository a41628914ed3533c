/*
 * Plays moves through make_move and checks the board it leaves against one obtained another way: a
 * FEN set up afresh, or keys, material and the check flag computed from scratch. The tests with
 * fixed positions name the expected result, and the walk at the end applies the same from-scratch
 * checks to each generated move, three plies deep. The current board advances through
 * board_history with the moves, so a Board pointer is fetched again after a move instead of being
 * kept across it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/test_game.h"

namespace {

// Everything make_move keeps incrementally, against a computation from scratch.
void expect_consistent(TestGame& game, const char* where) {
    Board* b    = game.board();
    // The recount runs on a copy, so the live totals stay as make_move left them and the two can
    // differ.
    Board fresh = *b;
    recount_material(&fresh);
    // The side to move is read after the move has been made, so the key is computed for the side
    // that now has to reply.
    EXPECT_EQ(b->hash_key, board_compute_hash(b, game.state->side_to_move)) << where;
    EXPECT_EQ(b->pawn_key, board_compute_pawn_key(b)) << where;
    EXPECT_EQ(b->material[0], fresh.material[0]) << where;
    EXPECT_EQ(b->material[1], fresh.material[1]) << where;
    // The flag speaks of the side now to move, not of the mover. A mover that left its own king
    // attacked is not noticed here.
    EXPECT_EQ(b->in_check, king_attacked(b, game.state->side_to_move)) << where;
    EXPECT_EQ(b->colour_bb[0] & b->colour_bb[1], 0u) << where;
}

// The game lives only for this call and the key is returned by value. The castling and en-passant
// fields of the FEN count towards it, so they must be written exactly as the played position
// should have them.
uint64_t fen_key(const char* fen) {
    TestGame game(fen);
    return game.board()->hash_key;
}

} // namespace

TEST(MakeMove, CastlingKeysAndFlags) {
    TestGame game("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(game.play(sq("e1"), sq("g1")));
    Board* b = game.board();
    EXPECT_EQ(b->hash_key, fen_key("r3k2r/8/8/8/8/8/8/R4RK1 b kq - 0 1"));
    EXPECT_EQ(b->castled[0], 1);
    EXPECT_EQ(b->castled[1], 0);
    // Bit 0 is a1, so 0xF0 covers e1 to h1: the squares king and rook left as well as f1 and g1,
    // where they now stand. The bit of a1 stays set although the FEN above gives White no right,
    // because a right needs the unmoved king too.
    EXPECT_EQ(b->unmoved & 0xF0, 0u);
    EXPECT_EQ(b->unmoved & 0x01, 0x01u); // the queen-side rook keeps its right
    ASSERT_TRUE(game.play(sq("e8"), sq("c8")));
    EXPECT_EQ(game.board()->hash_key, fen_key("2kr3r/8/8/8/8/8/8/R4RK1 w - - 0 1"));
    EXPECT_EQ(game.board()->castled[1], 1);
    expect_consistent(game, "after both castlings");
}

// Chess960 castles: king or rook already on its target, the two exchanging squares, the
// rook passing the king. The board, keys and flags after each are those of the FEN set up.
TEST(MakeMove, Chess960CastlesLeaveTheBoardOfTheirFen) {
    // The squares from and to are the king's. They are equal when the king already stands on its
    // target and only the rook moves, as in the first case.
    struct Case {
        const char *fen, *from, *to, *after;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/6KR w K - 0 1", "g1", "g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        {"4k3/8/8/8/8/8/8/4KR2 w K - 0 1", "e1", "g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        {"4k3/8/8/8/8/8/8/5KR1 w K - 0 1", "f1", "g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        {"4k3/8/8/8/8/8/8/2RK4 w Q - 0 1", "d1", "c1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},
        {"4k3/8/8/8/8/8/8/RK6 w Q - 0 1", "b1", "c1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},
        {"4k3/8/8/8/8/8/8/1R3K2 w Q - 0 1", "f1", "c1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},
        {"1rk5/8/8/8/8/8/8/4K3 b q - 0 1", "c8", "c8", "2kr4/8/8/8/8/8/8/4K3 w - - 1 2"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/B5KR w H - 0 1", "g1", "g1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/B4RK1 b - - 1 1"},
    };
    for (const Case& c : cases) {
        TestGame game(c.fen);
        // Taken before the move, because side_to_move changes with it.
        const Colour mover = colour_index(game.state->side_to_move);
        // The castle itself, not a king step with the same squares (b1c1).
        const MoveList list = game.moves();
        const Move* castle  = std::find_if(list.moves, list.moves + list.count, [&](Move m) {
            return move_is_castle(m) && move_from(m) == sq(c.from) && move_to(m) == sq(c.to);
        });
        // Stops the test before the end pointer is dereferenced below.
        ASSERT_NE(castle, list.moves + list.count) << c.fen;
        // Made directly, since play is given only squares and a promotion and could not tell the
        // castle from a king step.
        make_move(game.state, *castle);
        Board* b = game.board();
        TestGame expected(c.after);
        // Shows a piece lost in an exchange: with the king on f1 and the rook on g1, emptying a
        // start square after the other piece has arrived there would wipe that piece out.
        EXPECT_EQ(fen_placement(b), fen_placement(expected.board())) << c.fen;
        EXPECT_EQ(b->hash_key, expected.board()->hash_key) << c.fen;
        EXPECT_EQ(b->castled[mover], 1) << c.fen;
        // The mask leaves out other unmoved pieces, such as the pawns of the last case. The mover
        // has a single rook in each case, so no bit may remain, even for a piece that stayed put:
        // the king on g1 in the first case, the rook on f1 in the second.
        EXPECT_EQ(b->unmoved & (b->piece_bb[KING_INDEX] | b->piece_bb[ROOK_INDEX]) &
                      b->colour_bb[mover],
                  0u)
            << c.fen;
        expect_consistent(game, c.fen);
    }
}

TEST(MakeMove, TransposedMoveOrdersGiveTheSameKeys) {
    TestGame a, b;
    // 1. Nf3 Nf6 2. g3 g6 3. Bg2 Bg7 4. O-O  against 1. g3 g6 2. Nf3 Bg7 3. Bg2 Nf6 4. O-O
    const char* first[][2]  = {{"g1", "f3"}, {"g8", "f6"}, {"g2", "g3"}, {"g7", "g6"},
                               {"f1", "g2"}, {"f8", "g7"}, {"e1", "g1"}};
    const char* second[][2] = {{"g2", "g3"}, {"g7", "g6"}, {"g1", "f3"}, {"f8", "g7"},
                               {"f1", "g2"}, {"g8", "f6"}, {"e1", "g1"}};
    for (auto& m : first)
        ASSERT_TRUE(a.play(sq(m[0]), sq(m[1]))) << m[0] << m[1];
    for (auto& m : second)
        ASSERT_TRUE(b.play(sq(m[0]), sq(m[1]))) << m[0] << m[1];
    EXPECT_EQ(a.board()->hash_key, b.board()->hash_key);
    EXPECT_EQ(a.board()->pawn_key, b.board()->pawn_key);
    // The FEN is a third witness, since both orders could agree on the same wrong key.
    EXPECT_EQ(a.board()->hash_key,
              fen_key("rnbqk2r/ppppppbp/5np1/8/8/5NP1/PPPPPPBP/RNBQ1RK1 b kq - 0 1"));
}

TEST(MakeMove, EnPassantSquaresAndKeys) {
    TestGame game;
    uint64_t start = game.board()->hash_key;
    ASSERT_TRUE(game.play(sq("e2"), sq("e4"))); // no black pawn beside e4
    // Zero means no en-passant square. It is also the number of a1, which no double step can pass
    // over.
    EXPECT_EQ(game.board()->ep_square, 0);
    // The key is built by hand: the side changes, the pawn leaves e2 and enters e4, and nothing is
    // added for en passant.
    EXPECT_EQ(game.board()->hash_key,
              start ^ side_key ^ piece_keys[0][0][sq("e2")] ^ piece_keys[0][0][sq("e4")]);

    game.set_fen("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    ASSERT_TRUE(game.play(sq("e2"), sq("e4")));
    // Here a black pawn on d4 stands beside e4, so the same double step does record the square it
    // passed.
    EXPECT_EQ(game.board()->ep_square, sq("e3"));
    EXPECT_EQ(game.board()->hash_key, fen_key("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"));
    ASSERT_TRUE(game.play(sq("e8"), sq("d8"))); // the next move takes the ep key out again
    EXPECT_EQ(game.board()->ep_square, 0);
    EXPECT_EQ(game.board()->hash_key, fen_key("3k4/8/8/8/3pP3/8/8/4K3 w - - 0 1"));
}

TEST(MakeMove, EnPassantCaptureRemovesThePassedPawn) {
    TestGame game("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    ASSERT_TRUE(game.play(sq("e5"), sq("d6")));
    Board* b = game.board();
    // One comparison covers three squares: e5 and d5 must be empty and d6 filled.
    EXPECT_EQ(b->piece_bb[PAWN_INDEX], 1ull << sq("d6"));
    EXPECT_EQ(b->material[1], 0);
    // The move kept in the history names the taken pawn, although the target square d6 was empty.
    EXPECT_EQ(move_captured(game.state->move_history[0]), PAWN | BLACK_BIT);
    EXPECT_EQ(b->hash_key, fen_key("4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"));
    expect_consistent(game, "e5xd6");
}

TEST(MakeMove, PromotionCaptureWithCheck) {
    TestGame game("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    int16_t white = game.board()->material[0], black = game.board()->material[1];
    ASSERT_TRUE(game.play(sq("a7"), sq("b8"), QUEEN));
    // White gains a queen and loses the pawn, so 875 is the difference between the two. Black
    // loses just the knight, 325.
    EXPECT_EQ(game.board()->material[0], white + 875);
    EXPECT_EQ(game.board()->material[1], black - 325);
    EXPECT_EQ(game.board()->in_check, 1);
    // The only pawn has promoted. Zero is the key of a board without pawns, and the kings add
    // nothing to it.
    EXPECT_EQ(game.board()->pawn_key, 0u);
    expect_consistent(game, "a7xb8Q");
}

TEST(MakeMove, CheckFlagCases) {
    // The flag is wanted in both directions, so cases without check stand beside similar ones with
    // it. From e8 a knight attacks d6 and a queen does not, which shows that the check is worked
    // out from the promoted piece.
    struct Case {
        const char* fen;
        const char *from, *to;
        int promotion;
        int check;
    } cases[] = {
        {"7k/8/8/8/8/8/4N3/4R2K w - - 0 1", "e2", "c3", 0, 0},   // knight off an empty line
        {"4k3/8/8/8/8/8/4N3/4R2K w - - 0 1", "e2", "c3", 0, 1},  // discovered by the knight
        {"8/8/8/R1pP3k/8/8/8/4K3 w - c6 0 1", "d5", "c6", 0, 1}, // en passant opens the rank
        // Only the captured pawn's square lay on the bishop's diagonal to the king.
        {"8/1k6/8/3pP3/8/5B2/8/4K3 w - d6 0 1", "e5", "d6", 0, 1},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", 0, 1},       // the castled rook checks
        {"8/4P3/3k4/8/8/8/8/4K3 w - - 0 1", "e7", "e8", KNIGHT, 1}, // knight promotion
        {"8/4P3/3k4/8/8/8/8/4K3 w - - 0 1", "e7", "e8", QUEEN, 0},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1", "d7", 0, 1},
        {"4k3/8/8/8/8/1B6/8/4K3 w - - 0 1", "b3", "a4", 0, 1},
        {"4k3/8/8/8/8/8/3p4/2K5 b - - 0 1", "d2", "d1", KNIGHT, 0},
        {"8/8/8/8/8/1k6/3p4/2K5 b - - 0 1", "d2", "d1", QUEEN, 1},
        {"4k3/8/5P2/8/8/8/8/4K3 w - - 0 1", "f6", "f7", 0, 1}, // pawn check
    };
    for (const Case& c : cases) {
        TestGame game(c.fen);
        ASSERT_TRUE(game.play(sq(c.from), sq(c.to), c.promotion)) << c.fen;
        EXPECT_EQ(game.board()->in_check, c.check) << c.fen << " " << c.from << c.to;
        expect_consistent(game, c.fen);
    }
}

TEST(MakeMove, HalfmoveClockAndRepetitionCounter) {
    TestGame game;
    const char* moves[][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}, {"e2", "e4"}};
    int expected[]         = {1, 2, 3, 4, 0};
    uint64_t start         = game.board()->hash_key;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(game.play(sq(moves[i][0]), sq(moves[i][1])));
        // Entry 0 belongs to the starting position, so the clock after move i is at i + 1. Four
        // knight moves count up to 4 and the pawn move sets it back to 0.
        EXPECT_EQ(game.state->halfmove_clock[i + 1], expected[i]) << i;
        if (i == 3) {
            EXPECT_EQ(game.board()->hash_key, start);
            // The starting position counts as its own first occurrence, so the knights' return
            // makes it two.
            EXPECT_EQ(game_repetition_slot(game.state, start), 2);
        }
    }
    EXPECT_EQ(game.state->ply_count, 5);
    for (int i = 0; i < 5; ++i)
        take_back(game.state);
    EXPECT_EQ(game.state->ply_count, 0);
    EXPECT_EQ(game.state->side_to_move, 0);
    EXPECT_EQ(game.state->current_board, game.state->board_history);
    // Taking back has to lower the counter again, or later games from this state would see
    // repetitions that never happened.
    EXPECT_EQ(game_repetition_slot(game.state, start), 1);
    take_back(game.state); // nothing left to take back
    EXPECT_EQ(game.state->ply_count, 0);
}

TEST(MakeMove, KingCaptureChangesNoMaterial) {
    TestGame game("8/8/8/8/8/8/4k3/4K3 w - - 0 1");
    ASSERT_TRUE(game.play(sq("e1"), sq("e2")));
    EXPECT_EQ(game.board()->material[0], 0);
    EXPECT_EQ(game.board()->material[1], 0);
    EXPECT_EQ(game.board()->in_check, 0); // no black king left to be in check
}

TEST(MakeMove, FullHistoryRefusesTheMove) {
    TestGame game;
    Game* s             = game.state;
    // The capacity counts boards, the starting one included: slots 0 to 2 hold the start and two
    // moves, and a third move finds no room.
    s->history_capacity = 3;
    ASSERT_TRUE(game.play(sq("e2"), sq("e4")));
    ASSERT_TRUE(game.play(sq("e7"), sq("e5")));
    Board before = *game.board();
    // The result of play is not looked at. The refusal is judged by the state, which must still be
    // that after two moves.
    game.play(sq("g1"), sq("f3"));
    EXPECT_EQ(s->ply_count, 2);
    EXPECT_EQ(s->current_board, s->board_history + 2);
    EXPECT_EQ(s->side_to_move, 0);
    EXPECT_EQ(std::memcmp(&before, game.board(), sizeof(Board)), 0);
}

// After every move of a walk, the incremental keys, material and check flag equal what a
// computation from scratch gives, and the key the search predicts before making the move
// (to fetch the child's table entry early) is the key make_move produces.
TEST(MakeMove, PerftWalkKeepsIncrementalStateExact) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
        // Chess960: castles with the king or rook on its target and exchanging squares.
        "1r3rk1/6p1/8/8/8/8/1P6/2RK2R1 w KQkq - 0 1",
        "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
    };
    struct Walk {
        // The failure counter is shared by all depths through the pointer, so five failures end
        // the whole walk for a position instead of flooding the log.
        static void run(TestGame& game, int depth, int* failures) {
            MoveList list   = game.moves();
            // Kept from before the move, to ask afterwards whether the mover exposed its own king.
            ColourBit mover = game.state->side_to_move;
            for (int i = 0; i < list.count && *failures < 5; ++i) {
                // The prediction needs the parent board, so it has to come before make_move.
                const uint64_t predicted = board_key_after(game.board(), list.moves[i]);
                make_move(game.state, list.moves[i]);
                Board* b    = game.board();
                Board fresh = *b;
                recount_material(&fresh);
                bool ok = b->hash_key == board_compute_hash(b, game.state->side_to_move) &&
                          b->hash_key == predicted && b->pawn_key == board_compute_pawn_key(b) &&
                          b->material[0] == fresh.material[0] &&
                          b->material[1] == fresh.material[1] &&
                          b->in_check == king_attacked(b, game.state->side_to_move);
                if (!ok) {
                    ++*failures;
                    ADD_FAILURE() << "after " << short_text(list.moves[i]);
                }
                // The generated list may hold moves that leave the mover's king attacked. Their
                // state is checked like any other, but the walk goes no deeper from them.
                if (!king_attacked(b, mover) && depth > 1) run(game, depth - 1, failures);
                // Runs after failed and illegal moves too, because the rest of the list belongs to
                // the parent position.
                take_back(game.state);
            }
        }
    };
    for (const char* fen : fens) {
        TestGame game;
        game.set_fen_marking_check(fen);
        int failures = 0;
        Walk::run(game, 3, &failures);
        EXPECT_EQ(failures, 0) << fen;
    }
}
