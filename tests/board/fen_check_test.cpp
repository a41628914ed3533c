#include <gtest/gtest.h>

#include "board/fen_check.h"
#include "board/tables.h"

namespace {

struct FenCheck : ::testing::Test {
    void SetUp() override { init_tables(); } // the check test looks up attacks
};

// Each refusal with the reason it gives, and the first one found when there are several.
TEST_F(FenCheck, RefusedTextsNameTheirReason) {
    struct Case {
        const char* fen;
        const char* reason;
    };
    const Case cases[] = {
        {"", "no piece placement"},
        {"   ", "no piece placement"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -", "rank 1 does not hold 8 squares"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "rank 7 does not hold 8 squares"},
        {"rnbqkbnr/pppppppp/8/44/54/8/PPPPPPPP/RNBQKBNR w", "rank 4 does not hold 8 squares"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w", "unknown letter '9' in the placement"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w", "unknown letter 'X' in the placement"},
        {"4k3/8/8/8/8/8/8 w - -", "the placement has fewer than 8 ranks"},
        {"4k3/8/8/8/8/8/8/4K3/8 w - -", "the placement has more than 8 ranks"},
        {"4k3/8/8/8/8/8/8/4K3/ w - -", "the placement has more than 8 ranks"},
        {"4k3/8/8/8/8/8/8/4K3", "no side to move"},
        {"4k3/8/8/8/8/8/8/4K3 W - -", "side to move 'W' is not w or b"},
        {"4k3/8/8/8/8/8/8/4K3 white", "side to move 'white' is not w or b"},
        {"4k3/8/8/8/8/8/8/4K3 w KQx -",
         "castling field 'KQx' is not - or letters of KQkq or rook files"},
        {"4k3/8/8/8/8/8/8/4K3 w HAhi -",
         "castling field 'HAhi' is not - or letters of KQkq or rook files"},
        {"4k3/8/8/8/8/8/8/4K3 w - e4", "en passant field 'e4' is not - or a square on rank 3 or 6"},
        {"4k3/8/8/8/8/8/8/4K3 w - e", "en passant field 'e' is not - or a square on rank 3 or 6"},
        {"4k3/8/8/8/8/8/8/4K3 w - i6", "en passant field 'i6' is not - or a square on rank 3 or 6"},
        {"8/8/8/8/8/8/8/8 w - -", "white has no king"},
        {"4k3/8/8/8/8/8/8/8 b - -", "white has no king"},
        {"8/8/8/8/8/8/8/4K3 w - -", "black has no king"},
        {"4k3/8/8/8/8/8/8/3KK3 w - -", "white has 2 kings"},
        {"kkk5/8/8/8/8/8/8/4K3 w - -", "black has 3 kings"},
        {"4k3/8/8/8/8/NNNNNNNN/NNNNNNNN/NNNK4 w - -", "white has 20 pieces"},
        {"4k3/8/8/8/8/8/PPPPPPPP/P3K3 w - -", "white has 9 pawns"}, // and a pawn on rank 1
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", "black has 9 pawns"},
        {"P3k3/8/8/8/8/8/8/4K3 w - -", "a pawn stands on a8"},
        {"4k3/8/8/8/8/8/8/4K2p b - -", "a pawn stands on h1"},
        {"7k/8/8/8/8/8/8/K6Q w - - 0 1", "black is in check with white to move"},
        {"4k3/8/8/8/8/8/8/4K2r b - -", "white is in check with black to move"},
        {"8/8/8/3kK3/8/8/8/8 w - -", "black is in check with white to move"}, // kings touch
        {"4k3/8/8/8/8/8/8/4KK2 q - -", "side to move 'q' is not w or b"},     // form before count
        // A quoted field stays printable and short.
        {"4k3/8/8/8/8/8/8/4K3 w \x01\xff -",
         "castling field '?\?' is not - or letters of KQkq or rook files"},
        {"4k3/8/8/8/8/8/8/4K3 wwwwwwwwwwwwwwwwwwwwwwww",
         "side to move 'wwwwwwwwwwww...' is not w or b"},
        {"4k3/8/8/8/8/8/8/4K2\x7f w", "unknown letter '?' in the placement"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fen_refusal(c.fen), c.reason) << c.fen;
}

// Positions that are odd but safe to search, and the tolerances of the reader's input.
TEST_F(FenCheck, AcceptedTextsIncludeOddButSafePositions) {
    const char* const accepted[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",     // no counters
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",            // no castling or en passant
        "  4k3/8/8/8/8/8/8/4K3   b   -   -   7  99 anything after", // blanks, counters unread
        "4k3/8/8/8/8/8/8/4K3 w KQkq -", // rights without their rooks: the reader drops them
        "4k3/8/8/8/8/8/8/4K3 w KKq -",  // a right twice
        "4k3/8/8/8/8/8/8/4K3 b - e6",   // an en passant square no pawn can use
        "4k3/8/8/8/8/8/8/4K3 w - a3",   // one on the mover's own side
        "4k3/8/8/8/8/8/8/4K2r w - -",   // the side to move in check
        "r3k2r/8/8/8/8/8/8/R2QK2R b KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4",
        "QqQq1k2/qQqQ4/QqQqQ3/qQqQq3/8/8/8/4K3 w - - 0 1", // nine queens a side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
        "4k3/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", // sixteen men, eight pawns
        "8/8/8/3k1K2/8/8/8/8 b - -",
        "4k3/8/8/8/8/44/8/4K3 w - -", // runs of empty squares written in two digits
    };
    for (const char* fen : accepted)
        EXPECT_EQ(fen_refusal(fen), "") << fen;
}

} // namespace
