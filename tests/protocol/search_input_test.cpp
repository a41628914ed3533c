#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/control_support.h"
#include "protocol/legal_moves.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Generous bounds: seconds, so that only a search that ignores its input can miss them.
constexpr int PROMPT_MS = 3000;

// When the GUI closes the pipe, any search ends with its bestmove and the engine exits with
// status 0 at once; lines still queued are dropped.
TEST(SearchInput, EndOfInputEndsEveryKindOfSearch) {
    const char* const searches[] = {
        "go depth 60", "go movetime 600000", "go nodes 1000000000000",
        "go infinite", "go ponder",          "go wtime 600000 btime 600000 movestogo 1",
    };
    for (const char* go : searches) {
        EngineProcess engine;
        engine.send("position startpos moves e2e4");
        engine.send(go);
        ASSERT_FALSE(engine.read_until("info depth 3").empty()) << go;
        engine.send("position startpos");
        engine.send("go depth 1");
        engine.close_input();
        auto closed = SteadyClock::now();
        EXPECT_EQ(engine.wait_exit(PROMPT_MS), 0) << go;
        EXPECT_LE(ms_since(closed), PROMPT_MS) << go;
        std::vector<std::string> lines;
        while (auto line = engine.read_line(100))
            lines.push_back(*line);
        ASSERT_FALSE(lines.empty()) << go;
        // One bestmove, the running search's: the queued go was dropped.
        int bestmoves = 0;
        for (const std::string& line : lines)
            bestmoves += starts_with(line, "bestmove");
        EXPECT_EQ(bestmoves, 1) << go;
        EXPECT_TRUE(starts_with(lines.back(), "bestmove")) << go << ": " << lines.back();
    }
}

// Behind a queued go, isready is still answered at once, and a stop ends the running search
// and the queued ones, each with its own bestmove.
TEST(SearchInput, StopAndIsreadyAreAnsweredBehindQueuedGos) {
    EngineProcess engine;
    engine.send("position startpos");
    engine.send("go depth 60");
    ASSERT_FALSE(engine.read_until("info depth 3").empty());
    engine.send("position startpos");
    engine.send("go infinite");
    engine.send("position startpos moves e2e4");
    engine.send("go movetime 600000");
    engine.send("isready");
    EXPECT_FALSE(engine.read_until("readyok", PROMPT_MS).empty()) << "isready behind a go";
    engine.send("stop");
    std::vector<std::string> bestmoves;
    auto sent = SteadyClock::now();
    while (bestmoves.size() < 3) {
        std::vector<std::string> lines = engine.read_until("bestmove", PROMPT_MS);
        ASSERT_FALSE(lines.empty()) << "bestmove " << bestmoves.size() + 1 << " missing";
        bestmoves.push_back(lines.back());
    }
    EXPECT_LE(ms_since(sent), 3 * PROMPT_MS);
    EXPECT_TRUE(legal_moves(START_FEN).count(parse_bestmove(bestmoves[0]).best));
    EXPECT_TRUE(legal_moves(START_FEN).count(parse_bestmove(bestmoves[1]).best));
    EXPECT_TRUE(legal_moves(START_FEN, "e2e4").count(parse_bestmove(bestmoves[2]).best));
    auto after = engine.sync(PROMPT_MS);
    ASSERT_TRUE(after);
    EXPECT_FALSE(any_starts_with(*after, "bestmove"));
    // quit behind a queued go exits at once.
    engine.send("go depth 60");
    ASSERT_FALSE(engine.read_until("info depth 3").empty());
    engine.send("go depth 60");
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(PROMPT_MS), 0);
}

// A flood of lines while a search runs: past the bound they are dropped unseen (the go at
// its end neither ends the search nor runs later), the drop is said once, and isready and
// stop still work.
TEST(SearchInput, AFloodDuringASearchIsDroppedPastTheBound) {
    EngineProcess engine;
    engine.send("position startpos");
    engine.send("go infinite");
    ASSERT_FALSE(engine.read_until("info depth 3").empty());
    std::string megabyte;
    for (int i = 0; i < 16384; ++i)
        megabyte += "junk " + std::string(58, 'x') + "\n";
    for (int mb = 0; mb < 32; ++mb)
        ASSERT_TRUE(engine.send_raw(megabyte));
    engine.send("go depth 1");
    engine.send("isready");
    std::vector<std::string> lines = engine.read_until("readyok", PROMPT_MS);
    ASSERT_FALSE(lines.empty());
    EXPECT_FALSE(any_starts_with(lines, "bestmove"));
    int reports = 0;
    for (const std::string& line : lines)
        reports += starts_with(line, "info string input queue full");
    EXPECT_EQ(reports, 1);
    engine.send("stop");
    lines = engine.read_until("bestmove", PROMPT_MS);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(legal_moves(START_FEN).count(parse_bestmove(lines.back()).best));
    auto after = engine.sync();
    ASSERT_TRUE(after);
    EXPECT_FALSE(any_starts_with(*after, "bestmove"));
    EXPECT_FALSE(any_starts_with(*after, "info string"));
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
}

// A clock binds every go that carries it: depth and nodes only add limits, and a clock
// that this go does not give is not taken from an earlier one.
TEST(SearchInput, ClockBindsEveryGoThatCarriesIt) {
    EngineProcess engine;
    engine.send("position startpos moves e2e4 d7d6 d2d4 g8f6 b1c3");
    for (const char* go :
         {"go wtime 300 btime 300 depth 30", "go wtime 300 btime 300 nodes 900000000"}) {
        engine.send(go);
        std::vector<std::string> lines = engine.read_until("bestmove", PROMPT_MS);
        ASSERT_FALSE(lines.empty()) << go;
        EXPECT_LE(info_field(last_starting(lines, "info depth"), "time"), 300) << go;
        engine.send("position startpos moves e2e4 d7d6 d2d4 g8f6 b1c3");
    }
    // Black to move, with only White's clock given now: nothing of the earlier 200 s.
    engine.send("go wtime 100 btime 200000 depth 1");
    ASSERT_FALSE(engine.read_until("bestmove", PROMPT_MS).empty());
    engine.send("position startpos moves e2e4 d7d6 d2d4 g8f6 b1c3");
    engine.send("go wtime 300");
    std::vector<std::string> lines = engine.read_until("bestmove", PROMPT_MS);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(info_field(last_starting(lines, "info depth"), "time"), 300);
    EXPECT_TRUE(legal_moves(START_FEN, "e2e4 d7d6 d2d4 g8f6 b1c3")
                    .count(parse_bestmove(lines.back()).best));
}

// A bullet move is searched: with a short clock, a small increment and the default
// overhead, the move comes from a completed search.
TEST(SearchInput, ShortTimedSearchesStillSearch) {
    for (const char* go : {"go wtime 800 btime 800 winc 10 binc 10", "go movetime 40",
                           "go wtime 100 btime 100 winc 1000 binc 1000"}) {
        EngineProcess engine;
        engine.send("position startpos moves e2e4 d7d6 d2d4 g8f6 b1c3");
        engine.send(go);
        std::vector<std::string> lines = engine.read_until("bestmove", PROMPT_MS);
        ASSERT_FALSE(lines.empty()) << go;
        EXPECT_GE(info_field(last_starting(lines, "info depth"), "depth"), 2) << go;
        EXPECT_GT(info_field(last_starting(lines, "info depth"), "nodes"), 0) << go;
        EXPECT_NE(parse_bestmove(lines.back()).best, "f6e4") << go;
    }
}

} // namespace
