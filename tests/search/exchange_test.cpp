#include "search/exchange.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "ordering_fixture.h"

using ExchangeTest = GameFixture;

namespace {

// Every piece of either colour that attacks the square, found from each piece's own reach
// rather than looked up from the square as the exchange does it.
Bitboard square_attackers(const Board* board, int square) {
    const Bitboard occupied = board_occupied(board), target = 1ull << square;
    Bitboard found = 0;
    for (Bitboard set = occupied & ~target; set; set &= set - 1) {
        const int from  = __builtin_ctzll(set);
        const int piece = board_piece_at(board, from);
        Bitboard reach  = 0;
        switch (piece & 0x3F) {
        case PAWN:
            reach = pawn_attack_table[piece >> 7][from];
            break;
        case KNIGHT:
            reach = knight_attacks[from];
            break;
        case BISHOP:
            reach = bishop_attacks_from(from, occupied);
            break;
        case ROOK:
            reach = rook_attacks_from(from, occupied);
            break;
        case QUEEN:
            reach = queen_attacks_from(from, occupied);
            break;
        case KING:
            reach = king_attacks[from];
            break;
        }
        if (reach & target) found |= 1ull << from;
    }
    return found;
}

} // namespace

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
        // A case that names no move would test nothing: it is a fault of the table.
        if (move_is_null(m)) {
            ADD_FAILURE() << "no move " << c.from << c.to << " in " << c.fen;
            continue;
        }
        EXPECT_EQ(static_exchange(board, m), c.value) << c.fen;
    }
}

// The oracle's attacker sets on worked examples.
TEST_F(ExchangeTest, OracleAttackersOfBothColoursThroughEmptySquaresOnly) {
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

namespace {

// The exchange played out literally: a board copy, edited capture by capture, with the
// attacker set recounted in full after every capture by a piece that can hide a slider.
int board_copy_exchange(const Board* original, Move move) {
    constexpr int value[6] = {100, 325, 325, 550, 975, 0};
    Board copy             = *original;
    auto index_at          = [&](int square) {
        for (int i = 0; i < 6; ++i)
            if (copy.piece_bb[i] >> square & 1) return i;
        return -1;
    };
    auto lift = [&](int square) {
        int i = index_at(square);
        if (i < 0) return;
        copy.piece_bb[i] &= ~(1ull << square);
        copy.colour_bb[0] &= ~(1ull << square);
        copy.colour_bb[1] &= ~(1ull << square);
    };
    auto put = [&](int square, int index, int colour) {
        copy.piece_bb[index] |= 1ull << square;
        copy.colour_bb[colour] |= 1ull << square;
    };
    const int to = move_to(move), from = move_from(move);
    int gain[34];
    int victim = index_at(to);
    gain[0]    = victim < 0 ? 0 : value[victim];
    int piece = __builtin_ctz(move_piece(move)), side = move_colour(move);
    lift(to);
    lift(from);
    put(to, piece, side);
    side ^= 1;
    Bitboard attackers = square_attackers(&copy, to);
    int d              = 0;
    for (;;) {
        gain[d + 1]  = value[index_at(to)] - gain[d];
        Bitboard own = attackers & copy.colour_bb[side];
        if (!own) break;
        int chosen = 0;
        while (!(own & copy.piece_bb[chosen]))
            ++chosen;
        int source = 63 - __builtin_clzll(own & copy.piece_bb[chosen]);
        lift(to);
        lift(source);
        put(to, chosen, side);
        if (chosen == KNIGHT_INDEX || chosen == KING_INDEX)
            attackers &= ~(1ull << source);
        else
            attackers = square_attackers(&copy, to) & ~(1ull << to);
        if (chosen == KING_INDEX && attackers) break;
        ++d;
        side ^= 1;
    }
    for (int k = d; k >= 1; --k)
        gain[k - 1] = std::min(gain[k - 1], -gain[k]);
    return gain[0];
}

} // namespace

// The fast exchange keeps its attacker set up to date without recounting; every capture
// two plies deep below the standard test positions must still give the literal result.
TEST_F(ExchangeTest, MatchesTheExchangePlayedOnABoardCopy) {
    std::ifstream epd(std::string(TERN_DATA_DIR) + "/perft.epd");
    std::string line;
    int compared = 0;
    while (std::getline(epd, line)) {
        load(line.substr(0, line.find(';')).c_str());
        std::function<void(int)> walk = [&](int depth) {
            MoveList moves;
            generate_all(&moves, worker->game.current_board, worker->game.side_to_move);
            for (int i = 0; i < moves.count; ++i) {
                Move m = moves.moves[i];
                if (move_is_capture(m)) {
                    char text[8];
                    ASSERT_EQ(static_exchange(worker->game.current_board, m),
                              board_copy_exchange(worker->game.current_board, m))
                        << line << " then " << move_uci(m, text);
                    ++compared;
                }
                if (depth == 0) continue;
                make_move(&worker->game, m);
                if (!king_attacked(worker->game.current_board,
                                   colour_bit_other(worker->game.side_to_move)))
                    walk(depth - 1);
                take_back(&worker->game);
            }
        };
        walk(2);
    }
    EXPECT_GT(compared, 1000) << "perft.epd not found or without captures";
}
