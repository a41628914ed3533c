// How long a search may run: the three modes, their stop tests and the clock-mode budget.
#include "engine/time_control.h"

#include <chrono>

#include "engine/game_state.h"
#include "engine/input_lines.h"
#include "engine/search_control.h"

// Only differences of this clock are used; a monotonic one cannot jump when the system time
// is set, which would stretch or cut a search.
int64_t clock_us() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

void start_clock(GameState* state) { state->search_start_us = clock_us(); }

int32_t elapsed_ms(const GameState* state) {
    return static_cast<int32_t>((clock_us() - state->search_start_us) / 1000);
}

// Lines already read ahead count as pending; end of input also counts as ready, so the
// reader finds out at once.
int input_pending() { return line_reader_ready(standard_input()) ? 1 : 0; }

void set_fixed_move_time(GameState* state, int32_t ms) {
    state->stop_test       = fixed_time_expired;
    state->fixed_move_time = ms;
}

void set_clock_mode(GameState* state) {
    state->stop_test       = clock_time_expired;
    state->fixed_move_time = 0;
}

void clear_stop_test(GameState* state) { state->stop_test = nullptr; }
void set_input_stop(GameState* state) { state->stop_test = input_stop; }

static int64_t fixed_budget(const GameState* state) {
    return int64_t(state->fixed_move_time) - state->move_overhead_ms;
}

static int32_t clamp_int32(int64_t ms) {
    return static_cast<int32_t>(ms < INT32_MIN ? INT32_MIN : ms > INT32_MAX ? INT32_MAX : ms);
}

int fixed_time_expired(GameState* state) { return elapsed_ms(state) >= fixed_budget(state); }
int clock_time_expired(GameState* state) { return elapsed_ms(state) >= time_budget_ms(state); }
int input_stop(GameState*) { return input_pending(); }

static int32_t moves_to_go_divisor(const GameState* state) {
    int32_t mtg = state->moves_to_go;
    if (mtg == 0) {
        if (state->root_ply_count > 19) return 20;
        mtg = state->root_ply_count + 15;
    }
    if (mtg < 0) return 10;
    return mtg <= 4 ? mtg + 1 : mtg;
}

// Wide arithmetic: clocks and increments near the int32 limit must not overflow.
static int64_t clock_budget(const GameState* state) {
    int64_t mtg = moves_to_go_divisor(state);
    int64_t t   = state_time(state, state->root_side & 1);
    int64_t inc = state_increment(state, state->root_side & 1);
    int64_t b   = t / mtg;
    if (t > inc / 2) b += inc / 2;
    if (t > b + state->extra_time) b += state->extra_time;
    return t >= 5 * inc ? b : (3 * inc) / 4;
}

StopTest time_mode_test(const GameState* state) {
    return state->control ? state->control->time_test : state->stop_test;
}

int32_t time_budget_ms(GameState* state) {
    if (state->pondering) return input_pending() ? 0 : INT32_MAX;
    if (state->fixed_move_time != 0) return clamp_int32(fixed_budget(state));
    if (!time_mode_test(state)) return INT32_MAX;
    // A large increment on a nearly empty clock would otherwise budget more than is left.
    int64_t budget = clock_budget(state);
    int64_t left   = state_time(state, state->root_side & 1);
    if (budget > left) budget = left;
    return clamp_int32(budget - state->move_overhead_ms);
}
