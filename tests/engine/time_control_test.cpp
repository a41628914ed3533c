#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "engine/game_state.h"
#include "engine/time_control.h"

namespace {

struct Clock {
    int32_t time, increment, moves_to_go, root_ply, extra;
};

// Clock mode for white with the given clock; nothing else of the game state is needed. The
// Move Overhead is 0 unless a test sets it, so the budget rules show unaltered.
struct BudgetFixture : ::testing::Test {
    GameState* state = static_cast<GameState*>(std::calloc(1, sizeof(GameState)));
    ~BudgetFixture() override { std::free(state); }
    int32_t budget(const Clock& c, int side = 0) {
        set_clock_mode(state);
        state->root_side                                         = side;
        (side ? state->black_time : state->white_time)           = c.time;
        (side ? state->black_increment : state->white_increment) = c.increment;
        state->moves_to_go                                       = c.moves_to_go;
        state->root_ply_count                                    = c.root_ply;
        state->extra_time                                        = c.extra;
        return time_budget_ms(state);
    }
};

TEST_F(BudgetFixture, ClockModeExamples) {
    struct Case {
        Clock clock;
        int32_t expected;
    };
    const Case cases[] = {
        {{60000, 0, 0, 30, 0}, 3000},    // 20 moves to go from ply 20 on
        {{40000, 1000, 0, 10, 0}, 2100}, // mtg 25: 1600 + half the increment
        {{60000, 0, 0, 0, 0}, 4000},     // mtg 15 at an empty history
        {{68000, 0, 0, 19, 0}, 2000},    // mtg 34 at ply 19
        {{1000, 300, 0, 30, 0}, 225},    // under five increments: three quarters of one
        {{10000, 0, 1, 30, 0}, 5000},    // moves to go 1 becomes 2
        {{10000, 0, 5, 30, 0}, 2000},    // 5 stays 5
        {{10000, 0, -3, 30, 0}, 1000},   // negative becomes 10
        {{60000, 0, 0, 30, 1000}, 4000}, // extra time after a failed-low first move
        {{3100, 0, 0, 30, 100000}, 155}, // extra time larger than the clock is not added
        {{-500, 0, 0, 30, 0}, -500},     // negative clocks stop at once
    };
    for (const Case& c : cases)
        EXPECT_EQ(budget(c.clock), c.expected) << c.clock.time;
    // The side to move at the root picks its own clock.
    EXPECT_EQ(budget({60000, 0, 0, 30, 0}, 1), 3000);
}

TEST_F(BudgetFixture, ClockBudgetNeverExceedsTheRemainingTime) {
    // Three quarters of a large increment, or half of it on a short clock, would exceed it.
    EXPECT_EQ(budget({1000, 5000, 0, 30, 0}), 1000);
    EXPECT_EQ(budget({200, 400, 0, 30, 0}), 200);
    EXPECT_EQ(budget({100, 150, 1, 30, 0}), 100);
    // Extreme protocol values do not overflow.
    EXPECT_EQ(budget({INT32_MAX, INT32_MAX, 0, 30, 0}), 1610612735); // (3 * inc) / 4
    EXPECT_EQ(budget({INT32_MIN, 0, 0, 30, 0}), INT32_MIN);
}

TEST_F(BudgetFixture, MoveOverheadComesOffEveryFixedAndClockBudget) {
    state->move_overhead_ms = 50;
    EXPECT_EQ(budget({60000, 0, 0, 30, 0}), 2950);
    EXPECT_EQ(budget({1000, 300, 0, 30, 0}), 175);
    EXPECT_EQ(budget({1000, 5000, 0, 30, 0}), 950); // capped at the clock first
    EXPECT_EQ(budget({30, 0, 1, 30, 0}), -35);      // less than the margin: stop at once
    EXPECT_EQ(budget({INT32_MIN, 0, 0, 30, 0}), INT32_MIN);
    set_fixed_move_time(state, 1000);
    EXPECT_EQ(time_budget_ms(state), 950);
    start_clock(state);
    state->search_start_us -= 960000; // 960 ms of a 1000 ms move time are gone
    EXPECT_EQ(fixed_time_expired(state), 1);
    clear_stop_test(state); // depth with movetime: the margin still applies between iterations
    EXPECT_EQ(time_budget_ms(state), 950);
    set_clock_mode(state);
    clear_stop_test(state);
    EXPECT_EQ(time_budget_ms(state), INT32_MAX);
    state->move_overhead_ms = 5000;
    EXPECT_EQ(budget({60000, 0, 0, 30, 0}), -2000);
}

TEST_F(BudgetFixture, OtherModes) {
    set_fixed_move_time(state, 1234);
    EXPECT_EQ(time_budget_ms(state), 1234);
    clear_stop_test(state); // infinite, depth or mate keep a nonzero fixed time
    EXPECT_EQ(time_budget_ms(state), 1234);
    set_clock_mode(state);
    clear_stop_test(state);
    EXPECT_EQ(time_budget_ms(state), INT32_MAX);
}

TEST_F(BudgetFixture, StopTestsCompareElapsedTime) {
    start_clock(state);
    set_fixed_move_time(state, 100000);
    EXPECT_EQ(state->stop_test(state), 0);
    set_fixed_move_time(state, 0); // elapsed 0 >= 0
    EXPECT_EQ(fixed_time_expired(state), 1);
    state->search_start_us -= 2000000;
    EXPECT_GE(elapsed_ms(state), 2000);
    EXPECT_EQ(budget({60000, 0, 0, 30, 0}), 3000);
    EXPECT_EQ(clock_time_expired(state), 0);
    state->search_start_us -= 2000000;
    EXPECT_EQ(clock_time_expired(state), 1);
}

} // namespace
