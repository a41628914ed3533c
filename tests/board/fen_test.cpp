#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/game.h"
#include "support/test_game.h"

namespace {

// Only the fields the reader touches; no tables are needed.
struct FenFixture : ::testing::Test {
    Game* state                = static_cast<Game*>(std::calloc(1, sizeof(Game)));
    std::vector<Board> history = std::vector<Board>(4);
    FenFixture() {
        state->board_history          = history.data();
        state->history_capacity       = 4;
        state->ply_count              = 2;
        state->current_board          = &history[2];
        state->repetition_counts[123] = 7;
    }
    ~FenFixture() override { std::free(state); }
    const Board& read(const char* text) {
        read_fen(state, text);
        return history[0];
    }
    // Every invariant a later make_move or generator relies on.
    void expect_consistent(const Board& b) {
        Bitboard all = 0;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(all & b.piece_bb[i], 0u) << "piece sets overlap";
            all |= b.piece_bb[i];
        }
        EXPECT_EQ(b.colour_bb[0] & b.colour_bb[1], 0u);
        EXPECT_EQ(all, b.colour_bb[0] | b.colour_bb[1]);
        EXPECT_EQ(b.hash_key, board_compute_hash(&b, state->side_to_move));
        EXPECT_EQ(b.pawn_key, board_compute_pawn_key(&b));
        Board recounted = b;
        recount_material(&recounted);
        EXPECT_EQ(recounted.material[0], b.material[0]);
        EXPECT_EQ(recounted.material[1], b.material[1]);
    }
};

TEST_F(FenFixture, InitialPositionMatchesSetupByteForByte) {
    const Board& b = read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4");
    Board start;
    setup_start_position(&start);
    EXPECT_EQ(std::memcmp(&b, &start, sizeof(Board)), 0);
    EXPECT_EQ(state->ply_count, 0);
    EXPECT_EQ(state->current_board, &history[0]);
    EXPECT_EQ(state->side_to_move, 0);
    EXPECT_EQ(state->repetition_counts[123], 0);
    EXPECT_EQ(game_repetition_slot(state, b.hash_key), 1);
}

TEST_F(FenFixture, FieldsAndDefaults) {
    const Board& b = read("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    EXPECT_EQ(b.unmoved, 0x91u);
    EXPECT_EQ(b.material[0], 1100);
    EXPECT_EQ(read("4k3/8/8/8/8/8/8/R3K2R w - -").unmoved, 0u);

    const Board& only = read("4k3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(state->side_to_move, 0);
    EXPECT_EQ(only.unmoved, 0u);
    EXPECT_EQ(only.ep_square, 0);

    // Unknown letters are skipped without moving the square.
    const Board& odd = read("4k3/8/8/8/8/8/8/4xK3 b");
    EXPECT_EQ(odd.piece_bb[KING_INDEX], (1ull << 4) | (1ull << 60));
    EXPECT_EQ(state->side_to_move, BLACK_BIT);
    expect_consistent(odd);

    // A leading space leaves the board empty; the rest is read as later fields.
    const Board& empty = read(" b");
    EXPECT_EQ(board_occupied(&empty), 0u);
    EXPECT_EQ(state->side_to_move, BLACK_BIT);

    read(nullptr); // does nothing
    EXPECT_EQ(state->side_to_move, BLACK_BIT);
}

TEST_F(FenFixture, EnPassantKeyOnlyForValidSquares) {
    const Board& b = read("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(b.ep_square, 20);
    expect_consistent(b);
    // Texts that are not square names mean no en-passant square at all.
    for (const char* text : {"4k3/8/8/8/8/8/8/4K3 w - z9", "4k3/8/8/8/8/8/8/4K3 w - e",
                             "4k3/8/8/8/8/8/8/4K3 w - e0", "4k3/8/8/8/8/8/8/4K3 w - e9",
                             "4k3/8/8/8/8/8/8/4K3 w - E3", "4k3/8/8/8/8/8/8/4K3 w - -"}) {
        const Board& none = read(text);
        EXPECT_EQ(none.ep_square, 0) << text;
        expect_consistent(none);
    }
}

TEST_F(FenFixture, CastlingRightsNeedKingAndRookAtHome) {
    struct Case {
        const char* fen;
        Bitboard unmoved;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 0x9100000000000091ull},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq -", 0x1100000000000090ull},
        // A king off e1 castles with the outermost rooks (Chess960); no rook beyond e8: no
        // black king-side right.
        {"r3k3/8/8/8/8/8/8/R2K3R w KQkq -", 0x1100000000000089ull},
        // Shredder-FEN names the rooks' files; X-FEN an inner rook by its file.
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha -", 0x9100000000000091ull},
        {"1r2kr2/8/8/8/8/8/8/1R2KR2 w FBfb -", 0x3200000000000032ull},
        {"r3k2r/8/8/8/8/8/8/RR2K2R w KBq -", 0x1100000000000092ull},
        // One rook a wing: a later letter for the wing replaces the earlier one.
        {"4k3/8/8/8/8/8/8/RR2K3 w QB -", 0x12ull},
        // A file letter with no rook of that colour there grants nothing.
        {"4k3/8/8/8/8/8/8/R3K2R w Gc -", 0},
        // Pieces of the wrong colour or type on the corners grant nothing.
        {"R3k2n/8/8/8/8/8/8/r3K2B w KQkq -", 0},
        {"4k3/8/8/8/8/8/4K3/R6R w KQ -", 0},
    };
    for (const Case& c : cases) {
        const Board& b = read(c.fen);
        EXPECT_EQ(b.unmoved & ~board_occupied(&b), 0u) << c.fen;
        Bitboard kings_rooks = b.piece_bb[KING_INDEX] | b.piece_bb[ROOK_INDEX];
        EXPECT_EQ(b.unmoved & kings_rooks, c.unmoved) << c.fen;
    }
}

TEST_F(FenFixture, PlacementPastTheBoardStaysOnIt) {
    for (const char* text : {
             "ppppppppppppppppppppppppppppppppp/8/8/8/8/8/8/8 w", // one rank of 33
             "8/8/8/8/8/8/8/8/8/8/8/PPPPPPPP/KQ w",               // too many ranks
             "8/8/8/8/8/8/8/PPPPPPPPPPPPPPPPPPPPPPPPPPPP w",      // last rank runs upward
             "88888888/pppppppp w",
             "////////////////////k w",
             "kkkkkkkk/8/8/8/8/8/KKKKKKKK/QQQQQQQQQ",
             "8/"
             "PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP",
         }) {
        const Board& b = read(text);
        expect_consistent(b);
    }
}

// Writing the placement back gives the text read, for every position of the perft suite.
TEST_F(FenFixture, PlacementWrittenBackAsRead) {
    std::ifstream epd(std::string(TERN_DATA_DIR) + "/perft.epd");
    int compared = 0;
    for (std::string line; std::getline(epd, line); ++compared) {
        const std::string placement = line.substr(0, line.find(' '));
        EXPECT_EQ(fen_placement(&read(line.c_str())), placement);
    }
    EXPECT_GT(compared, 10) << "perft.epd not found";
}

} // namespace

namespace {

// A FEN's en-passant square must key the position exactly as the double step that made it.
TEST(FenKeys, EnPassantSquareMatchesThePlayedDoubleStep) {
    TestGame game;
    read_fen(game.state, "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    ASSERT_TRUE(game.play(sq("e2"), sq("e4")));
    Board played = *game.board();
    read_fen(game.state, "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(played.ep_square, 20);
    EXPECT_EQ(game.board()->hash_key, played.hash_key);
    EXPECT_EQ(game.board()->pawn_key, played.pawn_key);
}

} // namespace

// The castling field as Chess960 readers expect it (X-FEN): K and Q for the outermost rooks,
// a file for an inner one, nothing for rights the board no longer has. Read back, it grants
// the same rights.
TEST_F(FenFixture, CastlingFieldIsWrittenInXFenForm) {
    struct Case {
        const char *fen, *field;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha -", "KQkq"},  {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", "Kq"},
        {"1r2kr1r/8/8/8/8/8/8/RR2K2R w BKf -", "KBf"}, {"4k3/8/8/8/8/8/8/R3K2R w - -", "-"},
        {"rk5r/8/8/8/8/8/8/RK5R w KQkq -", "KQkq"},
    };
    for (const Case& c : cases) {
        const Board& b = read(c.fen);
        EXPECT_EQ(fen_castling(&b), c.field) << c.fen;
        const Bitboard rights   = b.unmoved & (b.piece_bb[KING_INDEX] | b.piece_bb[ROOK_INDEX]);
        const std::string again = fen_placement(&b) + " w " + c.field + " -";
        const Board& reread     = read(again.c_str());
        EXPECT_EQ(reread.unmoved & (reread.piece_bb[KING_INDEX] | reread.piece_bb[ROOK_INDEX]),
                  rights)
            << c.fen;
    }
}
