#include "search/exchange.h"

#include "ordering_fixture.h"

using ExchangeTest = GameFixture;

TEST_F(ExchangeTest, CaptureSequencesOnOneSquare) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int value;
    };
    const Case cases[] = {
        // Undefended piece: its full value.
        {"4k3/8/8/3n4/8/8/8/3RK3 w - -", "d1", "d5", 325},
        // Pawn takes a queen that a pawn defends; queen takes a pawn that a pawn defends.
        {"4k3/8/2p5/3q4/4P3/8/8/4K3 w - -", "e4", "d5", 875},
        {"4k3/8/2p5/3p4/8/8/3Q4/4K3 w - -", "d2", "d5", -875},
        // En passant: the captured pawn is not on the target square and is not counted.
        {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6", "e5", "d6", -100},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5", "d6", 0},
        // A king capturing a defended piece keeps the piece: the king is worth nothing.
        {"4k3/8/8/8/8/2b5/3n4/4K3 w - -", "e1", "d2", 325},
        // The king's recapture does not count while the rook still hits the square.
        {"4k3/3n4/8/1B6/8/8/8/3RK3 w - -", "b5", "d7", 325},
        // Rook behind rook: the second joins once the first has gone.
        {"3rk3/8/8/3n4/8/8/3R4/3RK3 w - -", "d2", "d5", 325},
        // A lone defender behind the capture makes a rook-for-knight trade.
        {"3rk3/8/8/3n4/8/8/8/3RK3 w - -", "d1", "d5", -225},
        // Pawn takes pawn, pawn retakes, the bishop behind the first pawn recaptures.
        {"4k3/8/2p5/3p4/4P3/5B2/8/4K3 w - -", "e4", "d5", 100},
    };
    for (const Case& c : cases) {
        const Board* board = load(c.fen);
        Move m             = move(c.from, c.to);
        if (move_is_null(m)) continue;
        EXPECT_EQ(static_exchange(board, m), c.value) << c.fen;
    }
}

TEST_F(ExchangeTest, AttackersOfBothColoursThroughEmptySquaresOnly) {
    // d4 is hit by the white pawn c3, knight f3, rook d1 (through d2 and d3), the black
    // pawn e5, bishop a7 (through b6, c5) and king; the rook on d8 is blocked by d6.
    const Board* board      = load("3r4/b7/3p4/4p3/3k4/2P2N2/8/3RK3 w - -");
    const Bitboard expected = (1ull << square_at("c3")) | (1ull << square_at("f3")) |
                              (1ull << square_at("d1")) | (1ull << square_at("e5")) |
                              (1ull << square_at("a7"));
    // The king stands on d4 itself, so it is not among the attackers of d4.
    EXPECT_EQ(square_attackers(board, square_at("d4")), expected);
    // Pawns on the edge files never wrap around to the other side.
    board = load("4k3/8/8/8/8/7P/P7/4K3 w - -");
    EXPECT_EQ(square_attackers(board, square_at("a4")), 0u);
    EXPECT_EQ(square_attackers(board, square_at("h1")), 0u);
    EXPECT_EQ(square_attackers(board, square_at("g4")), 1ull << square_at("h3"));
}
