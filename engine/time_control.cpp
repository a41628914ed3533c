// How long a search may run: the three modes, their stop tests, the budget and the limit.
#include "engine/time_control.h"

#include <algorithm>

#include "search/search.h"
#include "search/worker.h"

void set_fixed_move_time(SearchWorker* worker, int32_t ms) {
    worker->clock.stop_test              = time_expired;
    worker_time(worker)->mode            = TimeMode::MOVE_TIME;
    worker_time(worker)->fixed_move_time = ms;
}

void set_clock_mode(SearchWorker* worker) {
    worker->clock.stop_test              = time_expired;
    worker_time(worker)->mode            = TimeMode::CLOCK;
    worker_time(worker)->fixed_move_time = 0;
}

void clear_stop_test(SearchWorker* worker) {
    worker->clock.stop_test   = nullptr;
    worker_time(worker)->mode = TimeMode::NONE;
}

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

int32_t moves_to_go_divisor(const SearchWorker* worker) {
    int32_t mtg = worker_time(worker)->moves_to_go;
    if (mtg == 0) {
        if (worker->root_ply_count > 19) return 20;
        mtg = worker->root_ply_count + 15;
    }
    if (mtg < 0) return 10;
    return mtg <= 4 ? mtg + 1 : mtg;
}

int64_t usable_clock(const SearchWorker* worker) {
    return usable_clock_ms(time_left(worker_time(worker), worker->root_side),
                           worker_time(worker)->move_overhead_ms);
}

// No increment and no moves to go: nothing ever comes back to the clock.
bool sudden_death(const SearchWorker* worker) {
    return worker_time(worker)->moves_to_go == 0 &&
           time_increment(worker_time(worker), worker->root_side) == 0;
}

// The hard limit: the usable clock, in sudden death only a share of it, though never so
// little that a tiny clock could not finish its first iteration.
int64_t clock_limit(const SearchWorker* worker) {
    const int64_t t = usable_clock(worker);
    if (!sudden_death(worker)) return t;
    return std::max(t / SUDDEN_DEATH_LIMIT_SHARE, std::min(t, SUDDEN_DEATH_LEAST_LIMIT_MS));
}

// The budget rules on the usable clock, in wide arithmetic (clocks and increments near the
// int32 limit must not overflow), and never more than that clock: a large increment on a
// nearly empty clock would otherwise plan more than is left.
int64_t clock_budget(const SearchWorker* worker) {
    int64_t mtg = moves_to_go_divisor(worker);
    int64_t t   = usable_clock(worker);
    int64_t inc = time_increment(worker_time(worker), worker->root_side);
    int64_t b   = t / mtg;
    if (t > inc / 2) b += inc / 2;
    if (t > b + worker->main->go.extra_time) b += worker->main->go.extra_time;
    if (t < 5 * inc) b = (3 * inc) / 4;
    if (sudden_death(worker)) b = std::min(b, t / SUDDEN_DEATH_SHARE);
    return std::min(b, t);
}

// A movetime alone, or capping a clock.
int64_t move_time_cap(const SearchWorker* worker) {
    if (worker_time(worker)->fixed_move_time == 0) return INT64_MAX;
    return move_time_aim_ms(worker_time(worker)->fixed_move_time,
                            worker_time(worker)->move_overhead_ms);
}

// Stops at the deadline, and tests again sooner the nearer it comes.
int deadline_passed(SearchWorker* worker, int32_t deadline) {
    int64_t left                = int64_t(deadline) - clock_elapsed_ms(&worker->clock);
    worker->stop_check_interval = stop_check_interval(left);
    return left <= 0;
}

} // namespace

// On a clock the first iteration runs on to the hard limit, so that a short budget still
// yields a searched move; later ones stop at the budget.
int time_expired(SearchWorker* worker) {
    switch (worker_time(worker)->mode) {
    case TimeMode::MOVE_TIME:
        return deadline_passed(worker, time_limit_ms(worker));
    case TimeMode::CLOCK: {
        const bool first = worker->iterations_completed == 0;
        return deadline_passed(worker, first ? time_limit_ms(worker) : time_budget_ms(worker));
    }
    case TimeMode::NONE:
        break;
    }
    return 0;
}

namespace {

// The side to move at the root borrows its increment and half the time spent so far.
int32_t fail_low_time(SearchWorker* worker) {
    return time_increment(worker_time(worker), colour_index(worker->game.side_to_move)) +
           clock_elapsed_ms(&worker->clock) / 2;
}

} // namespace

TimeControl time_control_start() {
    TimeControl time      = {};
    time.move_overhead_ms = MOVE_OVERHEAD_MS;
    return time;
}

void time_control_attach(TimeControl* time, SearchWorker* worker) {
    worker->main->go.time          = time;
    worker->main->go.budget_ms     = time_budget_ms;
    worker->main->go.fail_low_time = fail_low_time;
}

namespace {

// The move's time in the selected mode: the movetime cap, or the clock's share capped by it.
int32_t mode_time_ms(const SearchWorker* worker, int64_t (*clock_share)(const SearchWorker*)) {
    switch (worker_time(worker)->mode) {
    case TimeMode::MOVE_TIME:
        return clamp_int32(move_time_cap(worker));
    case TimeMode::CLOCK:
        return clamp_int32(std::min(clock_share(worker), move_time_cap(worker)));
    case TimeMode::NONE:
        break;
    }
    return INT32_MAX;
}

} // namespace

int32_t time_budget_ms(SearchWorker* worker) { return mode_time_ms(worker, clock_budget); }

int32_t time_limit_ms(SearchWorker* worker) { return mode_time_ms(worker, clock_limit); }
