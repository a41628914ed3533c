// How long a search may run: the three modes, their stop tests, the budget and the limit.
#include "engine/time_control.h"

#include <chrono>

#include <algorithm>

#include "engine/game_state.h"
#include "engine/input_lines.h"
#include "engine/search_control.h"
#include "search/search.h"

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

// Lines already read ahead count as pending; end of input also counts, so the reader
// finds out at once.
int input_pending() { return line_reader_pending(standard_input()) ? 1 : 0; }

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

int64_t usable_clock_ms(int64_t remaining, int64_t overhead) {
    if (remaining <= 0) return 0;
    return std::max(remaining - overhead, remaining / 4);
}

int64_t move_time_aim_ms(int64_t move_time, int64_t overhead) {
    return std::max(move_time - overhead, move_time / 2);
}

int64_t stop_check_interval(int64_t ms_left) {
    constexpr int64_t POSITIONS_PER_MS_LEFT = 128, FEWEST = 256;
    return std::clamp(ms_left * POSITIONS_PER_MS_LEFT, FEWEST, STOP_CHECK_INTERVAL);
}

namespace {

int32_t clamp_int32(int64_t ms) {
    return static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX));
}

int32_t moves_to_go_divisor(const GameState* state) {
    int32_t mtg = state->moves_to_go;
    if (mtg == 0) {
        if (state->root_ply_count > 19) return 20;
        mtg = state->root_ply_count + 15;
    }
    if (mtg < 0) return 10;
    return mtg <= 4 ? mtg + 1 : mtg;
}

int64_t usable_clock(const GameState* state) {
    return usable_clock_ms(state_time(state, state->root_side & 1), state->move_overhead_ms);
}

// The budget rules on the usable clock, in wide arithmetic (clocks and increments near the
// int32 limit must not overflow), and never more than that clock: a large increment on a
// nearly empty clock would otherwise plan more than is left.
int64_t clock_budget(const GameState* state) {
    int64_t mtg = moves_to_go_divisor(state);
    int64_t t   = usable_clock(state);
    int64_t inc = state_increment(state, state->root_side & 1);
    int64_t b   = t / mtg;
    if (t > inc / 2) b += inc / 2;
    if (t > b + state->extra_time) b += state->extra_time;
    if (t < 5 * inc) b = (3 * inc) / 4;
    return std::min(b, t);
}

// A movetime alone, or capping a clock.
int64_t move_time_cap(const GameState* state) {
    if (state->fixed_move_time == 0) return INT64_MAX;
    return move_time_aim_ms(state->fixed_move_time, state->move_overhead_ms);
}

// Stops at the deadline, and tests again sooner the nearer it comes.
int deadline_passed(GameState* state, int32_t deadline) {
    int64_t left               = int64_t(deadline) - elapsed_ms(state);
    state->stop_check_interval = stop_check_interval(left);
    return left <= 0;
}

} // namespace

int fixed_time_expired(GameState* state) { return deadline_passed(state, time_limit_ms(state)); }

// The first iteration runs on to the hard limit, so that a short budget still yields a
// searched move; later ones stop at the budget.
int clock_time_expired(GameState* state) {
    bool first = state->iterations_completed == 0;
    return deadline_passed(state, first ? time_limit_ms(state) : time_budget_ms(state));
}
int input_stop(GameState*) { return input_pending(); }

StopTest time_mode_test(const GameState* state) {
    return state->control ? state->control->time_test : state->stop_test;
}

int32_t time_budget_ms(GameState* state) {
    if (state->pondering) return input_pending() ? 0 : INT32_MAX;
    StopTest mode = time_mode_test(state);
    if (mode == fixed_time_expired) return clamp_int32(move_time_cap(state));
    if (mode == clock_time_expired)
        return clamp_int32(std::min(clock_budget(state), move_time_cap(state)));
    return INT32_MAX;
}

int32_t time_limit_ms(GameState* state) {
    if (state->pondering) return time_budget_ms(state);
    StopTest mode = time_mode_test(state);
    if (mode == fixed_time_expired) return clamp_int32(move_time_cap(state));
    if (mode == clock_time_expired)
        return clamp_int32(std::min(usable_clock(state), move_time_cap(state)));
    return INT32_MAX;
}
