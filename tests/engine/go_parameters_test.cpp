#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/go.h"
#include "engine/search_control.h"
#include "engine/time_control.h"
#include "search/worker.h"

namespace {

// A worker whose clock plans with limits of its own, as the session's main worker does.
struct ClockedWorker {
    TimeControl time    = {};
    MainRole role       = {};
    SearchWorker worker = {};
    ClockedWorker() {
        worker.main = &role;
        time_control_attach(&time, &worker);
    }
};

enum Mode { FIXED, CLOCK, NONE };

Mode mode_of(TimeMode mode) {
    return mode == TimeMode::MOVE_TIME ? FIXED : mode == TimeMode::CLOCK ? CLOCK : NONE;
}

struct GoCase {
    const char* line;
    Mode mode;
    int32_t fixed_move_time;
    int depth_limit;
    int64_t node_limit;
    bool until_stop;
    // go ponder: the mode that applies from the ponderhit on
    bool pondering;
    Mode hit_mode;
    int32_t hit_fixed_move_time;
};

constexpr int64_t NONE_SET = NO_NODE_LIMIT;

TEST(GoParameters, TimeModeAndLimits) {
    const GoCase cases[] = {
        {"go", FIXED, 5000, 60, NONE_SET, false, false, NONE, 0},
        {"go movetime 300", FIXED, 300, 60, NONE_SET, false, false, NONE, 0},
        {"go movetime", FIXED, 5000, 60, NONE_SET, false, false, NONE, 0},
        {"go movetime 0", FIXED, 1, 60, NONE_SET, false, false, NONE, 0},
        {"go wtime 1000 btime 2000", CLOCK, 0, 60, NONE_SET, false, false, NONE, 0},
        {"go btime 2000", CLOCK, 0, 60, NONE_SET, false, false, NONE, 0},
        // A movetime with a clock caps the move.
        {"go wtime 1000 btime 2000 movetime 300", CLOCK, 300, 60, NONE_SET, false, false, NONE, 0},
        {"go movetime 300 wtime 1000", CLOCK, 300, 60, NONE_SET, false, false, NONE, 0},
        // Limits of their own drop the default time, never a time the GUI gave.
        {"go depth 7", NONE, 0, 7, NONE_SET, false, false, NONE, 0},
        {"go mate 3", NONE, 0, 60, NONE_SET, false, false, NONE, 0},
        {"go mate 3 depth 5", NONE, 0, 5, NONE_SET, false, false, NONE, 0},
        {"go depth 7 movetime 1000", FIXED, 1000, 7, NONE_SET, false, false, NONE, 0},
        {"go wtime 1000 btime 1000 depth 7", CLOCK, 0, 7, NONE_SET, false, false, NONE, 0},
        {"go depth 7 wtime 1000 btime 1000 mate 2", CLOCK, 0, 7, NONE_SET, false, false, NONE, 0},
        {"go nodes 5000", NONE, 0, 60, 5000, false, false, NONE, 0},
        {"go nodes 5000 movetime 300", FIXED, 300, 60, 5000, false, false, NONE, 0},
        {"go wtime 9000 btime 9000 nodes 70", CLOCK, 0, 60, 70, false, false, NONE, 0},
        {"go nodes -3", NONE, 0, 60, 0, false, false, NONE, 0},
        // A keyword without its number sets no limit, so the default time stays; the token
        // that is not its number is read on its own.
        {"go depth", FIXED, 5000, 60, NONE_SET, false, false, NONE, 0},
        {"go nodes x", FIXED, 5000, 60, NONE_SET, false, false, NONE, 0},
        {"go depth x12", FIXED, 5000, 60, NONE_SET, false, false, NONE, 0},
        {"go depth -", FIXED, 5000, 60, NONE_SET, false, false, NONE, 0},
        {"go depth infinite", NONE, 0, 60, NONE_SET, true, false, NONE, 0},
        // Blanks of any kind separate tokens; a word that merely contains a keyword is none.
        {"go\tdepth   7\r", NONE, 0, 7, NONE_SET, false, false, NONE, 0},
        {"go depthx 7 xmovetime 30", FIXED, 5000, 60, NONE_SET, false, false, NONE, 0},
        // Infinite means until stop, whatever else the line says.
        {"go infinite", NONE, 0, 60, NONE_SET, true, false, NONE, 0},
        {"go infinite movetime 1000 wtime 5", NONE, 0, 60, NONE_SET, true, false, NONE, 0},
        {"go infinite depth 4", NONE, 0, 4, NONE_SET, true, false, NONE, 0},
        // Pondering: no limit until the ponderhit, then the line's own mode.
        {"go ponder wtime 1000 btime 2000", NONE, 0, 60, NONE_SET, true, true, CLOCK, 0},
        {"go ponder movetime 700", NONE, 0, 60, NONE_SET, true, true, FIXED, 700},
        {"go ponder", NONE, 0, 60, NONE_SET, true, true, FIXED, 5000},
        {"go ponder wtime 1000 movetime 50", NONE, 0, 60, NONE_SET, true, true, CLOCK, 50},
        {"go ponder infinite", NONE, 0, 60, NONE_SET, true, true, NONE, 0},
    };
    ClockedWorker clocked;
    SearchWorker& worker = clocked.worker;
    TimeControl& time    = clocked.time;
    for (const GoCase& c : cases) {
        SearchControl control = {};
        int depth_limit       = 0;
        std::string line      = c.line;
        go_parameters(&worker, go_limits(split_tokens(line)), &depth_limit, &control);
        EXPECT_EQ(mode_of(time.mode), c.mode) << c.line;
        EXPECT_EQ(time.fixed_move_time, c.fixed_move_time) << c.line;
        EXPECT_EQ(depth_limit, c.depth_limit) << c.line;
        EXPECT_EQ(control.node_limit, c.node_limit) << c.line;
        EXPECT_EQ(control.until_stop, c.until_stop) << c.line;
        EXPECT_EQ(control.pondering, c.pondering) << c.line;
        if (c.pondering) {
            EXPECT_EQ(mode_of(control.hit_mode), c.hit_mode) << c.line;
            EXPECT_EQ(control.hit_fixed_move_time, c.hit_fixed_move_time) << c.line;
        }
    }
}

// A number is the integer its token starts with; a clock on the line is never lost to the
// default time, and zero clocks alone (an untimed game) leave the other limits in charge.
TEST(GoParameters, ClockWords) {
    struct Case {
        const char* line;
        Mode mode;
        int32_t white_time, black_time, fixed_move_time;
        int depth_limit;
        int64_t node_limit;
    };
    const Case cases[] = {
        {"go wtime 805.5 btime 936.2", CLOCK, 805, 936, 0, 60, NONE_SET},
        {"go wtime 805. btime 936.999", CLOCK, 805, 936, 0, 60, NONE_SET},
        {"go wtime 1000ms btime +2000", CLOCK, 1000, 2000, 0, 60, NONE_SET},
        {"go wtime 3e4 btime 40000", CLOCK, 3, 40000, 0, 60, NONE_SET},
        {"go wtime 99999999999 btime 99999999999999999999999", CLOCK, INT32_MAX, INT32_MAX, 0, 60,
         NONE_SET},
        {"go wtime -99999999999 btime 500", CLOCK, INT32_MIN, 500, 0, 60, NONE_SET},
        {"go depth 7.9 nodes 5000.5 movetime 300.2", FIXED, 0, 0, 300, 7, 5000},
        // Under a millisecond is a clock running out, not an untimed game.
        {"go wtime 0.4 btime 0.9", CLOCK, 1, 1, 0, 60, NONE_SET},
        {"go wtime -0.3 btime 0", CLOCK, -1, 0, 0, 60, NONE_SET},
        // Zero clocks alone: the line's other limits decide, else a bare go's default time.
        {"go depth 8 wtime 0 btime 0 movestogo 40", NONE, 0, 0, 0, 8, NONE_SET},
        {"go wtime 0.0 btime 0 nodes 20000", NONE, 0, 0, 0, 60, 20000},
        {"go wtime 0 btime 0 movetime 700", FIXED, 0, 0, 700, 60, NONE_SET},
        {"go wtime 0 btime 0", FIXED, 0, 0, 5000, 60, NONE_SET},
        {"go btime 0", FIXED, 0, 0, 5000, 60, NONE_SET},
        // A 0 beside a running clock, or with an increment, has run out: it binds.
        {"go wtime 0 btime 60000", CLOCK, 0, 60000, 0, 60, NONE_SET},
        {"go wtime 60000 btime 0 depth 8", CLOCK, 60000, 0, 0, 8, NONE_SET},
        {"go wtime 0 btime 0 winc 1000 binc 1000", CLOCK, 0, 0, 0, 60, NONE_SET},
    };
    ClockedWorker clocked;
    SearchWorker& worker = clocked.worker;
    TimeControl& time    = clocked.time;
    for (const Case& c : cases) {
        SearchControl control = {};
        int depth_limit       = 0;
        std::string line      = c.line;
        go_parameters(&worker, go_limits(split_tokens(line)), &depth_limit, &control);
        EXPECT_EQ(mode_of(time.mode), c.mode) << c.line;
        EXPECT_EQ(time.white_time, c.white_time) << c.line;
        EXPECT_EQ(time.black_time, c.black_time) << c.line;
        EXPECT_EQ(time.fixed_move_time, c.fixed_move_time) << c.line;
        EXPECT_EQ(depth_limit, c.depth_limit) << c.line;
        EXPECT_EQ(control.node_limit, c.node_limit) << c.line;
    }
}

// With the supervisor standing in the stop test, the budget still follows the line's mode.
TEST(GoParameters, BudgetUnderSupervision) {
    struct Case {
        const char* line;
        int32_t budget;
    };
    const Case cases[] = {
        {"go depth 9", INT32_MAX},
        {"go infinite", INT32_MAX},
        {"go ponder wtime 60000 btime 60000", INT32_MAX},
        {"go movetime 1000", 950},
        {"go wtime 60000 btime 60000", 1199},
        {"go wtime 60000 btime 60000 movetime 500", 450},
    };
    ClockedWorker clocked;
    SearchWorker& worker  = clocked.worker;
    TimeControl& time     = clocked.time;
    worker.root_ply_count = 30;
    for (const Case& c : cases) {
        SearchControl control = {};
        int depth_limit       = 0;
        time.move_overhead_ms = 50;
        std::string line      = c.line;
        go_parameters(&worker, go_limits(split_tokens(line)), &depth_limit, &control);
        search_control_begin(&control, &worker);
        EXPECT_EQ(worker.clock.stop_test, search_control_stop_test) << c.line;
        EXPECT_EQ(time_budget_ms(&worker), c.budget) << c.line;
        search_control_end(&control, &worker);
        EXPECT_EQ(worker.main->go.supervisor, nullptr);
    }
}

// Each go starts from nothing: no field of an earlier go is left over.
TEST(GoParameters, EveryGoStartsFresh) {
    ClockedWorker clocked;
    SearchWorker& worker  = clocked.worker;
    TimeControl& time     = clocked.time;
    SearchControl control = {};
    int depth_limit       = 0;
    std::string first     = "go wtime 100 btime 200000 winc 5 binc 7 movestogo 3";
    go_parameters(&worker, go_limits(split_tokens(first)), &depth_limit, &control);
    EXPECT_EQ(time.black_time, 200000);
    std::string second = "go wtime 300";
    go_parameters(&worker, go_limits(split_tokens(second)), &depth_limit, &control);
    EXPECT_EQ(time.white_time, 300);
    EXPECT_EQ(time.black_time, 0);
    EXPECT_EQ(time.white_increment, 0);
    EXPECT_EQ(time.black_increment, 0);
    EXPECT_EQ(time.moves_to_go, 0);
    EXPECT_EQ(mode_of(time.mode), CLOCK);
    // Black to move has no clock of this go: nothing to plan with.
    worker.root_side = BLACK;
    EXPECT_EQ(time_budget_ms(&worker), 0);
    EXPECT_EQ(time_limit_ms(&worker), 0);
}

} // namespace
