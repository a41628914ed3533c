#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "board/polyglot_key.h"
#include "support/test_game.h"

namespace {

// The test keys of the format's description: each position as a FEN and as the moves that
// reach it from the start, so that both the reader's and make_move's fields are keyed.
struct KeyCase {
    const char* moves;
    const char* fen;
    uint64_t key;
};

const KeyCase KEY_CASES[] = {
    {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cull},
    {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ull},
    {"e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
     0x0756b94461c50fb0ull},
    {"e2e4 d7d5 e4e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2",
     0x662fafb965db29d4ull},
    {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
     0x22a48b5a8e47ff78ull},
    {"e2e4 d7d5 e4e5 f7f5 e1e2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3",
     0x652a607ca3f242c1ull},
    {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
     0x00fdd303c946bdd9ull},
    {"a2a4 b7b5 h2h4 b5b4 c2c4", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
     0x3c8123ea7b067637ull},
    {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3",
     "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ull},
};

int square_of(const std::string& name) { return sq(name.c_str()); }

TEST(PolyglotKey, FormatTestKeysFromFenAndFromPlayedMoves) {
    for (const KeyCase& c : KEY_CASES) {
        TestGame from_fen(c.fen);
        EXPECT_EQ(polyglot_key(from_fen.board(), from_fen.state->side_to_move), c.key) << c.fen;
        TestGame played;
        std::istringstream moves(c.moves);
        for (std::string move; moves >> move;)
            ASSERT_TRUE(played.play(square_of(move.substr(0, 2)), square_of(move.substr(2, 2))));
        EXPECT_EQ(polyglot_key(played.board(), played.state->side_to_move), c.key) << c.moves;
    }
}

// The en-passant file counts only beside a pawn of the side to move, legal capture or not,
// and a FEN's en-passant field is taken as written.
TEST(PolyglotKey, EnPassantFileOnlyBesideAPawnOfTheMover) {
    struct EpCase {
        const char* fen;
        int file;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -1}, // none beside
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 5},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3", -1}, // as written
        {"rnbqkbnr/ppp1pppp/8/2Pp4/8/8/PP1PPPPP/RNBQKBNR w KQkq d6 0 2", 3},  // left of it
        // The capture e5xd6 would leave the white king on a5 in check: it still counts.
        {"4k3/8/8/K2pP2r/8/8/8/8 w - d6 0 1", 3},
        // A pawn of the other side beside the pushed pawn does not count.
        {"4k3/8/8/2pp4/8/8/8/4K3 w - d6 0 1", -1},
        // A field on the wrong rank names no double step.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1", -1},
        // An a- or h-file pawn has only one neighbour; nothing wraps to the other edge.
        {"4k3/8/8/p6P/8/8/8/4K3 w - a6 0 1", -1},
    };
    for (const EpCase& c : cases) {
        TestGame game(c.fen);
        EXPECT_EQ(polyglot_ep_file(game.board(), game.state->side_to_move), c.file) << c.fen;
    }
}

// Flags follow the unmoved king and rook: a moved rook, a captured rook, a moved king.
TEST(PolyglotKey, CastleFlagsFollowUnmovedKingAndRooks) {
    TestGame game("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(polyglot_castle_flags(game.board()), 15);
    ASSERT_TRUE(game.play(sq("h1"), sq("h8"))); // takes black's short rook, white's moves
    EXPECT_EQ(polyglot_castle_flags(game.board()), 2 | 8);
    ASSERT_TRUE(game.play(sq("e8"), sq("d8")));
    EXPECT_EQ(polyglot_castle_flags(game.board()), 2);
    TestGame partial("r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1");
    EXPECT_EQ(polyglot_castle_flags(partial.board()), 1 | 8);
    ASSERT_TRUE(partial.play(sq("e8"), sq("c8"))); // castles: black keeps no right
    EXPECT_EQ(polyglot_castle_flags(partial.board()), 1);
}

} // namespace
