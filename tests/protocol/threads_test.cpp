/*
 * Drives the engine as a child process with several search threads and checks that it still
 * answers, stops, changes its settings and exits. Commands go in as text lines, and replies are
 * read up to a marker under a time limit, so a stuck search fails an assertion. Moves are judged
 * by legality alone, never by a fixed expected move.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/control_support.h"
#include "protocol/legal_moves.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int PROMPT_MS     = 2000; // loose enough for the sanitizer build

// An engine with four workers, started on an infinite search from the start position.
void start_with_threads(EngineProcess& engine, const char* go) {
    engine.send("setoption name Threads value 4");
    engine.send("position startpos");
    engine.send(go);
    // Waiting for depth 4 proves the search is under way before the caller sends more. A fatal
    // assertion in a helper returns from the helper only, so the calling test goes on after a
    // failure here.
    ASSERT_FALSE(engine.read_until("info depth 4").empty()) << "the search never got going";
}

void expect_legal_best(const std::vector<std::string>& lines) {
    ASSERT_FALSE(lines.empty()) << "no bestmove in time";
    Bestmove b = parse_bestmove(lines.back());
    EXPECT_TRUE(legal_moves(START_FEN).count(b.best)) << lines.back();
}

TEST(Threads, InfiniteAndPonderSearchesEndOnStopAndPonderhitAnsweringIsready) {
    for (const char* go : {"go infinite", "go ponder wtime 3000 btime 3000"}) {
        EngineProcess engine;
        start_with_threads(engine, go);
        auto sent  = SteadyClock::now();
        auto ready = engine.sync(PROMPT_MS);
        ASSERT_TRUE(ready) << "isready unanswered during the search";
        EXPECT_FALSE(any_starts_with(*ready, "bestmove")) << go;
        EXPECT_LE(ms_since(sent), PROMPT_MS);
        // After ponderhit the 3000 ms clock ends the search, inside the 5000 ms wait below; go
        // infinite has no limit and needs the stop.
        engine.send(std::string(go).find("ponder") != std::string::npos ? "ponderhit" : "stop");
        std::vector<std::string> lines = engine.read_until("bestmove", 5000);
        expect_legal_best(lines);
    }
}

TEST(Threads, ManyShortSearchesWhileTheThreadCountChanges) {
    EngineProcess engine;
    const std::string moves = "e2e4 e7e5 g1f3 b8c6";
    const std::string fen   = START_FEN;
    for (int round = 0; round < 12; ++round) {
        const int threads = 1 + round % 5 * 2; // 1, 3, 5, 7, 9
        engine.send("setoption name Threads value " + std::to_string(threads));
        // Rounds 3, 7 and 11 resize the hash to 4, 8 and 12; round 11 also sends ucinewgame.
        if (round % 4 == 3) engine.send("setoption name Hash value " + std::to_string(1 + round));
        if (round % 3 == 2) engine.send("ucinewgame");
        engine.send("position startpos moves " + moves);
        engine.send(round % 2 ? "go nodes 20000" : "go movetime 30");
        std::vector<std::string> lines = engine.read_until("bestmove", 5000);
        ASSERT_FALSE(lines.empty()) << "round " << round;
        Bestmove b = parse_bestmove(lines.back());
        EXPECT_TRUE(legal_moves(fen, moves).count(b.best)) << lines.back();
    }
    EXPECT_TRUE(engine.sync());
}

TEST(Threads, QuitDuringASearchEndsTheProcessCleanly) {
    EngineProcess engine;
    start_with_threads(engine, "go infinite");
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(PROMPT_MS), 0);
    EXPECT_EQ(engine.take_stderr(), "");
}

} // namespace
