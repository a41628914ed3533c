// What the reported lines promise a GUI: every answer comes from a searched iteration,
// bestmove and ponder are the head of the last best line, and a line runs on past the
// table cuts that ended it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "protocol/control_support.h"
#include "protocol/legal_moves.h"

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The root order is no search: in a mate in one its first move is a pawn move, which
// the order's key once reported at depth 1 and a go that ended early played. Whatever
// ends the search, the mate comes from a searched iteration and no line shows a key.
TEST(ReportedLines, EveryAnswerComesFromASearchedIteration) {
    const char* const mate_in_one = "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    const char* const gos[]       = {
              "go depth 1", "go nodes 1", "go movetime 1", "go infinite", "go wtime 60000 btime 60000",
              "go ponder",  "go",
    };
    EngineProcess engine;
    for (const char* go : gos) {
        engine.send(mate_in_one);
        engine.send(go);
        engine.send("stop"); // at once: the first iteration is completed all the same
        std::vector<std::string> lines = engine.read_until("bestmove", 20000);
        ASSERT_FALSE(lines.empty()) << go;
        EXPECT_EQ(parse_bestmove(lines.back()).best, "d1d8") << go;
        const std::string last = last_starting(lines, "info depth ");
        EXPECT_NE(last.find(" score mate 1 "), std::string::npos) << go << ": " << last;
        for (const std::string& line : lines) {
            if (!starts_with(line, "info depth ")) continue;
            EXPECT_GE(info_field(line, "depth"), 2) << go << ": " << line;
            EXPECT_GT(info_field(line, "nodes"), 0) << go << ": " << line;
        }
    }
}

// After every kind of cut, and with several lines, the move played and the move to ponder
// on are the first two of the last multipv 1 line before the bestmove (the unfinished
// iteration has a line of its own, which must not leak into the answer).
TEST(ReportedLines, BestmoveAndPonderAreTheHeadOfTheLastBestLine) {
    struct Go {
        const char* moves; // after startpos
        const char* go;
        int stop_after_ms; // 0: no stop
    };
    const Go gos[] = {
        {"", "go wtime 4000 btime 4000 winc 50 binc 50", 0},
        {"e2e4 e7e5", "go movetime 800", 0},
        {"e2e4 e7e5", "go movetime 330", 0},
        {"e2e4 e7e5 g1f3", "go movetime 550", 0},
        {"e2e4 c7c5", "go infinite", 450},
        {"e2e4 c7c5 g1f3", "go infinite", 620},
        {"d2d4 g8f6 c2c4", "go wtime 2000 btime 2000", 0},
        {"d2d4 g8f6 c2c4", "go infinite", 270},
    };
    for (int lines_wanted : {1, 3}) {
        EngineProcess engine;
        engine.send("setoption name MultiPV value " + std::to_string(lines_wanted));
        for (const Go& g : gos) {
            const std::string moves = g.moves;
            engine.send("position startpos" + (moves.empty() ? "" : " moves " + moves));
            engine.send(g.go);
            std::vector<std::string> lines;
            if (g.stop_after_ms) {
                lines = lines_for(engine, g.stop_after_ms);
                engine.send("stop");
            }
            std::vector<std::string> rest = engine.read_until("bestmove", 20000);
            ASSERT_FALSE(rest.empty()) << g.go;
            lines.insert(lines.end(), rest.begin(), rest.end());
            std::string best_line;
            for (const std::string& line : lines)
                if (starts_with(line, "info depth ") && info_field(line, "multipv") == 1)
                    best_line = line;
            const std::vector<std::string> pv = pv_of(best_line);
            ASSERT_FALSE(pv.empty()) << g.go;
            const Bestmove b = parse_bestmove(lines.back());
            EXPECT_EQ(b.best, pv[0]) << lines_wanted << " " << g.go << "\n" << best_line;
            EXPECT_EQ(b.ponder, pv.size() > 1 ? pv[1] : "") << lines_wanted << " " << g.go << "\n"
                                                            << best_line << "\n"
                                                            << lines.back();
            EXPECT_TRUE(line_is_legal(START_FEN, moves, pv)) << best_line;
        }
    }
}

// Once the table holds earlier work, a table cut near the head of a line would end it after
// one move; the lines run on from the table, legal to the end. None of these positions is
// near a mate or a draw, so none stops at one move.
TEST(ReportedLines, LinesRunOnFromTheTableAfterEarlierWork) {
    const std::string opening = "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6";
    struct Search {
        std::string moves;
        int depth;
        int lines; // MultiPV
    };
    const Search searches[] = {
        {opening, 11, 1},
        {opening + " b5a4 g8f6", 10, 1},
        {opening + " b5a4 g8f6 e1g1 f8e7 f1e1", 9, 3},
    };
    EngineProcess engine;
    for (const Search& s : searches) {
        engine.send("setoption name MultiPV value " + std::to_string(s.lines));
        engine.send("position startpos moves " + s.moves);
        engine.send("go depth " + std::to_string(s.depth));
        std::vector<std::string> lines = engine.read_until("bestmove", 60000);
        ASSERT_FALSE(lines.empty()) << s.moves;
        for (const std::string& line : lines) {
            if (!starts_with(line, "info depth ")) continue;
            const std::vector<std::string> pv = pv_of(line);
            EXPECT_GE(pv.size(), 2u) << s.moves << "\n" << line;
            EXPECT_TRUE(line_is_legal(START_FEN, s.moves, pv)) << s.moves << "\n" << line;
        }
    }
}

} // namespace
