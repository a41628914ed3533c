#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "protocol/engine_process.h"

namespace {

const std::string BOOK = std::string(TERN_DATA_DIR) + "/book/tern_games.bin";

// The lines up to the bestmove of one go.
std::vector<std::string> go(EngineProcess& engine, const std::string& line) {
    engine.send(line);
    return engine.read_until("bestmove");
}

bool has_line(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

struct BookEngine : ::testing::Test {
    EngineProcess engine;
    void SetUp() override {
        ASSERT_TRUE(engine.started());
        engine.send("setoption name BookFile value " + BOOK);
        const std::vector<std::string> lines = engine.read_until("info string book");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "info string book " + BOOK + ": 196 entries");
        engine.send("setoption name OwnBook value true");
    }
};

// Each go that plays a move takes the book's move at once; the best choice of the start
// position is the book's heaviest move, and its reply is the ponder move.
TEST_F(BookEngine, EveryGoThatPlaysAMoveAnswersFromTheBook) {
    engine.send("setoption name BookBestMove value true");
    engine.send("position startpos");
    for (const char* line : {"go", "go wtime 60000 btime 60000", "go movetime 60000", "go depth 30",
                             "go nodes 100000000", "go mate 20"}) {
        const std::vector<std::string> lines = go(engine, line);
        ASSERT_EQ(lines.size(), 2u) << line;
        EXPECT_EQ(lines[0], "info string book move e2e4") << line;
        EXPECT_EQ(lines[1], "bestmove e2e4 ponder c7c5") << line;
    }
}

// Analysis, pondering and searchmoves search; so does a position the book does not hold,
// and a go with OwnBook off.
TEST_F(BookEngine, SearchesWhereTheBookDoesNotAnswer) {
    engine.send("position startpos");
    engine.send("go infinite");
    EXPECT_TRUE(engine.read_until("info depth").size() > 0);
    engine.send("stop");
    EXPECT_FALSE(has_line(engine.read_until("bestmove"), "info string book"));
    engine.send("go ponder wtime 100 btime 100");
    EXPECT_TRUE(engine.read_until("info depth").size() > 0);
    engine.send("stop");
    EXPECT_FALSE(has_line(engine.read_until("bestmove"), "info string book"));
    EXPECT_FALSE(has_line(go(engine, "go depth 3 searchmoves e2e4"), "info string book"));
    engine.send("position startpos moves h2h4 a7a5");
    EXPECT_FALSE(has_line(go(engine, "go depth 3"), "info string book"));
    // Chess960 mode: the book's keys cannot tell its castling rights apart.
    engine.send("position startpos");
    engine.send("setoption name UCI_Chess960 value true");
    EXPECT_FALSE(has_line(go(engine, "go depth 3"), "info string book"));
    engine.send("setoption name UCI_Chess960 value false");
    engine.send("setoption name OwnBook value false");
    EXPECT_FALSE(has_line(go(engine, "go depth 3"), "info string book"));
}

// A fixed seed draws the same moves in every run; the weighted choice varies over the
// position's moves (e2e4 weighs 15, d2d4 and f2f4 2 each in this book).
TEST(BookChoice, AFixedSeedRepeatsTheDrawnMoves) {
    std::vector<std::string> runs[2];
    for (std::vector<std::string>& moves : runs) {
        setenv("TERN_SEED", "12345", 1);
        EngineProcess engine;
        unsetenv("TERN_SEED");
        engine.send("setoption name BookFile value " + BOOK);
        engine.send("setoption name OwnBook value true");
        engine.send("position startpos");
        for (int i = 0; i < 30; ++i) {
            const std::vector<std::string> lines = go(engine, "go movetime 1000");
            ASSERT_FALSE(lines.empty());
            moves.push_back(lines.back());
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    std::set<std::string> distinct(runs[0].begin(), runs[0].end());
    EXPECT_GT(distinct.size(), 1u);
}

// A book that cannot be used says so, and the engine goes on searching without it.
TEST(BookChoice, ABadBookIsReportedAndLeftUnused) {
    EngineProcess engine;
    engine.send("setoption name BookFile value /nonexistent/tern.bin");
    const std::vector<std::string> lines = engine.read_until("info string book");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "info string book /nonexistent/tern.bin not used: cannot be opened");
    engine.send("setoption name OwnBook value true");
    engine.send("position startpos");
    const std::vector<std::string> search = go(engine, "go depth 3");
    EXPECT_FALSE(has_line(search, "info string book"));
    EXPECT_TRUE(has_line(search, "bestmove"));
}

} // namespace
