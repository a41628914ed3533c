// How long a search may run: the three modes, their stop tests and the clock-mode budget.
#include "engine/time_control.h"

#include <poll.h>
#include <time.h>

#include "engine/game_state.h"

// Only differences of this clock are used; a monotonic one cannot jump when the system time
// is set, which would stretch or cut a search.
int64_t clock_us() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void start_clock(GameState* state) { state->search_start_us = clock_us(); }

int32_t elapsed_ms(const GameState* state) {
    return static_cast<int32_t>((clock_us() - state->search_start_us) / 1000);
}

// Standard input is unbuffered, so a readiness test on the descriptor sees every pending
// byte; end of input also counts as ready, so the reader finds out at once.
int input_pending() {
    pollfd fd = {0, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 ? 1 : 0;
}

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

int fixed_time_expired(GameState* state) { return elapsed_ms(state) >= state->fixed_move_time; }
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

int32_t time_budget_ms(GameState* state) {
    if (state->pondering) return input_pending() ? 0 : INT32_MAX;
    if (state->fixed_move_time != 0) return state->fixed_move_time;
    if (!state->stop_test) return INT32_MAX;
    // A large increment on a nearly empty clock would otherwise budget more than is left.
    int64_t budget = clock_budget(state);
    int64_t cap    = int64_t(state_time(state, state->root_side & 1)) - MOVE_OVERHEAD_MS;
    if (budget > cap) budget = cap;
    if (budget < INT32_MIN) budget = INT32_MIN;
    return static_cast<int32_t>(budget);
}
