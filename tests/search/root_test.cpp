#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <vector>

#include "engine/pool.h"
#include "node_fixture.h"
#include "search/output.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
constexpr const char* MIDDLEGAME = "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16";

// A game whose UCI lines are captured.
struct RootGame : SearchGame {
    explicit RootGame(const char* fen) : SearchGame(fen) {
        captured_text().clear();
        worker->main->reporter.uci = capture_uci;
    }
    std::string played() { return uci_text(worker->game.move_history[worker->game.ply_count - 1]); }
};

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::vector<std::string> lines_starting(const char* prefix) {
    std::vector<std::string> found;
    for (const std::string& line : captured_lines())
        if (starts_with(line, prefix)) found.push_back(line);
    return found;
}

// The first move of an info line's pv, or an empty text.
std::string first_pv_move(const std::string& line) {
    size_t pv = line.find(" pv ");
    if (pv == std::string::npos) return "";
    return line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4);
}

bool is_legal_here(SearchWorker* worker, Move m) {
    MoveList list;
    generate_all(&list, worker->game.current_board, worker->game.side_to_move);
    for (int i = 0; i < list.count; ++i) {
        if (list.moves[i] != m) continue;
        ColourBit mover = worker->game.side_to_move;
        make_move(&worker->game, m);
        int king =
            bit_high(board_pieces(worker->game.current_board, colour_index(mover), KING_INDEX));
        bool legal = !square_attacked(worker->game.current_board, king, colour_bit_other(mover));
        take_back(&worker->game);
        return legal;
    }
    return false;
}

// The root order is no search: a depth limit of 1 or less still gets one searched
// iteration, reported as depth 2, and nothing is reported before it.
TEST(Root, DepthLimitOfOneOrLessSearchesOneIteration) {
    for (int limit : {0, 1}) {
        RootGame game(KIWIPETE);
        ASSERT_EQ(search_root(game.worker, limit), 1);
        std::vector<std::string> reports = lines_starting("info depth ");
        ASSERT_EQ(reports.size(), 1u) << limit;
        EXPECT_TRUE(starts_with(reports[0], "info depth 2 ")) << reports[0];
        EXPECT_GT(std::stoll(reports[0].substr(reports[0].find(" nodes ") + 7)), 0);
        EXPECT_EQ(first_pv_move(reports[0]), game.played());
        EXPECT_EQ(game.worker->game.ply_count, 1);
        EXPECT_FALSE(move_is_null(game.worker->main->ponder_move));
    }
}

TEST(Root, SingleLegalMoveIsPlayedAtOnceWithoutOutput) {
    RootGame game("7k/8/8/8/8/8/r7/7K w - - 0 1"); // only Kg1
    ASSERT_EQ(search_root(game.worker, 20), 1);
    EXPECT_EQ(game.played(), "h1g1");
    EXPECT_TRUE(captured_lines().empty());
    EXPECT_TRUE(move_is_null(game.worker->main->ponder_move));
}

TEST(Root, DepthLimitAboveSixtyActsAsSixty) {
    // Bare kings: every reply is a draw by material, so sixty iterations are cheap.
    RootGame game("8/8/3k4/8/8/4K3/8/8 w - - 0 1");
    ASSERT_EQ(search_root(game.worker, 100), 1);
    std::vector<std::string> depths = lines_starting("info depth ");
    ASSERT_EQ(depths.size(), 59u); // depths 2 to 60
    EXPECT_TRUE(starts_with(depths.back(), "info depth 60 "));
}

TEST(Root, ProvenMateStopsTheIterations) {
    RootGame game("3k4/8/3K4/8/8/8/8/4R3 w - - 0 1"); // mate in 2
    ASSERT_EQ(search_root(game.worker, 30), 1);
    std::vector<std::string> depths = lines_starting("info depth ");
    ASSERT_GE(depths.size(), 3u);
    EXPECT_LE(depths.size(), 4u); // stops once the iteration depth covers the mate
    EXPECT_TRUE(starts_with(depths.back().substr(depths.back().find("score")), "score mate 2 "))
        << depths.back();
}

TEST(Root, DrawnRootWithLegalMovesStillPlays) {
    RootGame repeated(START);
    for (int i = 0; i < 3; ++i)
        for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"})
            ASSERT_TRUE(repeated.play(m));
    EXPECT_EQ(search_root(repeated.worker, 3), 1);
    EXPECT_EQ(repeated.worker->game.ply_count, 13);

    RootGame fifty(MIDDLEGAME);
    fifty.worker->game.halfmove_clock[0] = 100;
    EXPECT_EQ(search_root(fifty.worker, 3), 1);
    EXPECT_EQ(fifty.worker->game.ply_count, 1);
}

TEST(Root, NoLegalMovePlaysNothingAndSaysWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"4r1k1/8/8/8/8/8/6PP/4r2K w - - 0 1", "info depth 0 score mate 0"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"},
    };
    for (const auto& [fen, line] : cases) {
        RootGame game(fen);
        EXPECT_EQ(search_root(game.worker, 5), 0) << fen;
        EXPECT_EQ(game.worker->game.ply_count, 0) << fen;
        EXPECT_EQ(captured_lines(), std::vector<std::string>{line}) << fen;
    }
}

// The move played is the head of the last reported line, the next iteration starts with
// it, and the ponder move is a legal reply. The positions include a capture as best move,
// whose made form differs from the line's generated one.
TEST(Root, PlaysTheLineItReportsAndPondersALegalReply) {
    for (const char* fen : {START, KIWIPETE, MIDDLEGAME, "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1",
                            "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - - 0 1"}) {
        RootGame game(fen);
        ASSERT_EQ(search_root(game.worker, 6), 1);
        std::vector<std::string> lines = captured_lines();
        std::string last_pv;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!starts_with(lines[i], "info depth ")) continue;
            last_pv = first_pv_move(lines[i]);
            if (i + 1 < lines.size() && starts_with(lines[i + 1], "info currmove ")) {
                EXPECT_EQ(lines[i + 1].substr(14, 4), last_pv.substr(0, 4)) << fen;
            }
        }
        EXPECT_EQ(game.played(), last_pv) << fen;
        ASSERT_FALSE(move_is_null(game.worker->main->ponder_move)) << fen;
        EXPECT_TRUE(is_legal_here(game.worker, game.worker->main->ponder_move)) << fen;
    }
}

// After an abort the move of the last completed iteration is played: with no completed
// iteration, the first move of the initial order, which is the first one searched, and no
// line at all (the order's keys are no scores). A final line repeats the last completed
// iteration with the nodes actually spent. The root obeys any stop test at once: holding
// off a stop for the first iteration is the engine's supervision's choice.
TEST(Root, AbortedIterationPlaysThePreviousBest) {
    for (int64_t stop_after_nodes : {0, 20000}) {
        RootGame game(MIDDLEGAME);
        static int64_t limit;
        limit                        = stop_after_nodes;
        game.worker->clock.stop_test = [](SearchWorker* worker) {
            return int(worker->nodes_visited >= limit);
        };
        ASSERT_EQ(search_root(game.worker, 60), 1);
        std::vector<std::string> reports  = lines_starting("info depth ");
        std::vector<std::string> searched = lines_starting("info currmove ");
        ASSERT_FALSE(searched.empty());
        if (stop_after_nodes == 0) {
            EXPECT_EQ(game.played().substr(0, 4), searched.front().substr(14, 4));
            EXPECT_TRUE(reports.empty()) << reports.front();
            EXPECT_TRUE(move_is_null(game.worker->main->ponder_move));
            continue;
        }
        ASSERT_GE(reports.size(), 2u);
        const std::string& final = reports.back();
        const std::string& last  = reports[reports.size() - 2];
        EXPECT_EQ(first_pv_move(final), game.played());
        // The same depth, score and line; seldepth, nodes and time go on.
        const std::regex effort(" seldepth \\d+| nodes \\d+ nps \\d+ time \\d+ hashfull \\d+");
        EXPECT_EQ(std::regex_replace(final, effort, ""), std::regex_replace(last, effort, ""));
        EXPECT_GE(std::stoll(final.substr(final.find(" nodes ") + 7)),
                  std::stoll(last.substr(last.find(" nodes ") + 7)));
    }
}

// The stop test runs at the first node after the evaluated-position counter has moved on
// by a full interval since the last call, wherever in the tree it moved; a test that never
// fires leaves a fixed-depth search unchanged. The test sets a short interval itself, as the
// clock's test does near its deadline, so the cadence shows in a tree of any size.
TEST(Root, StopTestRunsOncePerIntervalOfEvaluatedPositions) {
    constexpr int64_t interval = 100;
    RootGame reference(KIWIPETE);
    search_root(reference.worker, 5);
    const int64_t reference_nodes = reference.worker->nodes_visited;

    RootGame game(KIWIPETE);
    static std::vector<int64_t> calls_at;
    calls_at.clear();
    game.worker->clock.stop_test = [](SearchWorker* worker) {
        calls_at.push_back(worker->positions_evaluated);
        worker->stop_check_interval = interval;
        return 0;
    };
    search_root(game.worker, 5);
    EXPECT_EQ(game.worker->nodes_visited, reference_nodes);
    ASSERT_GT(calls_at.size(), 20u);
    EXPECT_EQ(calls_at.front(), 0); // the first node already asks
    // Never before a full interval; past it only by what the quiescence below one node
    // evaluated, so most calls come well within two intervals.
    size_t prompt = 0;
    for (size_t i = 1; i < calls_at.size(); ++i) {
        ASSERT_GE(calls_at[i] - calls_at[i - 1], interval) << i;
        prompt += calls_at[i] - calls_at[i - 1] < 2 * interval;
    }
    EXPECT_GE(4 * prompt, 3 * (calls_at.size() - 1));
}

// A reported line runs on from the table up to the length wanted, while the table's moves
// are legal and each position is new on the game's path; the table is only read.
TEST(Root, ReportedLineRunsOnFromTheTable) {
    RootGame game(START);
    std::vector<uint64_t> keys;
    auto store = [&](Move m) {
        keys.push_back(game.key());
        tt_store(game.table, game.key(), 1, 0, BOUND_EXACT, m);
    };
    // A knight shuffle back to the start, and after e2e4 a move that is White's.
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
        store(game.find(m));
        ASSERT_TRUE(game.play(m));
    }
    for (int i = 0; i < 4; ++i)
        take_back(&game.worker->game);
    const Move white_move = game.find("d2d4");
    ASSERT_TRUE(game.play("e2e4"));
    store(white_move);
    take_back(&game.worker->game);
    const uint8_t stored = game.table->generation.load();
    tt_new_search(game.table); // every entry now stale, and the walk must leave them so

    struct Case {
        std::vector<std::string> line; // the first move as a root move, the rest as given
        int wanted;
        const char* reported;
    };
    const Case cases[] = {
        {{"g1f3"}, 10, "g1f3 g8f6 f3g1 f6g8"}, // the start position comes back
        {{"g1f3"}, 2, "g1f3 g8f6"},
        {{"g1f3", "g1f3"}, 10, "g1f3 g8f6 f3g1 f6g8"}, // an impossible move is cut first
        {{"e2e4"}, 10, "e2e4"},                        // the stored move is not Black's
        {{"b1c3"}, 10, "b1c3"},                        // nothing stored
    };
    for (const Case& c : cases) {
        ReportLine line{};
        for (const std::string& m : c.line)
            line.moves[line.length++] = game.find(m.c_str());
        output_complete_line(game.worker, &line, c.wanted);
        std::string text;
        for (int i = 0; i < line.length; ++i)
            text += (i ? " " : "") + uci_text(line.moves[i]);
        EXPECT_EQ(text, c.reported) << c.line[0] << " " << c.wanted;
        EXPECT_EQ(game.worker->game.ply_count, 0);
    }
    for (uint64_t key : keys) {
        TransEntry entry;
        ASSERT_TRUE(tt_peek(game.table, key, &entry));
        EXPECT_EQ(entry.generation, stored);
    }
}

// With a helper the main worker plays the helper's completed line, as the pool chooses it,
// when it is deeper and scores higher than its own, among the moves the go allows, and
// reports that line last.
TEST(Root, PlaysAHelpersDeeperHigherScoringLine) {
    struct Case {
        int helper_depth;
        int32_t helper_score;
        const char* searchmove; // the go's only move, or none
        bool adopted;
    };
    const Case cases[] = {
        {30, 900, nullptr, true}, {30, -900, nullptr, false}, // deeper but lower
        {3, 900, nullptr, false},                             // higher but not deeper
        {30, 900, "e2e4", false},                             // not among the moves searched
        {0, 900, nullptr, false},                             // nothing completed yet
    };
    for (const Case& c : cases) {
        RootGame game(START);
        std::atomic<bool> stop{true};
        SearchWorker* helper = worker_create_helper(game.table, &stop);
        ReportLine line;
        line.score    = c.helper_score;
        line.length   = 2;
        line.moves[0] = game.find("a2a3");
        ASSERT_TRUE(game.play("a2a3"));
        line.moves[1] = game.find("h7h6");
        take_back(&game.worker->game);
        completed_publish(&helper->completed, c.helper_depth, line);
        game.worker->main->helpers = {&helper, 1, pool_deeper_line};
        RootLimits limits;
        limits.depth                = 4;
        limits.instant_single_reply = false; // one searchmove still searches
        if (c.searchmove) {
            limits.searchmoves[0]   = game.find(c.searchmove);
            limits.searchmove_count = 1;
        }
        ASSERT_EQ(search_root(game.worker, limits), 1);
        game.worker->main->helpers = {};
        worker_destroy(helper);

        const std::vector<std::string> reports = lines_starting("info depth ");
        ASSERT_FALSE(reports.empty()) << captured_text();
        const std::string& last = reports.back();
        EXPECT_EQ(game.played() == "a2a3", c.adopted) << c.helper_depth << " " << c.helper_score;
        EXPECT_EQ(first_pv_move(last), game.played());
        if (!c.adopted) continue;
        EXPECT_TRUE(starts_with(last, "info depth 30 ")) << last;
        EXPECT_NE(last.find(" score cp 900 "), std::string::npos) << last;
        EXPECT_NE(last.find(" pv a2a3 h7h6"), std::string::npos) << last;
        EXPECT_EQ(uci_text(game.worker->main->ponder_move), "h7h6");
    }
}

} // namespace
