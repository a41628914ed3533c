#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/test_game.h"

namespace {

bool has(const MoveList& list, const std::string& text) {
    for (int i = 0; i < list.count; ++i)
        if (short_text(list.moves[i]) == text) return true;
    return false;
}

std::map<std::string, int> tally(const MoveList& list) {
    std::map<std::string, int> count;
    for (int i = 0; i < list.count; ++i)
        ++count[short_text(list.moves[i])];
    return count;
}

MoveList tactical(TestGame& game) {
    MoveList list;
    generate_tactical(&list, game.board(), game.state->side_to_move);
    return list;
}

} // namespace

TEST(Generate, StartPositionOrder) {
    TestGame game;
    MoveList list = game.moves();
    EXPECT_EQ(list_text(list), "Ng1h3 Ng1f3 Nb1c3 Nb1a3 h2h3 g2g3 f2f3 e2e3 d2d3 c2c3 b2b3 a2a3 "
                               "h2h4 g2g4 f2f4 e2e4 d2d4 c2c4 b2b4 a2a4");
    for (int i = 0; i < list.count; ++i) {
        EXPECT_EQ(move_ep_after(list.moves[i]), 0);
        EXPECT_EQ(list.moves[i].word1, 0u); // no capture, promotion or castling bits
    }
}

TEST(Generate, DoubleStepsBesideEnemyPawnsCreateEpSquares) {
    TestGame game("4k3/8/8/8/1p1p1p2/8/P1P1P1P1/4K3 w - - 0 1");
    MoveList list = game.moves();
    for (const char* from : {"a2", "c2", "e2", "g2"}) {
        int to    = sq(from) + 16;
        int index = find_move(&list, sq(from), to);
        ASSERT_GE(index, 0) << from;
        EXPECT_EQ(move_ep_after(list.moves[index]), sq(from) + 8) << from;
    }
}

TEST(Generate, PromotionsOncePerPieceInQueenRookBishopKnightOrder) {
    TestGame game("1n1n3k/PPP5/8/8/8/8/8/4K3 w - - 0 1");
    MoveList list = game.moves();
    auto count    = tally(list);
    for (const char* move : {"a7a8", "c7c8", "a7b8", "c7b8", "c7d8"})
        for (const char* piece : {"Q", "R", "B", "N"})
            EXPECT_EQ(count[std::string(move) + piece], 1) << move << piece;
    EXPECT_EQ(count["b7b8Q"], 0); // blocked
    int first = find_move(&list, sq("a7"), sq("a8"));
    EXPECT_EQ(short_text(list.moves[first + 1]), "a7a8R");
    EXPECT_EQ(short_text(list.moves[first + 3]), "a7a8N");
    EXPECT_TRUE(move_is_capture(list.moves[find_move(&list, sq("c7"), sq("d8"))]));
}

TEST(Generate, BlackPromotionBytes) {
    TestGame game("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
    MoveList list = game.moves();
    int first     = find_move(&list, sq("a2"), sq("a1"));
    ASSERT_GE(first, 0);
    const uint32_t bytes[] = {0x90, 0x88, 0x84, 0x82};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(move_promotion(list.moves[first + i]), int(bytes[i]));
}

TEST(Generate, PawnCapturesDoNotWrapAcrossTheBoardEdge) {
    // h4 would reach a6 and a4 would reach h4 if the file edge were ignored.
    TestGame white("4k3/8/n7/8/P6P/8/8/4K3 w - - 0 1");
    EXPECT_EQ(white.moves().count, 5 + 2);
    TestGame black("4k3/8/8/p6p/8/7N/8/4K3 b - - 0 1");
    auto count = tally(black.moves());
    EXPECT_EQ(count["a5h3"] + count["h5a3"], 0);
    EXPECT_EQ(count["a5a4"] + count["h5h4"], 2);
}

TEST(Generate, CastlingConditions) {
    struct Case {
        const char* fen;
        bool king_side, queen_side;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1", true, true},   // attacked g1 is not tested
        {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", false, true},  // f1 attacked
        {"4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", true, true},   // attacked b1 is not tested
        {"4k3/8/8/8/8/8/3r4/R3K2R w KQ - 0 1", true, false},  // d1 attacked
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", false, false}, // in check
        {"4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", false, true},   // own bishop on the path
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", true, false},   // own knight on b1
        {"4k3/8/8/8/8/8/8/R3K1nR w KQ - 0 1", false, true},   // enemy knight on g1
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},    // no rights
    };
    for (const Case& c : cases) {
        TestGame game(c.fen);
        MoveList list = game.moves();
        EXPECT_EQ(has(list, "O-O"), c.king_side) << c.fen;
        EXPECT_EQ(has(list, "O-O-O"), c.queen_side) << c.fen;
    }
    TestGame black("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1");
    MoveList list = black.moves();
    int index     = find_move(&list, sq("e8"), sq("g8"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(list.moves[index].word1, 0xA000u);
    EXPECT_EQ(list.moves[find_move(&list, sq("e8"), sq("c8"))].word1, 0x0900u);
    EXPECT_LT(index, find_move(&list, sq("e8"), sq("c8"))); // king side first
}

TEST(Generate, CastlingNeedsKingAndRookOnTheirHomeSquares) {
    // Rights bits left in place while king or rook stand elsewhere (a lenient setup).
    struct Case {
        const char* fen;
        Bitboard unmoved;
    } cases[] = {
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", 0x91ull | 1ull << 12}, // king on e2
        {"4k3/8/8/7R/8/8/8/4K3 w - - 0 1", 0x91ull | 1ull << 39},  // rook on h5
        {"4k3/8/8/8/8/8/8/Q3K2B w - - 0 1", 0x91ull},              // no rooks at all
    };
    for (const Case& c : cases) {
        TestGame game(c.fen);
        game.board()->unmoved |= c.unmoved;
        MoveList list = game.moves();
        EXPECT_FALSE(has(list, "O-O")) << c.fen;
        EXPECT_FALSE(has(list, "O-O-O")) << c.fen;
        for (int i = 0; i < list.count; ++i)
            EXPECT_FALSE(move_is_castle(list.moves[i])) << c.fen;
    }
}

TEST(Generate, KingStepsAvoidPawnAttacksOnly) {
    TestGame pawn("4k3/8/8/8/8/4p3/8/4K3 w - - 0 1");
    MoveList list = pawn.moves();
    EXPECT_FALSE(has(list, "Ke1d2"));
    EXPECT_FALSE(has(list, "Ke1f2"));
    EXPECT_TRUE(has(list, "Ke1e2"));
    TestGame kings("8/8/8/8/8/8/4k3/4K3 w - - 0 1");
    list      = kings.moves();
    int index = find_move(&list, sq("e1"), sq("e2"));
    ASSERT_GE(index, 0);
    EXPECT_TRUE(move_is_capture(list.moves[index]));
}

TEST(Generate, EvasionOrderAndContents) {
    // Checking pawn just double-stepped: en passant first, then the capture, then king steps.
    TestGame game;
    game.set_fen_marking_check("8/8/8/3pP3/4K3/8/8/7k w - d6 0 1");
    MoveList list = game.moves();
    ASSERT_GE(list.count, 3);
    EXPECT_EQ(short_text(list.moves[0]), "e5d6ep");
    EXPECT_EQ(short_text(list.moves[1]), "Ke4d5");
    for (int i = 2; i < list.count; ++i)
        EXPECT_EQ(move_piece(list.moves[i]), KING);

    // A rook check from a1: the step along its line to f1 is produced (the caller rejects it),
    // and a block on the line appears after the king steps.
    game.set_fen_marking_check("4k3/8/8/7B/8/8/8/r3K3 w - - 0 1");
    list = game.moves();
    EXPECT_TRUE(has(list, "Ke1f1"));
    EXPECT_FALSE(has(list, "Ke1d1")); // d1 is attacked along the rank
    EXPECT_EQ(short_text(list.moves[list.count - 1]), "Bh5d1");
    EXPECT_FALSE(has(list, "Bh5g4")); // not an evasion
    // Double check: king moves only.
    game.set_fen_marking_check("4k3/8/8/8/8/5n2/8/r3K2R w K - 0 1");
    list = game.moves();
    for (int i = 0; i < list.count; ++i)
        EXPECT_EQ(move_piece(list.moves[i]), KING);
}

TEST(Generate, TacticalMovesAreCapturesAndQueenPromotions) {
    TestGame game("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
    MoveList list = tactical(game);
    EXPECT_EQ(list_text(list), "Rh1h8 Ra1a8 b7a8Q b7b8Q");
    game.set_fen_marking_check("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    list = tactical(game);
    EXPECT_TRUE(has(list, "Ke1e2"));
    EXPECT_TRUE(has(list, "Ke1d1")); // in check: all evasions
}

// The quiescence list is generated in one pass; it must equal the captures onto enemy
// pieces followed by the pushes onto an empty last rank, as two general passes give them.
TEST(Generate, TacticalListEqualsCapturesThenPushPromotions) {
    std::ifstream epd(TERN_DATA_DIR "/perft.epd");
    TestGame game;
    int compared = 0;
    for (std::string line; std::getline(epd, line);) {
        game.set_fen_marking_check(line.substr(0, line.find(';')).c_str());
        std::function<void(int)> walk = [&](int depth) {
            const Board* b   = game.board();
            ColourBit colour = game.state->side_to_move;
            if (!b->in_check) {
                MoveList expected{}, list{};
                Bitboard empty_ends = ~board_occupied(b) & (RANK_1 | RANK_8);
                generate_moves(&expected, b, ~0ull,
                               b->colour_bb[colour_other(colour_index(colour))], colour,
                               PROMOTE_QUEEN);
                generate_moves(&expected, b, board_pieces(b, colour_index(colour), PAWN_INDEX),
                               empty_ends, colour, PROMOTE_QUEEN);
                generate_tactical(&list, b, colour);
                auto words = [](const MoveList& l) {
                    std::vector<uint64_t> w;
                    for (int i = 0; i < l.count; ++i)
                        w.push_back(uint64_t(l.moves[i].word1) << 32 | l.moves[i].word0);
                    return w;
                };
                ASSERT_EQ(words(list), words(expected)) << line << ": " << list_text(list);
                ++compared;
            }
            if (depth == 0) return;
            MoveList moves = game.moves();
            for (int i = 0; i < moves.count; ++i) {
                make_move(game.state, moves.moves[i]);
                if (!king_attacked(game.board(), colour)) walk(depth - 1);
                take_back(game.state);
            }
        };
        walk(2);
    }
    EXPECT_GT(compared, 1000) << "perft.epd not found";
}

TEST(Generate, ListNeverOverflows) {
    // Eleven queens with 218 moves between them, and the king's steps on top.
    TestGame game("3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/3Q4/1Q4Q1/k3K3 w - - 0 1");
    struct Guarded {
        MoveList list;
        uint64_t guard;
    } guarded{};
    guarded.guard = 0x5A5A5A5A5A5A5A5Aull;
    generate_all(&guarded.list, game.board(), WHITE_BIT);
    EXPECT_EQ(guarded.list.count, MAX_MOVES);
    EXPECT_EQ(guarded.guard, 0x5A5A5A5A5A5A5A5Aull);
    // A list that holds five moves already keeps the first 213 of the queens' moves, from
    // h8 down and each queen's targets from h8 down: the last queen's fit only in part.
    std::vector<std::pair<int, int>> expected;
    const Board* board = game.board();
    for (int from = 63; from >= 0; --from) {
        if (!((board_pieces(board, WHITE, QUEEN_INDEX) >> from) & 1)) continue;
        Bitboard targets = queen_attacks_from(from, board_occupied(board)) & ~board->colour_bb[0];
        for (int to = 63; to >= 0; --to)
            if ((targets >> to) & 1) expected.emplace_back(from, to);
    }
    ASSERT_EQ(int(expected.size()), MAX_MOVES);
    expected.resize(MAX_MOVES - 5);
    guarded.list.count = 5;
    generate_moves(&guarded.list, board, ~0ull, ~0ull, WHITE_BIT, PROMOTE_ALL);
    ASSERT_EQ(guarded.list.count, MAX_MOVES);
    std::vector<std::pair<int, int>> kept;
    for (int i = 5; i < MAX_MOVES; ++i)
        kept.emplace_back(move_from(guarded.list.moves[i]), move_to(guarded.list.moves[i]));
    EXPECT_EQ(kept, expected);
    // Appending to a full list adds nothing.
    generate_moves(&guarded.list, game.board(), ~0ull, ~0ull, WHITE_BIT, PROMOTE_ALL);
    EXPECT_EQ(guarded.list.count, MAX_MOVES);
}

// The single-move test against the whole list, over the suites' positions and those one
// move on (en-passant squares, castles given up, Chess960 wings): every move of a position
// of the family, and each with one field altered, is accepted exactly where its list holds it.
TEST(Generate, MoveIsGeneratedAgreesWithTheList) {
    for (const char* suite : {"perft.epd", "perft960.epd"}) {
        std::ifstream file(std::string(TERN_DATA_DIR "/") + suite);
        int families = 0;
        for (std::string line; std::getline(file, line); ++families) {
            const std::string fen = line.substr(0, line.find(';'));
            // The root and its children, each a game of its own (a game is not copied).
            std::vector<std::unique_ptr<TestGame>> family;
            family.push_back(std::make_unique<TestGame>(fen.c_str()));
            const MoveList first = family[0]->moves();
            for (int i = 0; i < first.count; ++i) {
                auto child = std::make_unique<TestGame>(fen.c_str());
                make_move(child->state, first.moves[i]);
                if (!king_attacked(child->board(), colour_bit_other(child->state->side_to_move)))
                    family.push_back(std::move(child));
            }
            std::vector<Move> candidates;
            for (const auto& game : family) {
                const MoveList list = game->moves();
                for (int i = 0; i < list.count; ++i) {
                    const Move m = list.moves[i];
                    candidates.push_back(m);
                    candidates.push_back({m.word0, m.word1 ^ CAPTURE_FLAG});
                    candidates.push_back({m.word0, m.word1 ^ (20u << 24)}); // en-passant square
                    candidates.push_back({m.word0, m.word1 ^ 0x0200u});     // castle rook file
                    candidates.push_back({m.word0 ^ (1u << 24), m.word1});  // victim square
                }
            }
            for (const auto& game : family) {
                if (king_attacked(game->board(), game->state->side_to_move)) continue;
                const MoveList list = game->moves();
                for (Move m : candidates) {
                    bool listed = false;
                    for (int i = 0; i < list.count; ++i)
                        listed |= list.moves[i] == m;
                    ASSERT_EQ(move_is_generated(game->board(), game->state->side_to_move, m),
                              listed)
                        << fen << " " << move_text(m.word0, m.word1, nullptr);
                }
            }
        }
        EXPECT_GT(families, 10) << suite;
    }
}

TEST(Generate, MissingKingsDoNotCrash) {
    TestGame game("8/8/8/3q4/8/8/8/R7 w - - 0 1");
    game.board()->in_check = 1; // evasions with no king to save
    EXPECT_EQ(game.moves().count, 0);
    game.board()->in_check = 0;
    EXPECT_GT(game.moves().count, 0);
    EXPECT_EQ(king_attacked(game.board(), WHITE_BIT), 0);
    EXPECT_EQ(king_attacked(game.board(), BLACK_BIT), 0);
}

TEST(Attacks, SquareAttackedAndAttackMap) {
    TestGame game("4k3/8/8/3p4/8/8/1N6/R3K3 w - - 0 1");
    const Board* b = game.board();
    EXPECT_TRUE(square_attacked(b, sq("a8"), WHITE_BIT)); // rook along the file
    EXPECT_TRUE(square_attacked(b, sq("d3"), WHITE_BIT)); // knight
    EXPECT_TRUE(square_attacked(b, sq("e4"), BLACK_BIT)); // black pawn d5
    EXPECT_FALSE(square_attacked(b, sq("d4"), BLACK_BIT));
    EXPECT_TRUE(square_attacked(b, sq("d1"), WHITE_BIT)); // own occupied squares count as defended
    Bitboard map = attack_map(b, BLACK_BIT);
    EXPECT_EQ(map, king_attacks[sq("e8")] | (1ull << sq("c4")) | (1ull << sq("e4")));
}
