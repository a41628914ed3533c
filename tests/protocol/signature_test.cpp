// The engine's signature: the bench node count and a table of fixed-depth searches. Any
// change of search or evaluation behaviour shows here; a change that is meant updates the
// figures (tools/signature_table.sh prints the rows for a binary) and says so.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "protocol/control_support.h"
#include "support/tool_run.h"

namespace {

constexpr long long BENCH_NODES = 6776737;

struct FixedDepth {
    const char* position; // the position command
    int depth;
    long long score; // centipawns at the final depth
    long long nodes; // at the final depth
    const char* bestmove;
};

const FixedDepth FIXED_DEPTH[] = {
    {"position startpos", 7, 30, 14910, "e2e4"},
    {"position startpos moves e2e4 d7d6 d2d4 g8f6 b1c3", 7, -60, 95930, "e7e5"},
    {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 39,
     44934, "e2a6"},
    {"position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7, 15, 18993, "b4c4"},
    {"position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8", 6, -363,
     54492, "a1c1"},
    {"position fen 4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19", 6, 40, 51772,
     "f5d3"},
};

// The value after key in a line of blank-separated fields ("score cp 30": key "score" gives
// the value after its unit); -1 when absent.
long long field_after(const std::string& line, const std::string& key, int skip = 0) {
    std::istringstream fields(line);
    for (std::string word; fields >> word;) {
        if (word != key) continue;
        for (int i = 0; i < skip; ++i)
            fields >> word;
        long long value;
        return fields >> value ? value : -1;
    }
    return -1;
}

TEST(Signature, BenchVisitsTheSignatureNodeCount) {
    ToolRun run = run_tool("bench", "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(field_after(run.output, "searched:"), BENCH_NODES) << run.output;
}

// One thread is the default; more threads give a speed figure, not the signature.
TEST(Signature, BenchTakesAThreadCount) {
    ToolRun one = run_tool("bench", "9 1");
    EXPECT_EQ(field_after(one.output, "searched:"), BENCH_NODES) << one.output;
    ToolRun four = run_tool("bench", "5 4");
    EXPECT_EQ(four.status, 0);
    EXPECT_GT(field_after(four.output, "searched:"), 0) << four.output;
    for (const char* wrong : {"5 0", "5 513", "5 x", "0", "5 2 9"})
        EXPECT_EQ(run_tool("bench", wrong).status, 2) << wrong;
}

// Compared field by field on the last report of the final depth, so that the layout of
// the info lines may change while the search may not.
TEST(Signature, FixedDepthSearchesKeepTheirNodesScoresAndMoves) {
    for (const FixedDepth& row : FIXED_DEPTH) {
        EngineProcess engine;
        engine.send(row.position);
        engine.send("go depth " + std::to_string(row.depth));
        std::vector<std::string> lines = engine.read_until("bestmove", 60000);
        ASSERT_FALSE(lines.empty()) << row.position;
        std::string last;
        for (const std::string& line : lines)
            if (field_after(line, "depth") == row.depth && field_after(line, "score", 1) != -1)
                last = line;
        EXPECT_EQ(field_after(last, "score", 1), row.score) << row.position << ": " << last;
        EXPECT_EQ(field_after(last, "nodes"), row.nodes) << row.position << ": " << last;
        EXPECT_EQ(parse_bestmove(lines.back()).best, row.bestmove) << row.position;
    }
}

} // namespace
