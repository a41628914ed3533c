// The position command on texts no game can reach, and searches on legal but wild ones.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "protocol/control_support.h"
#include "protocol/legal_moves.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Nine queens a side, legal: its capture trees alone outlast any budget unless the
// quiescence search stops too.
const char* const NINE_QUEENS = "QqQq1k2/qQqQ4/QqQqQ3/qQqQq3/8/8/8/4K3 w - - 0 1";

// A refused line says why and changes nothing: the game with its moves, the snapshot.
TEST(PositionCommand, RefusedFenNamesTheReasonAndKeepsTheGame) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"position fen", "no piece placement"},
        {"position fen moves e2e4", "no piece placement"},
        {"position fen 4k3/8/8/8/8/8/8/4K3/8 w - - moves e1e2",
         "the placement has more than 8 ranks"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 x - -", "side to move 'x' is not w or b"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - h9 moves e1e2",
         "en passant field 'h9' is not - or a square on rank 3 or 6"},
        {"position fen 8/8/8/8/8/8/8/8 w - - moves e2e4", "white has no king"},
        {"position fen 4k3/8/8/8/8/8/8/4K2K w - -", "white has 2 kings"},
        {"position fen QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQkQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQK w",
         "white has 63 pieces"},
        {"position fen 4k3/pppppppp/p7/8/8/8/8/4K3 b - -", "black has 9 pawns"},
        {"position fen P3k3/8/8/8/8/8/8/4K3 w - -", "a pawn stands on a8"},
        {"position fen 7k/8/8/8/8/8/8/K6Q w - - 0 1", "black is in check with white to move"},
    };
    EngineProcess engine;
    engine.send("position startpos moves e2e4 e7e5 g1f3");
    auto out = engine.sync();
    ASSERT_TRUE(out);
    const std::string snapshot = engine.read_file("uci_next.epd").value_or("(none)");
    for (const Case& c : cases) {
        engine.send(c.line);
        out = engine.sync();
        ASSERT_TRUE(out) << c.line;
        ASSERT_EQ(out->size(), 1u) << c.line;
        EXPECT_EQ((*out)[0], std::string("info string position refused: ") + c.reason);
        EXPECT_EQ(engine.read_file("uci_next.epd").value_or("(none)"), snapshot) << c.line;
    }
    engine.send("go depth 2");
    std::vector<std::string> lines = engine.read_until("bestmove");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(legal_moves(START_FEN, "e2e4 e7e5 g1f3").count(parse_bestmove(lines.back()).best))
        << lines.back();
    EXPECT_EQ(engine.take_stderr(), "");
}

// Odd texts the reader has always taken stay accepted, quietly, and are searched.
TEST(PositionCommand, OddButSafeFensAreAccepted) {
    struct Case {
        const char* fen;
        const char* moves;
        const char* snapshot;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w", "", "4k3/8/8/8/8/8/8/4K3 w KQkq -\n"}, // no later fields
        // Rights without their rooks are dropped; a lone counter is not read.
        {"4k3/8/8/8/8/8/8/R3K3 w KQkq - 5", "", "4k3/8/8/8/8/8/8/R3K3 w KQkq -\n"},
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", "", "4k3/8/8/8/8/8/8/4K2r w KQkq -\n"}, // in check
        // An en passant square without the pawn that made it.
        {"4k3/8/8/4P3/8/8/8/4K3 w - e6", "", "4k3/8/8/4P3/8/8/8/4K3 w KQkq e6\n"},
    };
    EngineProcess engine;
    for (const Case& c : cases) {
        std::string line = std::string("position fen ") + c.fen;
        if (*c.moves) line += std::string(" moves ") + c.moves;
        engine.send(line);
        auto out = engine.sync();
        ASSERT_TRUE(out) << line;
        EXPECT_TRUE(out->empty()) << line << ": " << (out->empty() ? "" : out->front());
        EXPECT_EQ(engine.read_file("uci_next.epd").value_or("(none)"), c.snapshot) << line;
        engine.send("go depth 2");
        std::vector<std::string> lines = engine.read_until("bestmove");
        ASSERT_FALSE(lines.empty()) << line;
        EXPECT_TRUE(legal_moves(c.fen, c.moves).count(parse_bestmove(lines.back()).best))
            << line << ": " << lines.back();
    }
    EXPECT_EQ(engine.take_stderr(), "");
}

// A position whose capture trees explode still answers on its movetime, its node limit,
// stop and quit. The bounds are generous: without a stop in the quiescence search each of
// these takes over a minute.
TEST(PositionCommand, NineQueensASideObeyLimitsStopAndQuit) {
    constexpr int ANSWER_MS           = 30000;
    const std::set<std::string> legal = legal_moves(NINE_QUEENS);
    EngineProcess engine;
    engine.send(std::string("position fen ") + NINE_QUEENS);
    for (const char* go : {"go movetime 100", "go nodes 5000"}) {
        engine.send(go);
        std::vector<std::string> lines = engine.read_until("bestmove", ANSWER_MS);
        ASSERT_FALSE(lines.empty()) << go;
        EXPECT_TRUE(legal.count(parse_bestmove(lines.back()).best)) << go << ": " << lines.back();
    }
    engine.send("go infinite");
    lines_for(engine, 300);
    engine.send("stop");
    std::vector<std::string> lines = engine.read_until("bestmove", ANSWER_MS);
    ASSERT_FALSE(lines.empty()) << "stop";
    EXPECT_TRUE(legal.count(parse_bestmove(lines.back()).best)) << lines.back();
    engine.send("go infinite");
    lines_for(engine, 300);
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(ANSWER_MS), 0);
}

} // namespace
