// What GUIs and analysis users read from a search: the info line, mate scores, the final
// line, repeated go, searchmoves, go mate, go nodes, MultiPV and the table options.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "protocol/control_support.h"
#include "protocol/legal_moves.h"

namespace {

// The same position as "position startpos", spelled out because legal_moves needs a FEN to replay
// moves from.
const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sets the position, starts the search and collects the output up to and including the bestmove
// line, which is why callers parse lines.back(). An empty result means no usable answer came, so
// callers assert on it before touching back().
std::vector<std::string> search(EngineProcess& engine, const std::string& position,
                                const std::string& go) {
    engine.send(position);
    engine.send(go);
    return engine.read_until("bestmove", 60000);
}

// Matches on the prefix alone, so "info currmove" lines drop out while the pv-less "info depth 0
// score ..." line of a finished game stays in. Output order is kept, which the tests rely on when
// they index by depth.
std::vector<std::string> reports(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (starts_with(line, "info depth ")) found.push_back(line);
    return found;
}

// "cp 25" or "mate -3": the score field of an info line.
std::string score_of(const std::string& line) {
    std::smatch m;
    // Group 1 is the outer pair of parentheses, so kind and number come back together, as "mate
    // -3". A line without a score gives an empty string, which equals no expected score.
    return std::regex_search(line, m, std::regex(" score ((cp|mate) -?\\d+)")) ? m[1].str() : "";
}

// Used with regex_match, which must cover the whole line: a missing, extra or reordered field
// fails, as does a pv without moves.
const std::regex
    INFO_LINE("info depth \\d+ seldepth \\d+ multipv \\d+ score (cp|mate) -?\\d+ "
              "nodes \\d+ nps \\d+ time \\d+ hashfull \\d+ pv( [a-h][1-8][a-h][1-8][nbrq]?)+");

TEST(Analysis, MateScoresInMovesAndTheRootWithoutMoves) {
    struct Case {
        const char* fen;
        const char* go;
        const char* score; // of the last info line
        const char* best;
    };
    // Mate scores count moves, not plies, from the side to move, and are negative when that side
    // is the one being mated. Mate in 3 takes 5 plies, so "go depth 6" reaches it; "mate -2" takes
    // 4.
    const Case cases[] = {
        {"1k6/ppp5/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 4", "mate 1", "d1d8"},
        {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", "go depth 5", "mate 2", "g2g1"},
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "go depth 6", "mate 3", "f6a6"},
        // One legal move, searched all the same: the GUI asked for a depth.
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", "go depth 4", "mate -1", "h8g8"},
        {"k7/8/2K5/8/8/8/8/7R b - - 0 1", "go depth 6", "mate -2", nullptr},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "mate 0", "0000"}, // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "cp 0", "0000"},   // stalemate
    };
    // One process serves all cases, so each search follows the earlier ones without a ucinewgame
    // between them.
    EngineProcess engine;
    for (const Case& c : cases) {
        std::vector<std::string> lines = search(engine, std::string("position fen ") + c.fen, c.go);
        ASSERT_FALSE(lines.empty()) << c.fen;
        std::vector<std::string> info = reports(lines);
        ASSERT_FALSE(info.empty()) << c.fen;
        EXPECT_EQ(score_of(info.back()), c.score) << c.fen << "\n" << info.back();
        Bestmove b = parse_bestmove(lines.back());
        // Null leaves the move open: in the "mate -2" case both a8a7 and a8b8 lose in two moves.
        if (c.best) {
            EXPECT_EQ(b.best, c.best) << c.fen;
        }
        if (b.best == "0000") {
            // Comparing the whole vector checks the text and also that this is the only report:
            // depth 0, a score and no pv, because there is no move to show.
            EXPECT_EQ(info, std::vector<std::string>{"info depth 0 score " + std::string(c.score)});
            EXPECT_EQ(b.ponder, "");
        }
    }
}

// Each iteration is one line in the usual field order with a legal pv headed by the move
// that is played; only UCI messages reach standard output.
TEST(Analysis, InfoLinesCarryTheWholeReport) {
    const char* const fen = "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16";
    EngineProcess engine;
    std::vector<std::string> lines =
        search(engine, std::string("position fen ") + fen, "go depth 8");
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> info = reports(lines);
    ASSERT_EQ(info.size(), 7u); // depth 1, the root order, is no search and is not reported
    for (size_t i = 0; i < info.size(); ++i) {
        EXPECT_TRUE(std::regex_match(info[i], INFO_LINE)) << info[i];
        EXPECT_EQ(info_field(info[i], "depth"), long(i + 2));
        EXPECT_GE(info_field(info[i], "seldepth"), info_field(info[i], "depth"));
        EXPECT_TRUE(line_is_legal(fen, pv_of(info[i]))) << info[i];
    }
    for (const std::string& line : lines)
        EXPECT_TRUE(starts_with(line, "info depth ") || starts_with(line, "info currmove ") ||
                    starts_with(line, "bestmove "))
            << line;
    EXPECT_TRUE(std::regex_search(lines[0], std::regex("^info currmove [a-h][1-8][a-h][1-8] "
                                                       "currmovenumber 1$")))
        << lines[0];
    Bestmove b = parse_bestmove(lines.back());
    EXPECT_EQ(b.best, pv_of(info.back())[0]);
    EXPECT_EQ(b.ponder, pv_of(info.back()).size() > 1 ? pv_of(info.back())[1] : "");
}

// A search cut short repeats its last completed iteration, with the effort spent.
TEST(Analysis, FinalLineAfterStopAndMovetime) {
    EngineProcess engine;
    for (const char* go : {"go infinite", "go movetime 400"}) {
        engine.send("position startpos moves e2e4 e7e5");
        engine.send(go);
        std::vector<std::string> lines;
        if (std::string(go) == "go infinite") {
            // Output read before the stop has to be kept: the completed iterations are in it,
            // while the final line comes only afterwards. The two parts are joined below so that
            // both can be compared.
            lines = lines_for(engine, 300);
            engine.send("stop");
        }
        std::vector<std::string> rest = engine.read_until("bestmove", 10000);
        ASSERT_FALSE(rest.empty()) << go;
        lines.insert(lines.end(), rest.begin(), rest.end());
        std::vector<std::string> info = reports(lines);
        // Two reports are the minimum: the last completed iteration and its repeat at the end.
        ASSERT_GE(info.size(), 2u) << go;
        const std::string& final = info.back();
        const std::string& last  = info[info.size() - 2];
        EXPECT_TRUE(std::regex_match(final, INFO_LINE)) << final;
        EXPECT_EQ(lines[lines.size() - 2], final)
            << go << ": the final line comes right before bestmove";
        EXPECT_EQ(parse_bestmove(lines.back()).best, pv_of(final)[0]) << go;
        // Nodes and time may have grown in the unfinished iteration, so they are only bounded from
        // below. Depth, score and pv must be identical, since nothing from the interrupted
        // iteration may leak into them.
        EXPECT_GE(info_field(final, "nodes"), info_field(last, "nodes")) << go;
        EXPECT_GE(info_field(final, "time"), info_field(last, "time")) << go;
        EXPECT_EQ(info_field(final, "depth"), info_field(last, "depth")) << go;
        EXPECT_EQ(score_of(final), score_of(last)) << go;
        EXPECT_EQ(pv_of(final), pv_of(last)) << go;
    }
}

TEST(Analysis, GoTwiceSearchesThePositionThatWasSet) {
    const char* const moves = "e2e4 e7e5 g1f3 b8c6 f1b5";
    EngineProcess engine;
    // Sent once, before the loop. Each go must start from this position again, so a search that
    // left its own moves on the board would show up as an illegal bestmove.
    engine.send(std::string("position startpos moves ") + moves);
    for (const char* go : {"go depth 6", "go depth 6", "go movetime 200"}) {
        engine.send(go);
        std::vector<std::string> lines = engine.read_until("bestmove", 20000);
        ASSERT_FALSE(lines.empty()) << go;
        Bestmove b = parse_bestmove(lines.back());
        EXPECT_TRUE(legal_moves(START_FEN, moves).count(b.best)) << go << ": " << lines.back();
        // A timed search on a slow (sanitized, loaded) machine may end with a one-move line.
        const bool timed = std::string(go).find("movetime") != std::string::npos;
        if (timed && b.ponder.empty()) continue;
        ASSERT_FALSE(b.ponder.empty()) << lines.back();
        // The ponder move is a reply, so its legality is tested one ply later, after the best move
        // has been played.
        EXPECT_TRUE(legal_moves(START_FEN, std::string(moves) + " " + b.best).count(b.ponder))
            << lines.back();
    }
}

TEST(Analysis, SearchmovesRestrictsTheRoot) {
    struct Case {
        const char* go;
        std::set<std::string> allowed; // empty: any legal move
    };
    const Case cases[] = {
        {"go depth 5 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}},
        {"go searchmoves b1a3 depth 4", {"b1a3"}}, // even one move is searched and reported
        {"go searchmoves e2e5 zz g1f3 e1e2 depth 4", {"g1f3"}}, // illegal and unknown ones go
        {"go searchmoves e2e5 depth 4", {}},                    // none left: all moves
        {"go nodes 20000 searchmoves d2d4", {"d2d4"}},
    };
    EngineProcess engine;
    for (const Case& c : cases) {
        std::vector<std::string> lines = search(engine, "position startpos", c.go);
        ASSERT_FALSE(lines.empty()) << c.go;
        std::vector<std::string> info = reports(lines);
        ASSERT_FALSE(info.empty()) << c.go;
        std::string best = parse_bestmove(lines.back()).best;
        EXPECT_TRUE(legal_moves(START_FEN).count(best)) << c.go;
        // An empty set means the whole list was rejected, so the legality check above is all that
        // applies.
        if (c.allowed.empty()) continue;
        EXPECT_TRUE(c.allowed.count(best)) << c.go << ": " << best;
        // Looks at all the output, not just the bestmove: an excluded move could be searched or
        // reported without being chosen.
        for (const std::string& line : lines) {
            if (starts_with(line, "info currmove ")) {
                // "info currmove " is 14 characters long, so this takes the two squares of the
                // move. No root move from the start position is a promotion, so four characters
                // are enough.
                EXPECT_TRUE(c.allowed.count(line.substr(14, 4))) << c.go << ": " << line;
            }
            if (starts_with(line, "info depth ")) {
                EXPECT_TRUE(c.allowed.count(pv_of(line)[0])) << c.go << ": " << line;
            }
        }
    }
}

// Black mates in 3 with a quiet bishop move that a 3-ply search does not see.
TEST(Analysis, GoMateSearchesUntilTheMateIsFound) {
    const std::string position =
        "position fen r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1";
    EngineProcess engine;
    std::vector<std::string> shallow = search(engine, position, "go depth 3");
    ASSERT_FALSE(shallow.empty());
    // rfind with position 0 is a prefix test. A plain centipawn score here shows that depth 3
    // misses the mate, so the mate found below has to come from searching deeper.
    EXPECT_EQ(score_of(reports(shallow).back()).rfind("cp ", 0), 0u) << reports(shallow).back();
    engine.send("ucinewgame");
    std::vector<std::string> lines = search(engine, position, "go mate 3");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(score_of(reports(lines).back()), "mate 3") << reports(lines).back();
    EXPECT_EQ(parse_bestmove(lines.back()).best, "f8c5");
    // Without a mate to find, the other limits still end it.
    lines = search(engine, "position startpos", "go mate 2 depth 5");
    ASSERT_FALSE(lines.empty());
    // Reaching depth 5 exactly shows that the unfulfilled mate request neither ended the search
    // early nor carried it past the depth limit.
    EXPECT_EQ(info_field(reports(lines).back(), "depth"), 5);
}

// Analysis goes on past a proven mate, so that every line gets to its own mate; a search
// that answers at a depth or on the clock ends at the mate as before.
TEST(Analysis, AnalysisDeepensPastAMate) {
    const std::string position = "position fen 2k5/8/8/2K5/8/8/8/7R w - - 0 1";
    EngineProcess engine;
    for (int lines_wanted : {1, 3}) {
        engine.send("setoption name MultiPV value " + std::to_string(lines_wanted));
        engine.send(position);
        engine.send("go infinite");
        std::vector<std::string> lines = engine.read_until("info depth 20 ", 30000);
        ASSERT_FALSE(lines.empty()) << lines_wanted << ": stopped deepening after the mate";
        lines = engine.read_until("info depth 21 ", 30000);
        engine.send("stop");
        std::vector<std::string> rest = engine.read_until("bestmove", 10000);
        ASSERT_FALSE(rest.empty());
        lines.insert(lines.end(), rest.begin(), rest.end());
        std::vector<std::string> info = reports(lines);
        for (const std::string& line : info)
            if (info_field(line, "depth") == 20)
                EXPECT_EQ(score_of(line).rfind("mate ", 0), 0u) << line;
    }
    for (const char* go : {"go depth 30", "go wtime 60000 btime 60000"}) {
        std::vector<std::string> lines = search(engine, position, go);
        ASSERT_FALSE(lines.empty()) << go;
        const std::string last = reports(lines).back();
        EXPECT_LT(info_field(last, "depth"), 20) << go << ": " << last;
        EXPECT_EQ(score_of(last).rfind("mate ", 0), 0u) << go << ": " << last;
    }
}

TEST(Analysis, GoNodesStopsAtItsLimit) {
    EngineProcess engine;
    for (int64_t limit : {1, 3000, 50000, 400000}) {
        std::vector<std::string> lines = search(engine, "position startpos moves d2d4 d7d5 c2c4",
                                                "go nodes " + std::to_string(limit));
        ASSERT_FALSE(lines.empty()) << limit;
        const long long nodes = info_field(reports(lines).back(), "nodes");
        // Allows a small overshoot: a limit of 3000 may report 3000 to 3500 nodes. The limit of 1
        // is held only to the upper bound, yet must still produce a legal move.
        EXPECT_LE(nodes, limit + 500) << limit;
        if (limit > 1000) {
            EXPECT_GE(nodes, limit) << limit;
        }
        EXPECT_TRUE(
            legal_moves(START_FEN, "d2d4 d7d5 c2c4").count(parse_bestmove(lines.back()).best));
    }
}

TEST(Analysis, MultiPvReportsTheBestLinesEachDepth) {
    const char* const fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    EngineProcess engine;
    engine.send("setoption name MultiPV value 3");
    std::vector<std::string> lines =
        search(engine, std::string("position fen ") + fen, "go depth 6");
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> info = reports(lines);
    ASSERT_EQ(info.size(), 15u); // depths 2 to 6
    for (size_t depth = 2; depth <= 6; ++depth) {
        std::set<std::string> firsts;
        for (size_t k = 1; k <= 3; ++k) {
            const std::string& line = info[(depth - 2) * 3 + k - 1];
            EXPECT_TRUE(std::regex_match(line, INFO_LINE)) << line;
            EXPECT_EQ(info_field(line, "depth"), long(depth)) << line;
            EXPECT_EQ(info_field(line, "multipv"), long(k)) << line;
            EXPECT_TRUE(line_is_legal(fen, pv_of(line))) << line;
            firsts.insert(pv_of(line)[0]);
            if (k > 1) { // exact scores, best first
                EXPECT_LE(info_field(line, "cp"), info_field(info[(depth - 2) * 3 + k - 2], "cp"));
            }
        }
        EXPECT_EQ(firsts.size(), 3u) << depth;
    }
    EXPECT_EQ(parse_bestmove(lines.back()).best, pv_of(info[12])[0]);
    // More lines than moves: every move once. Back to one: one line per depth.
    engine.send("setoption name multipv value 300");
    info = reports(search(engine, "position fen k7/8/8/8/8/8/8/K7 w - - 0 1", "go depth 3"));
    ASSERT_EQ(info.size(), 6u);
    EXPECT_EQ(info_field(info[5], "multipv"), 3);
    engine.send("setoption name MultiPV value 1");
    info = reports(search(engine, "position startpos", "go depth 4"));
    EXPECT_EQ(info.size(), 3u);
}

// Virtual memory of the engine process in kB, from /proc.
long vm_size_kb(const EngineProcess& engine) {
    std::ifstream status("/proc/" + std::to_string(engine.pid()) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    // Reached when the status file cannot be opened or has no such line.
    return -1;
}

// Option names match in any case; Hash takes effect when it is set, the game staying.
TEST(Analysis, HashAppliedWhenSetInAnyCase) {
    EngineProcess engine;
    const std::string moves = "e2e4 c7c5 g1f3";
    engine.send("position startpos moves " + moves);
    // Each memory reading follows a sync, so that the engine has handled the preceding commands
    // before it is measured.
    ASSERT_TRUE(engine.sync());
    const long before = vm_size_kb(engine);
    engine.send("setoption name hash value 512");
    ASSERT_TRUE(engine.sync());
    const long after = vm_size_kb(engine);
    // Asks for 300 MB of growth rather than the full 512, because the table being replaced is
    // given back and counts against the difference.
    EXPECT_GT(after - before, 300 * 1024) << before << " -> " << after;
    engine.send("SETOPTION name HASH value 512"); // not a setoption line at all
    engine.send("setoption name HASH value 512"); // the same size: nothing to do
    ASSERT_TRUE(engine.sync());
    EXPECT_EQ(vm_size_kb(engine), after);
    engine.send("go depth 5");
    std::vector<std::string> lines = engine.read_until("bestmove", 20000);
    ASSERT_FALSE(lines.empty());
    // No position was sent after the option changes. It is Black's turn after these three moves,
    // so an engine that had fallen back to the start position would answer with a White move and
    // fail.
    EXPECT_TRUE(legal_moves(START_FEN, moves).count(parse_bestmove(lines.back()).best));
    engine.send("setoption name Hash value 1");
    ASSERT_TRUE(engine.sync());
    EXPECT_LT(vm_size_kb(engine), after - 300 * 1024);
}

// Clear Hash forgets what earlier searches stored: a repeated search costs again what a
// search on an empty table costs, not what a table hit costs.
TEST(Analysis, ClearHashEmptiesTheTable) {
    const std::string position = "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
    EngineProcess engine;
    // Each call repeats the same search on whatever the table holds at that moment, so the order
    // of the three calls below is the test itself: empty, filled, cleared.
    auto nodes = [&]() {
        std::vector<std::string> lines = search(engine, position, "go depth 10");
        return lines.empty() ? -1 : info_field(reports(lines).back(), "nodes");
    };
    const long long fresh = nodes();
    const long long again = nodes();
    engine.send("setoption name clear hash");
    const long long cleared = nodes();
    // Rules out the -1 of a search without output, which would make the ratios below meaningless.
    ASSERT_GT(fresh, 0);
    EXPECT_LT(again * 2, fresh) << "the table should make a repeated search cheap";
    // Half of the fresh count divides cheap from costly: with 100000 fresh nodes, the repeat must
    // stay below 50000 and the search after clearing must exceed it. Exact equality with the fresh
    // count is not required.
    EXPECT_GT(cleared * 2, fresh) << again << " " << cleared;
    auto silent = engine.sync();
    // Must hold before silent is dereferenced; the empty list then shows that nothing was printed
    // after the last bestmove.
    ASSERT_TRUE(silent);
    EXPECT_TRUE(silent->empty());
}

} // namespace
