#include <gtest/gtest.h>

#include <string>

#include "protocol/control_support.h"
#include "protocol/legal_moves.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Bounds on how soon the engine must answer; loose enough for the sanitizer build, tight
// enough that an engine reading input only after its search could not meet them.
constexpr int PROMPT_MS = 2000;

// Starts an infinite search from the start position and waits until it is well under way.
void start_infinite(EngineProcess& engine) {
    engine.send("position startpos");
    engine.send("go infinite");
    ASSERT_FALSE(engine.read_until("info depth 4").empty()) << "the search never got going";
}

TEST(ControlStop, StopEndsAnInfiniteSearchPromptlyWithTheLastIterationsMove) {
    EngineProcess engine;
    start_infinite(engine);
    std::vector<std::string> before = lines_for(engine, 300);
    EXPECT_FALSE(any_starts_with(before, "bestmove")) << "an infinite search ended on its own";
    auto sent = SteadyClock::now();
    engine.send("stop");
    std::vector<std::string> lines = engine.read_until("bestmove", PROMPT_MS);
    ASSERT_FALSE(lines.empty()) << "no bestmove within " << PROMPT_MS << " ms of stop";
    EXPECT_LE(ms_since(sent), PROMPT_MS);
    lines.insert(lines.begin(), before.begin(), before.end());
    Bestmove b = parse_bestmove(lines.back());
    EXPECT_TRUE(legal_moves(START_FEN).count(b.best)) << lines.back();
    // The move of the last completed iteration: the head of its line.
    std::string report = last_starting(lines, "info depth ");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(b.best, pv_first_move(report));
    auto after = engine.sync();
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->empty()); // exactly one bestmove, nothing more
}

TEST(ControlStop, IsreadyIsAnsweredAtOnceAndTheSearchGoesOn) {
    EngineProcess engine;
    start_infinite(engine);
    engine.send("isready");
    std::vector<std::string> lines = engine.read_until("readyok", PROMPT_MS);
    ASSERT_FALSE(lines.empty()) << "isready not answered during the search";
    EXPECT_FALSE(any_starts_with(lines, "bestmove"));
    // Still searching: more reports, no bestmove, until the stop.
    std::vector<std::string> later = engine.read_until("info depth", 10000);
    EXPECT_FALSE(later.empty());
    EXPECT_FALSE(any_starts_with(later, "bestmove"));
    engine.send("stop");
    EXPECT_FALSE(engine.read_until("bestmove", PROMPT_MS).empty());
}

TEST(ControlStop, QuitDuringASearchExitsWithZeroAndPrintsNothingMore) {
    for (const char* go : {"go infinite", "go depth 40", "go ponder wtime 9000 btime 9000",
                           "go wtime 600000 btime 600000"}) {
        EngineProcess engine;
        engine.send("position startpos moves e2e4");
        engine.send(go);
        ASSERT_FALSE(engine.read_until("info depth 3").empty()) << go;
        engine.send("quit");
        EXPECT_EQ(engine.wait_exit(PROMPT_MS), 0) << go;
        std::vector<std::string> rest;
        while (auto line = engine.read_line(100))
            rest.push_back(*line);
        EXPECT_FALSE(any_starts_with(rest, "bestmove")) << go;
        EXPECT_EQ(engine.take_stderr(), "") << go; // no sanitizer report either
    }
}

TEST(ControlStop, OtherLinesAreHandledAfterTheSearchInOrder) {
    EngineProcess engine;
    start_infinite(engine);
    engine.remove_file("uci_next.epd");
    engine.send("position startpos moves e2e4");
    engine.send("uci");
    engine.send("isready");
    std::vector<std::string> lines = engine.read_until("readyok", PROMPT_MS);
    ASSERT_FALSE(lines.empty());
    EXPECT_FALSE(any_starts_with(lines, "id name")) << "uci answered during the search";
    EXPECT_EQ(engine.read_file("uci_next.epd"), std::nullopt) << "position ran during the search";
    engine.send("stop");
    lines = engine.read_until("uciok", PROMPT_MS);
    ASSERT_FALSE(lines.empty());
    // The search's bestmove first, for the position it searched; then the kept lines.
    size_t best = 0;
    while (best < lines.size() && !starts_with(lines[best], "bestmove"))
        ++best;
    ASSERT_LT(best, lines.size());
    EXPECT_TRUE(legal_moves(START_FEN).count(parse_bestmove(lines[best]).best)) << lines[best];
    EXPECT_EQ(lines[best + 1], "id name Tern v444 ZR (unknown)");
    ASSERT_TRUE(engine.sync());
    EXPECT_EQ(engine.read_file("uci_next.epd"),
              "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n");
    // Each kept line ran once: one identification block, and the game is after e2e4.
    engine.send("go depth 1");
    lines = engine.read_until("bestmove");
    ASSERT_FALSE(lines.empty());
    EXPECT_FALSE(any_starts_with(lines, "id name"));
    EXPECT_TRUE(legal_moves(START_FEN, "e2e4").count(parse_bestmove(lines.back()).best))
        << lines.back();
}

// A search that has nothing more to do still owes its bestmove only after stop (or, when
// pondering, after the ponderhit).
TEST(ControlStop, CompletedSearchWaitsForTheGuisEnd) {
    struct Case {
        const char* fen;
        const char* go;
        const char* end;
        const char* best; // null: any legal move
    };
    const Case cases[] = {
        {"k7/8/8/8/8/8/8/1R2K3 b - -", "go infinite", "stop", "a8a7"}, // one legal move
        {"7k/6Q1/6K1/8/8/8/8/8 b - -", "go infinite", "stop", "0000"}, // checkmated
        {START_FEN, "go infinite depth 2", "stop", nullptr},
        {"k7/8/8/8/8/8/8/1R2K3 b - -", "go ponder wtime 900 btime 900", "ponderhit", "a8a7"},
        {"k7/8/8/8/8/8/8/1R2K3 b - -", "go ponder wtime 900 btime 900", "stop", "a8a7"},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        engine.send(std::string("position fen ") + c.fen);
        engine.send(c.go);
        EXPECT_FALSE(any_starts_with(lines_for(engine, 400), "bestmove")) << c.go << " " << c.fen;
        // isready does not end the wait either.
        auto ready = engine.sync(PROMPT_MS);
        ASSERT_TRUE(ready) << c.go;
        EXPECT_FALSE(any_starts_with(*ready, "bestmove"));
        engine.send(c.end);
        std::vector<std::string> lines = engine.read_until("bestmove", PROMPT_MS);
        ASSERT_FALSE(lines.empty()) << c.go << " then " << c.end;
        std::string best = parse_bestmove(lines.back()).best;
        if (c.best)
            EXPECT_EQ(best, c.best) << c.go;
        else
            EXPECT_TRUE(legal_moves(c.fen).count(best)) << lines.back();
    }
}

} // namespace
