#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/control_support.h"
#include "protocol/legal_moves.h"

namespace {

// Each sloppy form of a command, sent as raw bytes, gets the answer of the clean form. The
// first answer line is compared; a position command is checked by its snapshot.
TEST(SloppyInput, EveryBlankFormOfACommandIsAnswered) {
    struct Case {
        const char* bytes;
        const char* answer; // first line printed, or the snapshot after a position
    };
    const Case cases[] = {
        {"uci\r\n", "id name Tern v444 ZR (unknown)"},
        {"  uci  \n", "id name Tern v444 ZR (unknown)"},
        {"isready\r\n", "readyok"},
        {"  isready \n", "readyok"},
        {"\tisready\t\r\n", "readyok"},
        {"\v\fisready\n", "readyok"},
        {"\xEF\xBB\xBFisready\n", "readyok"}, // a byte-order mark before the first line
        {"go\tdepth  1\r\n", "info currmove "},
        {"position  startpos \t moves \t e2e4 \r\n",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n"},
        {"position\tfen  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR \t w  KQkq\t-  0 1  moves  "
         "e2e4\r\n",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R\tw\tK\t-\tmoves\te1g1\r\n",
         "4k3/8/8/8/8/8/8/5RK1 b KQkq -\n"},
    };
    for (const Case& c : cases) {
        EngineProcess engine; // a fresh one: the mark only counts at the start of the input
        ASSERT_TRUE(engine.send_raw(c.bytes));
        std::string bytes = c.bytes;
        if (bytes.find("position") != std::string::npos) {
            ASSERT_TRUE(engine.sync()) << bytes;
            EXPECT_EQ(engine.read_file("uci_next.epd").value_or("(none)"), c.answer) << bytes;
        } else {
            std::string first = engine.read_line().value_or("(none)");
            EXPECT_TRUE(starts_with(first, c.answer)) << bytes << ": " << first;
        }
        EXPECT_EQ(engine.take_stderr(), "") << bytes;
    }
    // Options read the same: a blank-separated name and value.
    EngineProcess engine;
    engine.send("setoption  name\tMove   Overhead  value\t 5000\r");
    engine.send("position startpos");
    engine.send("go wtime 4000 btime 4000");
    std::vector<std::string> lines = engine.read_until("bestmove");
    ASSERT_FALSE(lines.empty());
    // A quarter of the clock is left to plan with: well under the 266 ms of overhead 0.
    EXPECT_LE(info_field(last_starting(lines, "info depth"), "time"), 100);
}

// The first token alone decides: a line that merely contains a command word is no command.
TEST(SloppyInput, LinesThatOnlyContainACommandWordAreIgnored) {
    const char* const lines[] = {
        "algorithm",
        "ergo",
        "goo depth 1",
        "setoption name X value go",
        "setoption name Hash value go infinite",
        "register later",
        "debug go",
        "info go depth 1",
        "xuci",
        "isreadyx",
        "readyok isready",
        "newposition startpos",
        "positions startpos",
        "\"position\" startpos",
        "ucinewgamex",
        "mygo ponder",
        "quitting",
        "UCI",
        "Go depth 1",
    };
    EngineProcess engine;
    for (const char* line : lines) {
        engine.send(line);
        auto out = engine.sync();
        ASSERT_TRUE(out) << line;
        EXPECT_TRUE(out->empty()) << line << ": " << (out->empty() ? "" : out->front());
    }
    EXPECT_EQ(engine.read_file("uci_next.epd"), std::nullopt);
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
}

// A generated move that leaves the mover's king attacked ends the list like an unmatched
// one: the moves before it stand, the rest is not played.
TEST(SloppyInput, IllegalMovesEndAMoveList) {
    struct Case {
        const char* position;
        const char* snapshot;
    };
    const Case cases[] = {
        // A pinned knight moved.
        {"position fen 4k3/4r3/8/8/8/8/4N3/4K3 w - - moves e2c3 e8d8",
         "4k3/4r3/8/8/8/8/4N3/4K3 w KQkq -\n"},
        // The king steps onto a rook's rank, after a legal first move; the moves after it
        // are not played either.
        {"position fen 4k3/8/8/8/8/8/3r4/4K3 b - - moves e8e7 e1e2 e7e6",
         "8/4k3/8/8/8/8/3r4/4K3 w KQkq -\n"},
        // An en-passant capture that uncovers the king on its rank.
        {"position fen 8/8/8/K2pP2r/8/8/8/7k w - d6 moves e5d6",
         "8/8/8/K2pP2r/8/8/8/7k w KQkq d6\n"},
        // Castling out of check.
        {"position fen 4k3/4r3/8/8/8/8/8/4K2R w K - moves e1g1",
         "4k3/4r3/8/8/8/8/8/4K2R w KQkq -\n"},
        // Castling through an attacked square.
        {"position fen 4k3/5r2/8/8/8/8/8/4K2R w K - moves e1g1",
         "4k3/5r2/8/8/8/8/8/4K2R w KQkq -\n"},
    };
    EngineProcess engine;
    for (const Case& c : cases) {
        engine.send(c.position);
        ASSERT_TRUE(engine.sync()) << c.position;
        EXPECT_EQ(engine.read_file("uci_next.epd").value_or("(none)"), c.snapshot) << c.position;
        EXPECT_NE(engine.take_stderr(), "") << c.position; // the generated moves are listed
    }
    // A search after it plays a legal move of that position, never a king capture.
    engine.send("position fen 4k3/4r3/8/8/8/8/4N3/4K3 w - - moves e2c3 e7e1");
    engine.send("go depth 3");
    std::vector<std::string> lines = engine.read_until("bestmove");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(
        legal_moves("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1").count(parse_bestmove(lines.back()).best))
        << lines.back();
}

} // namespace
