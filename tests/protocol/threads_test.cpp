#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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

// The last reported line of a search, or an empty text.
std::string last_report(const std::vector<std::string>& lines) {
    return last_starting(lines, "info depth ");
}

// The engine's resident memory in kB, from /proc (0 where there is none).
long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Building helpers takes a while (their caches' first pages); the setoption line does it, so
// that readyok waits for it and the next go starts at once. Told by memory, not by time, so
// that a loaded machine cannot fail it: the helpers' caches are there at readyok, and the
// go adds little beside them.
TEST(Threads, HelpersAreBuiltBeforeReadyokNotInTheNextGo) {
    EngineProcess engine;
    engine.send("position startpos");
    ASSERT_TRUE(engine.sync(60000));
    const long before = resident_kb(engine.pid());
    if (before == 0) GTEST_SKIP() << "no /proc here";
    engine.send("setoption name Threads value 128");
    ASSERT_TRUE(engine.sync(120000)) << "no readyok after building the helpers";
    const long built = resident_kb(engine.pid()) - before;
    EXPECT_GT(built, 127 * 1024) << "less than 1 MB a helper at readyok";
    engine.send("go depth 3");
    ASSERT_FALSE(engine.read_until("bestmove", 60000).empty());
    const long searched = resident_kb(engine.pid()) - before - built;
    EXPECT_LT(searched, built / 4) << "the go built " << searched << " kB beside " << built;
}

// A go that waits behind other work: the GUI's clock has run since it sent the line, so
// its time, the reported time and the nps with it, counts from the reading of the line.
TEST(Threads, AGoWaitingBehindASearchCountsItsTimeFromItsLine) {
    EngineProcess engine;
    ASSERT_TRUE(engine.sync(60000));
    auto sent = SteadyClock::now();
    engine.send("position startpos\ngo movetime 1000\ngo movetime 200");
    ASSERT_FALSE(engine.read_until("bestmove", 30000).empty());
    const int waited               = ms_since(sent);
    std::vector<std::string> lines = engine.read_until("bestmove", 30000);
    ASSERT_FALSE(lines.empty());
    const std::string last = last_starting(lines, "info depth ");
    ASSERT_FALSE(last.empty());
    EXPECT_GE(info_field(last, "time"), waited - 100) << last;
    EXPECT_LE(info_field(last, "nps"),
              info_field(last, "nodes") * 1000 / std::max(1LL, info_field(last, "time")) + 1);
}

TEST(Threads, QuitWhileManyHelpersAreBuiltEndsTheProcessAtOnce) {
    EngineProcess engine;
    engine.send("setoption name Threads value 512");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto sent = SteadyClock::now();
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(20000), 0);
    EXPECT_LE(ms_since(sent), 2000) << "the whole pool was built first";
}

// Every worker counts towards go nodes: the total reported stays near the limit, over it
// only by what the main worker spends finishing a search of three plies or less (which it
// never cuts short) and the quiescence searches below each worker's last nodes.
TEST(Threads, GoNodesBindsEveryWorker) {
    for (int threads : {4, 8}) {
        for (int64_t limit : {10000, 100000}) {
            EngineProcess engine;
            engine.send("setoption name Threads value " + std::to_string(threads));
            engine.send("position startpos moves d2d4 g8f6");
            engine.send("go nodes " + std::to_string(limit));
            std::vector<std::string> lines = engine.read_until("bestmove", 30000);
            ASSERT_FALSE(lines.empty()) << threads;
            const long long nodes = info_field(last_report(lines), "nodes");
            EXPECT_LE(nodes, limit + 1500) << threads << " threads, limit " << limit;
            EXPECT_GE(nodes, limit / 2) << threads << " threads, limit " << limit;
        }
    }
}

// One thread stops at its own node limit also after a pool was made and freed: the pool's
// shared node budget is not left behind in the main worker (a budget left behind would end
// the search at the first batch it cannot claim). The tree itself is not compared: after a
// multi-threaded search the main thread's first search need not repeat a fresh process's
// tree node for node.
TEST(Threads, GoNodesOnOneThreadIsUntouchedByAnEarlierPool) {
    EngineProcess engine;
    engine.send("setoption name Threads value 4");
    engine.send("position startpos");
    engine.send("go nodes 5000");
    ASSERT_FALSE(engine.read_until("bestmove", 30000).empty());
    engine.send("setoption name Threads value 1");
    engine.send("ucinewgame");
    engine.send("position startpos moves e2e4");
    engine.send("go nodes 30000");
    std::vector<std::string> lines = engine.read_until("bestmove", 30000);
    ASSERT_FALSE(lines.empty());
    const long long nodes = info_field(last_report(lines), "nodes");
    EXPECT_GE(nodes, 30000);
    EXPECT_LE(nodes, 30000 + 1500);
}

TEST(Threads, QuitDuringASearchEndsTheProcessCleanly) {
    EngineProcess engine;
    start_with_threads(engine, "go infinite");
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(PROMPT_MS), 0);
    EXPECT_EQ(engine.take_stderr(), "");
}

} // namespace
