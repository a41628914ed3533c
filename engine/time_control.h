// Time modes, the budget, the hard limit and the non-blocking input test.
#pragma once

#include <cstdint>

struct GameState;
using StopTest = int (*)(GameState* state);

// The default Move Overhead: the time between the clock reading of the GUI and ours (pipes,
// process scheduling) plus the unwinding of an aborted search and the bestmove line. It
// comes off the clock before any budget is planned.
constexpr int32_t MOVE_OVERHEAD_MS = 50;

int64_t clock_us();
void start_clock(GameState* state);
int32_t elapsed_ms(const GameState* state);
int input_pending();

// Fixed time: a movetime (or the default of a bare go). Clock mode: the clocks of the go
// line, with fixed_move_time a movetime that caps the move (0 = none).
void set_fixed_move_time(GameState* state, int32_t ms);
void set_clock_mode(GameState* state);
void clear_stop_test(GameState* state);
void set_input_stop(GameState* state);

int fixed_time_expired(GameState* state);
int clock_time_expired(GameState* state);
int input_stop(GameState* state);

// The stop test of the selected time mode, also while a supervisor stands in stop_test.
StopTest time_mode_test(const GameState* state);
// The planned time of the move: the root starts no iteration after half of it, and a search
// past its first iteration stops at it.
int32_t time_budget_ms(GameState* state);
// The time the move may never exceed, whatever the iteration: the clock less the overhead
// (a quarter of the clock when the clock is below the overhead), or the movetime's aim.
int32_t time_limit_ms(GameState* state);

// The clock the budget rules plan with: the remaining time less the overhead, never below a
// quarter of the remaining time (0 for an empty or negative clock).
int64_t usable_clock_ms(int64_t remaining, int64_t overhead);
// What a movetime of T aims at: T less the overhead, never below T/2.
int64_t move_time_aim_ms(int64_t move_time, int64_t overhead);
// Evaluated positions between two stop tests when ms_left remain before the deadline: the
// full interval (about 10 ms of search) while it is far, a small fraction of it near it.
int64_t stop_check_interval(int64_t ms_left);
