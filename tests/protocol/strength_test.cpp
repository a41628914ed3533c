#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "protocol/engine_process.h"
#include "protocol/legal_moves.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The positions of a short game, as the GUI's "position startpos moves ..." lines.
const char* const GAME_MOVES[] = {
    "",
    "e2e4 e7e5",
    "e2e4 e7e5 g1f3 b8c6",
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6",
    "d2d4 d7d5 c2c4 e7e6",
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7",
    "c2c4 e7e5 b1c3 g8f6 g2g3 d7d5",
};

// An engine started with TERN_SEED set to `seed`, playing at `elo`.
struct LimitedEngine {
    explicit LimitedEngine(const char* seed, int elo) : engine(with_seed(seed)) {
        engine.send("setoption name UCI_LimitStrength value true");
        engine.send("setoption name UCI_Elo value " + std::to_string(elo));
    }
    static std::string with_seed(const char* seed) {
        setenv("TERN_SEED", seed, 1);
        return TERN_BINARY;
    }
    ~LimitedEngine() { unsetenv("TERN_SEED"); }

    // The bestmove line of a go on the position, with the lines before it.
    std::vector<std::string> search(const std::string& moves, const std::string& go) {
        engine.send(moves.empty() ? "position startpos" : "position startpos moves " + moves);
        engine.send(go);
        return engine.read_until("bestmove");
    }
    std::string best(const std::string& moves, const std::string& go) {
        const std::vector<std::string> lines = search(moves, go);
        if (lines.empty()) return "no bestmove";
        std::string rest = lines.back().substr(9);
        return rest.substr(0, rest.find(' '));
    }
    EngineProcess engine;
};

// At one thread and a fixed node count the seed alone decides the picks: two processes with
// the same TERN_SEED play the same moves, another seed plays others somewhere.
TEST(LimitedStrength, SameSeedSameMoves) {
    std::vector<std::string> first, again, other;
    for (auto [seed, moves] :
         {std::pair{"11", &first}, std::pair{"11", &again}, std::pair{"12", &other}}) {
        LimitedEngine limited(seed, 1400);
        for (const char* position : GAME_MOVES)
            moves->push_back(limited.best(position, "go nodes 3000"));
    }
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(legal_moves(START_FEN, GAME_MOVES[i]).count(first[i])) << first[i];
}

// Every form of go answers a legal move at a limited level, with several threads and lines
// beside it; searchmoves keeps the choice among its moves.
TEST(LimitedStrength, EveryGoFormAnswersALegalMove) {
    const char* const moves           = "e2e4 e7e5 g1f3 b8c6";
    const std::set<std::string> legal = legal_moves(START_FEN, moves);
    LimitedEngine limited("3", 1500);
    limited.engine.send("setoption name Threads value 2");
    limited.engine.send("setoption name MultiPV value 2");
    for (const char* go :
         {"go depth 6", "go nodes 5000", "go movetime 200",
          "go wtime 3000 btime 3000 winc 30 binc 30", "go wtime 900 btime 900",
          "go wtime 5000 btime 5000 movestogo 3", "go mate 1 depth 5", "go nodes 300"}) {
        const std::string best = limited.best(moves, go);
        EXPECT_TRUE(legal.count(best)) << go << ": " << best;
    }
    EXPECT_TRUE((std::set<std::string>{"d2d3", "h2h3"}.count(
        limited.best(moves, "go depth 6 searchmoves d2d3 h2h3 a1a5"))));

    limited.engine.send("position startpos moves " + std::string(moves));
    for (const char* end : {"ponderhit", "stop"}) {
        limited.engine.send(std::string("go ") + (end == std::string("stop")
                                                      ? "infinite"
                                                      : "ponder wtime 2000 btime 2000"));
        ASSERT_TRUE(limited.engine.sync());
        limited.engine.send(end);
        const std::vector<std::string> lines = limited.engine.read_until("bestmove");
        ASSERT_FALSE(lines.empty()) << end;
        const std::string best = lines.back().substr(9, lines.back().find(' ', 9) - 9);
        EXPECT_TRUE(legal.count(best)) << end << ": " << lines.back();
    }
}

// A limited level searches several lines and caps its depth; analysis shows the real search:
// go infinite reports only the lines asked for, at any depth, and plays the head of its best.
TEST(LimitedStrength, AnalysisShowsTheRealSearch) {
    LimitedEngine limited("5", 1350);
    std::set<std::string> game_lines;
    for (const std::string& line : limited.search("e2e4 e7e5", "go depth 30"))
        if (line.rfind("info depth ", 0) == 0)
            game_lines.insert(line.substr(0, line.find(" seldepth")));
    EXPECT_TRUE(game_lines.count("info depth 2"));
    EXPECT_FALSE(game_lines.count("info depth 4"));

    limited.engine.send("position startpos moves e2e4 e7e5");
    limited.engine.send("go infinite");
    std::vector<std::string> lines;
    for (std::optional<std::string> line; (line = limited.engine.read_line());) {
        lines.push_back(*line);
        if (line->rfind("info depth 8 ", 0) == 0) break;
    }
    limited.engine.send("stop");
    for (const std::string& line : limited.engine.read_until("bestmove"))
        lines.push_back(line);
    std::string last_pv;
    for (const std::string& line : lines) {
        if (line.rfind("info depth ", 0) != 0) continue;
        EXPECT_NE(line.find(" multipv 1 "), std::string::npos) << line;
        last_pv = pv_of(line).empty() ? "" : pv_of(line)[0];
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 9 + last_pv.size()), "bestmove " + last_pv);
}

} // namespace
