// Time modes, the budget and the non-blocking input test.
#pragma once

#include <cstdint>

struct GameState;
using StopTest = int (*)(GameState* state);

// The default Move Overhead, taken off every fixed-time and clock budget: the time between
// the clock reading of the GUI and ours (pipes, process scheduling) plus the unwinding of
// an aborted search and the bestmove line.
constexpr int32_t MOVE_OVERHEAD_MS = 50;

int64_t clock_us();
void start_clock(GameState* state);
int32_t elapsed_ms(const GameState* state);
int input_pending();

void set_fixed_move_time(GameState* state, int32_t ms);
void set_clock_mode(GameState* state);
void clear_stop_test(GameState* state);
void set_input_stop(GameState* state);

int fixed_time_expired(GameState* state);
int clock_time_expired(GameState* state);
int input_stop(GameState* state);

// The stop test of the selected time mode, also while a supervisor stands in stop_test.
StopTest time_mode_test(const GameState* state);
int32_t time_budget_ms(GameState* state);
