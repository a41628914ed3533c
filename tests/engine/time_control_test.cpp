#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/time_control.h"
#include "search/search.h"
#include "search/worker.h"

namespace {

struct Clock {
    int32_t time, increment, moves_to_go, root_ply, extra;
};

// Clock mode for white with the given clock; nothing else of the game worker is needed. The
// Move Overhead is 0 unless a test sets it, so the budget rules show unaltered.
struct BudgetFixture : ::testing::Test {
    SearchWorker* worker = static_cast<SearchWorker*>(std::calloc(1, sizeof(SearchWorker)));
    MainRole role        = {};
    TimeControl time     = {};
    BudgetFixture() {
        worker->main = &role;
        time_control_attach(&time, worker);
    }
    ~BudgetFixture() override { std::free(worker); }
    int32_t budget(const Clock& c, Colour side = WHITE) {
        set_clock_mode(worker);
        worker->root_side                                                              = side;
        (side ? worker->main->go.time->black_time : worker->main->go.time->white_time) = c.time;
        (side ? worker->main->go.time->black_increment : worker->main->go.time->white_increment) =
            c.increment;
        worker->main->go.time->moves_to_go = c.moves_to_go;
        worker->root_ply_count             = c.root_ply;
        worker->main->go.extra_time        = c.extra;
        return time_budget_ms(worker);
    }
    // The budget and the hard limit of a clock at an overhead.
    struct LimitCase {
        Clock clock;
        int32_t overhead, budget, limit;
    };
    void expect_limits(const LimitCase& c) {
        worker->main->go.time->move_overhead_ms = c.overhead;
        EXPECT_EQ(budget(c.clock), c.budget)
            << c.clock.time << "+" << c.clock.increment << " overhead " << c.overhead;
        EXPECT_EQ(time_limit_ms(worker), c.limit)
            << c.clock.time << "+" << c.clock.increment << " overhead " << c.overhead;
    }
};

TEST_F(BudgetFixture, ClockModeExamples) {
    struct Case {
        Clock clock;
        int32_t expected;
    };
    const Case cases[] = {
        {{60000, 1000, 0, 30, 0}, 3500},    // 20 moves to go from ply 20 on, half the increment
        {{40000, 1000, 0, 10, 0}, 2100},    // mtg 25: 1600 + half the increment
        {{60000, 1000, 0, 0, 0}, 4500},     // mtg 15 at an empty history
        {{68000, 1000, 0, 19, 0}, 2500},    // mtg 34 at ply 19
        {{1000, 300, 0, 30, 0}, 225},       // under five increments: three quarters of one
        {{10000, 0, 1, 30, 0}, 5000},       // moves to go 1 becomes 2
        {{10000, 0, 5, 30, 0}, 2000},       // 5 stays 5
        {{10000, 0, -3, 30, 0}, 1000},      // negative becomes 10
        {{60000, 1000, 0, 30, 1000}, 4500}, // extra time after a failed-low first move
        {{3100, 10, 0, 30, 100000}, 160},   // extra time larger than the clock is not added
        {{-500, 0, 0, 30, 0}, 0},           // a clock past zero leaves nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(budget(c.clock), c.expected) << c.clock.time;
    // The side to move at the root picks its own clock.
    EXPECT_EQ(budget({60000, 1000, 0, 30, 0}, BLACK), 3500);
}

// Without increment and moves to go nothing comes back: a move plans on a fiftieth of the
// usable clock at most, fail lows included, and the first iteration runs to a tenth of it
// (a tiny clock gets a little more, to finish that iteration).
TEST_F(BudgetFixture, SuddenDeathPlansOnASmallShareOfTheClock) {
    const LimitCase cases[] = {
        {{60000, 0, 0, 30, 0}, 0, 1200, 6000},
        {{60000, 0, 0, 30, 0}, 50, 1199, 5995},
        {{60000, 0, 0, 5, 0}, 0, 1200, 6000},       // early plies too
        {{60000, 0, 0, 30, 100000}, 0, 1200, 6000}, // a fail low borrows nothing more
        {{2000, 0, 0, 30, 0}, 10, 39, 199},
        {{500, 0, 0, 30, 0}, 50, 9, 45},
        {{100, 0, 0, 30, 0}, 50, 1, 10},
        {{60, 0, 0, 30, 0}, 50, 0, 10}, // tiny: stop after the first iteration
        {{30, 0, 0, 30, 0}, 50, 0, 7},
        {{0, 0, 0, 30, 0}, 10, 0, 0},
    };
    for (const LimitCase& c : cases)
        expect_limits(c);
    // Only the side to move's own increment counts.
    worker->main->go.time->move_overhead_ms = 0;
    worker->main->go.time->black_increment  = 1000;
    EXPECT_EQ(budget({60000, 0, 0, 30, 0}, WHITE), 1200);
}

// The point of the share: a game of 60 moves, each spending its whole budget and the
// pipe's delay on top, still has a fifth of its clock left at the end.
TEST_F(BudgetFixture, SuddenDeathKeepsAFifthOfTheClockForSixtyMoves) {
    for (int32_t start : {500, 1000, 2000, 60000}) {
        for (int32_t overhead : {0, 10, 50}) {
            worker->main->go.time->move_overhead_ms = overhead;
            int32_t clock                           = start;
            for (int move = 0; move < 60; ++move)
                clock -= budget({clock, 0, 0, 2 * move, 0}) + 1;
            EXPECT_GE(clock, start / 5) << start << " overhead " << overhead;
        }
    }
}

// Budget and hard limit at low clocks and large increments: the overhead comes off the
// clock first, and neither ever exceeds what is left of it.
TEST_F(BudgetFixture, OverheadComesOffTheClockBeforeTheBudget) {
    const LimitCase cases[] = {
        {{60000, 100, 0, 30, 0}, 0, 3050, 60000},
        {{60000, 100, 0, 30, 0}, 50, 3047, 59950},
        // A bullet clock with a small increment: a real, if short, budget.
        {{800, 10, 0, 5, 0}, 50, 42, 750},
        {{800, 10, 0, 5, 0}, 0, 45, 800},
        // Three quarters of a large increment would be far more than the clock holds.
        {{100, 1000, 0, 30, 0}, 0, 100, 100},
        {{100, 1000, 0, 30, 0}, 10, 90, 90},
        {{100, 1000, 0, 30, 0}, 50, 50, 50},
        {{1000, 5000, 0, 30, 0}, 50, 950, 950},
        {{1000, 300, 0, 30, 0}, 50, 225, 950},
        // Moves to go 1 spends half of the usable clock, never all of the clock.
        {{10000, 0, 1, 30, 0}, 10, 4995, 9990},
        {{100, 150, 1, 30, 0}, 10, 90, 90},
        // A clock below the overhead: a quarter of it.
        {{30, 0, 1, 30, 0}, 50, 3, 7},
        {{40, 1000, 0, 30, 0}, 50, 10, 10},
        {{0, 0, 0, 30, 0}, 10, 0, 0},
        // Extreme protocol values do not overflow.
        {{INT32_MAX, INT32_MAX, 0, 30, 0}, 0, 1610612735, INT32_MAX},
        {{INT32_MIN, 0, 0, 30, 0}, 50, 0, 0},
    };
    for (const LimitCase& c : cases) {
        expect_limits(c);
        EXPECT_LE(time_limit_ms(worker), std::max(c.clock.time, 0));
        EXPECT_LE(time_budget_ms(worker), time_limit_ms(worker));
    }
}

TEST_F(BudgetFixture, MoveTimeAimsAtItsTimeLessTheOverheadButNotBelowHalf) {
    struct Case {
        int32_t move_time, overhead, aim;
    };
    const Case cases[] = {
        {1000, 0, 1000}, {1000, 10, 990}, {1000, 50, 950}, {100, 50, 50}, {40, 50, 20}, {1, 50, 0},
    };
    for (const Case& c : cases) {
        worker->main->go.time->move_overhead_ms = c.overhead;
        set_fixed_move_time(worker, c.move_time);
        EXPECT_EQ(time_budget_ms(worker), c.aim) << c.move_time;
        EXPECT_EQ(time_limit_ms(worker), c.aim) << c.move_time;
    }
    // A movetime with a clock caps the move; the clock still bounds it.
    worker->main->go.time->move_overhead_ms = 10;
    budget({60000, 0, 0, 30, 0});
    worker->main->go.time->fixed_move_time = 500;
    EXPECT_EQ(time_budget_ms(worker), 490);
    EXPECT_EQ(time_limit_ms(worker), 490);
    budget({300, 0, 0, 30, 0});
    worker->main->go.time->fixed_move_time = 5000;
    EXPECT_EQ(time_budget_ms(worker), 5);
    EXPECT_EQ(time_limit_ms(worker), 29);
}

TEST_F(BudgetFixture, NoTimeModeHasNoBudget) {
    set_clock_mode(worker);
    clear_stop_test(worker); // infinite, or depth, mate or nodes without a time
    EXPECT_EQ(time_budget_ms(worker), INT32_MAX);
    EXPECT_EQ(time_limit_ms(worker), INT32_MAX);
}

// The stop test with a fake clock: the search start moved back by the time that has passed.
TEST_F(BudgetFixture, StopTestHoldsTheFirstIterationOnlyToTheLimit) {
    worker->main->go.time->move_overhead_ms = 50;
    budget({1000, 300, 0, 30, 0}); // budget 225, limit 950
    clock_start(&worker->clock);
    worker->clock.start_us -= 300000;
    worker->iterations_completed = 0;
    EXPECT_EQ(time_expired(worker), 0);
    worker->iterations_completed = 1;
    EXPECT_EQ(time_expired(worker), 1);
    worker->iterations_completed = 0;
    worker->clock.start_us -= 650000; // 950 ms gone
    EXPECT_EQ(time_expired(worker), 1);
    // A movetime holds every iteration to its aim.
    set_fixed_move_time(worker, 100);
    clock_start(&worker->clock);
    worker->clock.start_us -= 40000;
    EXPECT_EQ(time_expired(worker), 0);
    worker->clock.start_us -= 10000;
    EXPECT_EQ(time_expired(worker), 1);
}

TEST(StopCheckCadence, NarrowsAsTheDeadlineNears) {
    struct Case {
        int64_t ms_left, interval;
    };
    const Case cases[] = {
        {100000, STOP_CHECK_INTERVAL},
        {256, STOP_CHECK_INTERVAL},
        {100, 12800},
        {10, 1280},
        {2, 256},
        {0, 256},
        {-5, 256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stop_check_interval(c.ms_left), c.interval) << c.ms_left;
}

TEST_F(BudgetFixture, StopTestSetsTheCadenceFromTheTimeLeft) {
    set_fixed_move_time(worker, 1000);
    clock_start(&worker->clock);
    EXPECT_EQ(time_expired(worker), 0);
    EXPECT_EQ(worker->stop_check_interval, STOP_CHECK_INTERVAL);
    worker->clock.start_us -= 990000; // 10 ms left
    EXPECT_EQ(time_expired(worker), 0);
    EXPECT_LE(worker->stop_check_interval, stop_check_interval(10));
    EXPECT_GE(worker->stop_check_interval, stop_check_interval(0));
}

} // namespace

// A failed-low first root move borrows the increment of the side to move below the root and
// half the time spent so far. The clock is set back 40 s, so no real time matters.
TEST_F(BudgetFixture, FailLowTimeIsTheIncrementAndHalfTheTimeSpent) {
    worker->main->go.time->white_increment = 100;
    worker->main->go.time->black_increment = 300;
    worker->clock.start_us                 = clock_us() - 40000000;
    worker->game.side_to_move              = BLACK_BIT;
    EXPECT_NEAR(worker->main->go.fail_low_time(worker), 300 + 20000, 1000);
    worker->game.side_to_move = WHITE_BIT;
    EXPECT_NEAR(worker->main->go.fail_low_time(worker), 100 + 20000, 1000);
}
