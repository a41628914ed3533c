#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/epd.h"
#include "support/test_game.h"
#include "support/tool_run.h"

namespace {

std::string uci_list(const std::vector<Move>& moves) {
    std::string text;
    for (Move m : moves) {
        char uci[6];
        text += (text.empty() ? "" : " ") + std::string(move_uci(m, uci));
    }
    return text;
}

// What a line reads as: the FEN, id, bm, am and dm, or the error.
std::string read_line(const std::string& line) {
    TestGame game;
    EpdRecord record;
    const std::string error = epd_read(line, game.state, &record);
    if (!error.empty()) return "error: " + error;
    return record.fen + " | " + record.id + " | " + uci_list(record.best) + " | " +
           uci_list(record.avoid) + " | " + std::to_string(record.mate_moves);
}

TEST(EpdRead, PositionsOperationsAndErrors) {
    const std::string k = "4k3/8/8/8/8/8/8/4K2R w K -";
    struct Case {
        std::string line, read;
    } cases[] = {
        {k + " bm O-O; id \"castle\";", k + " 0 1 | castle | e1g1 |  | 0"},
        // The FEN's counters may stand before the operations, or come as hmvc and fmvn.
        {k + " 3 40 bm Rh8+; id \"x\";", k + " 3 40 | x | h1h8 |  | 0"},
        {k + " 7 bm Rh8+;", k + " 7 1 |  | h1h8 |  | 0"},
        {k + " hmvc 12; fmvn 30; am Kd2 Kf2;", k + " 12 30 |  |  | e1d2 e1f2 | 0"},
        // A quoted operand keeps its blanks and semicolons; unknown operations are skipped.
        {k + " c0 \"a; b\"; bm Rh8+; id \"WAC 1; x\"; acd 20;",
         k + " 0 1 | WAC 1; x | h1h8 |  | 0"},
        {k + " dm 1; bm Rh8+ Kf2", k + " 0 1 |  | h1h8 e1f2 |  | 1"},
        {k + "\tbm\tRh8+;\r", k + " 0 1 |  | h1h8 |  | 0"},
        {"4k3/8/8/8/8/8/8/4K2R w", "error: fewer than four position fields"},
        {k + " id \"nothing to find\";", "error: no bm, am or dm"},
        {k + " bm Rh9;", "error: bm Rh9: not a move in algebraic notation"},
        {k + " bm Ra1 Rh8;", "error: bm Ra1: no legal move matches"},
        {k + " am;", "error: am without a move"},
        {k + " dm x;", "error: dm needs a number of moves"},
        {k + " dm 0;", "error: dm needs a number of moves"},
        // Refused as a position command refuses it.
        {"4k2R/8/8/8/8/8/8/4K3 w - - bm Kd2;", "error: black is in check with white to move"},
        {"8/8/8/8/8/8/8/4K2R w - - bm Kd2;", "error: black has no king"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_line(c.line), c.read) << c.line;
}

TEST(EpdRead, SolvedByBestAvoidedAndMateMoves) {
    TestGame game;
    EpdRecord record;
    ASSERT_EQ(
        epd_read("4k3/8/8/8/8/8/8/R3K2R w KQ - bm Ra8+ Rh8+; am O-O; dm 1", game.state, &record),
        "");
    const Move ra8 = record.best[0], rh8 = record.best[1], castle = record.avoid[0];
    EXPECT_TRUE(epd_solved(record, ra8, 1));
    EXPECT_TRUE(epd_solved(record, rh8, 1));
    EXPECT_FALSE(epd_solved(record, ra8, 0)); // no mate found
    EXPECT_FALSE(epd_solved(record, ra8, 2)); // a slower mate
    record.mate_moves = 0;
    EXPECT_TRUE(epd_solved(record, rh8, 0));
    EXPECT_FALSE(epd_solved(record, castle, 0));
    record.best.clear();
    EXPECT_TRUE(epd_solved(record, rh8, 0)); // am alone: anything else solves it
    EXPECT_FALSE(epd_solved(record, castle, 0));
}

// A suite through the command: a line per position with its id or line number, the
// unreadable lines reported with their numbers, and the total.
TEST(EpdTool, RunsASuiteAndReportsEachLine) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tern-epd-" + std::to_string(getpid()) + ".epd"))
            .string();
    std::ofstream(path) << "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; dm 1; id \"back rank\";\n"
                           "\n"
                           "# a comment\n"
                           "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - am Rd8#;\n"
                           "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd9;\n"
                           "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd7;\n";
    const ToolRun run = run_tool("epd", path + " 200");
    std::filesystem::remove(path);
    EXPECT_EQ(run.status, 0);
    const std::string expected = "back rank: Rd8 solved (bm Rd8; dm 1, found mate 1)\n"
                                 "line 4: Rd8 not solved (am Rd8)\n"
                                 "line 5 skipped: bm Rd9: not a move in algebraic notation\n"
                                 "line 6: Rd8 not solved (bm Rd7)\n"
                                 "solved 1 of 3 in ";
    EXPECT_EQ(run.output.substr(0, expected.size()), expected);
    EXPECT_EQ(run_tool("epd", "/nonexistent.epd").status, 2);
    EXPECT_EQ(run_tool("epd", "").status, 2);
}

} // namespace
