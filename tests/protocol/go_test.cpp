#include <gtest/gtest.h>

#include <string>

#include "protocol/engine_process.h"
#include "protocol/legal_moves.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The move of a "bestmove X [ponder Y]" line, or the whole line when it is something else.
std::string best_of(const std::string& line) {
    if (line.rfind("bestmove ", 0) != 0) return "not a bestmove line: " + line;
    std::string rest = line.substr(9);
    return rest.substr(0, rest.find(' '));
}

std::string search(EngineProcess& engine, const std::string& go) {
    engine.send(go);
    std::vector<std::string> lines = engine.read_until("bestmove");
    return lines.empty() ? "no bestmove" : lines.back();
}

TEST(GoCommand, BeforeAnyPositionSearchesTheInitialPosition) {
    EngineProcess engine;
    std::string best = best_of(search(engine, "go depth 1"));
    EXPECT_TRUE(legal_moves(START_FEN).count(best)) << best;
    // The engine's move does not stay on the game: the next go searches the same position.
    std::string again = best_of(search(engine, "go depth 1"));
    EXPECT_TRUE(legal_moves(START_FEN).count(again)) << again;
}

TEST(GoCommand, BestmoveIsLegalOrTheNullMove) {
    struct Case {
        const char* fen;
        const char* moves;
        const char* only; // the one acceptable answer, or null for any legal move
    };
    const Case cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - -", "", "0000"}, // checkmated
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", "", "0000"}, // stalemate
        {"k7/8/8/8/8/8/8/1R2K3 b - -", "", "a8a7"}, // one legal move
        {"4k3/8/8/8/8/8/6q1/7K w - -", "", "h1g2"}, // the only move captures
        {START_FEN, "e2e4 e7e5 g1f3", nullptr},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "", nullptr},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", "", nullptr},
    };
    EngineProcess engine;
    for (const Case& c : cases) {
        std::string position = std::string("position fen ") + c.fen;
        if (*c.moves) position += std::string(" moves ") + c.moves;
        engine.send(position);
        std::string line = search(engine, "go depth 3");
        std::string best = best_of(line);
        if (c.only)
            EXPECT_EQ(best, c.only) << c.fen;
        else
            EXPECT_TRUE(legal_moves(c.fen, c.moves).count(best)) << c.fen << ": " << line;
    }
}

// Positions no legal game reaches; the engine must answer and keep answering.
TEST(GoCommand, ImpossiblePositionsNeverCrash) {
    const char* const fens[] = {
        "4k3/4R3/8/8/8/8/8/4K3 w - -",   // the side not to move is in check
        "4k3/8/8/8/8/8/8/4K2K w - -",    // two white kings
        "4k3/8/8/8/8/8/8/8 b - -",       // black alone
        "8/8/8/8/8/8/8/4K3 b - -",       // black to move with nothing
        "P3k2P/8/8/8/8/8/8/p3K2p w - -", // pawns on the last ranks
        "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQkQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQK w",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6",
        "4k3/8/8/8/8/8/8/R3K2R b KQkq c3",
        "kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w KQkq -",
    };
    EngineProcess engine;
    for (const char* fen : fens) {
        engine.send(std::string("position fen ") + fen);
        std::string line = search(engine, "go depth 2");
        EXPECT_EQ(line.rfind("bestmove ", 0), 0u) << fen << ": " << line;
        ASSERT_TRUE(engine.sync()) << fen;
    }
}

TEST(GoCommand, ExtremeParametersStillAnswer) {
    EngineProcess engine;
    engine.send("position startpos moves e2e4");
    for (const char* go : {"go depth 1 wtime 99999999999999 btime -99999999999 winc 999999999999",
                           "go depth 1 movestogo -99999999999 btime 1 binc 0", "go depth -5",
                           "go depth 1 movetime", "go depth 1 wtime", "go mate 1 depth 3"}) {
        std::string best = best_of(search(engine, go));
        EXPECT_TRUE(legal_moves(START_FEN, "e2e4").count(best)) << go << ": " << best;
    }
}

} // namespace
