// `tern perft "<FEN>" <depth>` from the outside: its output lines and its usage errors.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/tool_run.h"

namespace {

ToolRun run_perft(const std::string& arguments) { return run_tool("perft", arguments); }

} // namespace

TEST(PerftTool, OneLinePerRootMoveThenTotals) {
    ToolRun run =
        run_perft("'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1' 2");
    ASSERT_EQ(run.status, 0);
    std::regex move_line("[a-h][1-8][a-h][1-8][qrbn]?: [0-9]+");
    int moves    = 0;
    long sum     = 0;
    size_t start = 0;
    std::string line;
    for (size_t end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1) {
        line = run.output.substr(start, end - start);
        if (!std::regex_match(line, move_line)) break;
        ++moves;
        sum += std::stol(line.substr(line.find(' ') + 1));
    }
    EXPECT_EQ(moves, 48);
    EXPECT_EQ(sum, 2039);
    EXPECT_EQ(line, "Nodes searched: 2039");
    EXPECT_NE(run.output.find("e1g1: "), std::string::npos); // castling in coordinate form
    EXPECT_NE(run.output.find("\nNodes/second: "), std::string::npos);
}

// Making every leaf gives the same counts, line for line, as counting the last ply.
TEST(PerftTool, MakeModeGivesTheSameLines) {
    const std::string position =
        "'r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1' 3";
    ToolRun counted = run_perft(position);
    ToolRun made    = run_perft("--make " + position);
    ASSERT_EQ(counted.status, 0);
    ASSERT_EQ(made.status, 0);
    auto moves_and_total = [](const std::string& output) {
        return output.substr(0, output.find("\nTime: "));
    };
    EXPECT_EQ(moves_and_total(made.output), moves_and_total(counted.output));
    EXPECT_NE(made.output.find("\nNodes searched: 9467\n"), std::string::npos);
}

TEST(PerftTool, MalformedArgumentsGiveUsageAndFailure) {
    const char* const arguments[] = {
        "",
        "'8/8/8/8/8/8/8/8 w - - 0 1'",         // no depth
        "'4k3/8/8/8/8/8/8/4K3 w - - 0 1' 2 3", // too many
        "'4k3/8/8/8/8/8/8/4K3 w - - 0 1' -1",
        "'4k3/8/8/8/8/8/8/4K3 w - - 0 1' x",
        "'4k3/8/8/8/8/8/8/4K3 w - - 0 1' 3x",
        "'4k3/8/8/8/8/8/8/4K3 w - - 0 1' 99999999999999999999",
        "'garbage' 1",
        "'8/8/8/8/8/8/8/8 w - - 0 1' 1",       // no kings
        "'4k3/8/8/8/8/8/8/4K3/8 w - - 0 1' 1", // nine ranks
        "'4k3/8/8/8/8/8/8/4K2P w - - 0 1' 1",  // pawn on the first rank
        "'4k3/9/8/8/8/8/8/4K3 w - - 0 1' 1",
        "'4k3/8/8/8/8/8/8/4K3 x - - 0 1' 1",
        "'4k3/8/8/8/8/8/8/4R1K1 w - - 0 1' 1",       // side not to move in check
        "'4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1' 1", // nine pawns: the position command's rules
        "--make",
        "--make '4k3/8/8/8/8/8/8/4K3 w - - 0 1'",
    };
    for (const char* text : arguments) {
        ToolRun run = run_perft(text);
        EXPECT_EQ(run.status, 2) << text;
        EXPECT_EQ(run.output, "") << text;
    }
}
