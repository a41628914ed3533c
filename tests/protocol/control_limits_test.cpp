#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "protocol/control_support.h"
#include "protocol/legal_moves.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::vector<std::string> search(EngineProcess& engine, const std::string& go) {
    engine.send(go);
    return engine.read_until("bestmove", 60000);
}

std::vector<int> reported_depths(const std::vector<std::string>& lines) {
    std::vector<int> depths;
    for (const std::string& line : lines)
        if (starts_with(line, "info depth ")) depths.push_back(int(info_field(line, "depth")));
    return depths;
}

TEST(ControlLimits, GoDepthReportsEveryDepthUpToItsLimit) {
    EngineProcess engine;
    engine.send("position startpos");
    std::vector<std::string> lines = search(engine, "go depth 9");
    ASSERT_FALSE(lines.empty());
    // Depth 1 is the root order, no search: it is not reported.
    EXPECT_EQ(reported_depths(lines), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(legal_moves(START_FEN).count(parse_bestmove(lines.back()).best));
}

// What a node-limited search reports: its depths, scores, node counts and lines.
std::vector<std::string> node_search_reports(int64_t nodes, std::string* best) {
    EngineProcess engine;
    engine.send("position startpos moves d2d4 g8f6");
    std::vector<std::string> lines = search(engine, "go nodes " + std::to_string(nodes));
    std::vector<std::string> reports;
    // Without the timing fields, which differ from run to run.
    const std::regex timing(" nps \\d+ time \\d+");
    for (const std::string& line : lines)
        if (starts_with(line, "info depth "))
            reports.push_back(std::regex_replace(line, timing, ""));
    *best = lines.empty() ? "no bestmove" : lines.back();
    return reports;
}

TEST(ControlLimits, GoNodesStopsNearItsLimitTheSameWayEveryTime) {
    const int64_t limit = 150000;
    std::string best1, best2;
    std::vector<std::string> first = node_search_reports(limit, &best1);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(legal_moves(START_FEN, "d2d4 g8f6").count(parse_bestmove(best1).best)) << best1;
    // The limit is compared at every node: the final line reports the nodes spent.
    long long last_nodes = info_field(first.back(), "nodes");
    EXPECT_GE(last_nodes, limit);
    EXPECT_LE(last_nodes, limit + 500);
    // A reproducible game: the same limit gives the same search and move.
    EXPECT_EQ(node_search_reports(limit, &best2), first);
    EXPECT_EQ(best2, best1);
}

// Clocks in the forms GUIs send: fractions bind as clocks (the depth alone would take far
// longer than the wait), and the zero clocks of an untimed game leave the depth in charge.
TEST(ControlLimits, FractionalClocksBindAndZeroClocksDoNot) {
    EngineProcess engine;
    engine.send("position startpos");
    std::vector<std::string> timed = search(engine, "go depth 40 wtime 1000.5 btime 1000.9");
    ASSERT_FALSE(timed.empty());
    ASSERT_FALSE(reported_depths(timed).empty());
    EXPECT_LT(reported_depths(timed).back(), 40);
    EXPECT_TRUE(legal_moves(START_FEN).count(parse_bestmove(timed.back()).best));
    std::vector<std::string> untimed = search(engine, "go depth 8 wtime 0 btime 0 movestogo 40");
    ASSERT_FALSE(untimed.empty());
    ASSERT_FALSE(reported_depths(untimed).empty());
    EXPECT_EQ(reported_depths(untimed).back(), 8);
    EXPECT_TRUE(legal_moves(START_FEN).count(parse_bestmove(untimed.back()).best));
}

TEST(ControlLimits, MoveOverheadOptionIsTakenOffTheClock) {
    EngineProcess engine;
    for (const char* value : {"100", "abc", "-5", "99999", ""})
        engine.send(std::string("setoption name Move Overhead value ") + value);
    auto silent = engine.sync();
    ASSERT_TRUE(silent);
    EXPECT_TRUE(silent->empty());
    // An overhead beyond the clock leaves a quarter of the clock, still for a real search.
    engine.send("setoption name Move Overhead value 5000");
    engine.send("position startpos");
    std::vector<std::string> lines = search(engine, "go wtime 4000 btime 4000");
    ASSERT_FALSE(lines.empty());
    EXPECT_GE(reported_depths(lines).back(), 2);
    EXPECT_LE(info_field(last_starting(lines, "info depth"), "time"), 1000);
    EXPECT_TRUE(legal_moves(START_FEN).count(parse_bestmove(lines.back()).best));
    // With no overhead the same clock allows a longer search.
    engine.send("setoption name Move Overhead value 0");
    engine.send("position startpos");
    std::vector<std::string> longer = search(engine, "go wtime 4000 btime 4000");
    ASSERT_FALSE(longer.empty());
    EXPECT_GE(reported_depths(longer).back(), reported_depths(lines).back());
}

} // namespace
