// Time modes, the budget, the hard limit and the non-blocking input test.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/search_clock.h"
#include "search/worker.h"

// The limits of the go the main worker searches.
inline TimeControl* worker_time(const SearchWorker* worker) { return worker->main->go.time; }

// Limits of a session that has seen no go yet.
TimeControl time_control_start();
// The worker's clock plans with `time` from now on.
void time_control_attach(TimeControl* time, SearchWorker* worker);

// The default Move Overhead: the time between the clock reading of the GUI and ours (pipes,
// process scheduling) plus the unwinding of an aborted search and the bestmove line. It
// comes off the clock before any budget is planned.
constexpr int32_t MOVE_OVERHEAD_MS = 50;

// The time modes, each with the stop test that goes with it (none for NONE). MOVE_TIME: a
// movetime of ms. CLOCK: the clocks of the go line, with fixed_move_time a movetime that
// caps the move (0 = none).
void set_fixed_move_time(SearchWorker* worker, int32_t ms);
void set_clock_mode(SearchWorker* worker);
void clear_stop_test(SearchWorker* worker);

// The stop test of the time mode: the movetime's aim, or in clock mode the hard limit during
// the first iteration and the budget after it; 0 in NONE.
int time_expired(SearchWorker* worker);

// Sudden death (no increment, no moves to go): a move plans on at most 1/SHARE of the
// usable clock, so that the clock shrinks geometrically and keeps a reserve however long the
// game (0.98^60: three tenths of it after 60 moves, even if every budget were spent whole).
// The hard limit, which only the first iteration runs to, is 1/LIMIT_SHARE of the usable
// clock, so that one slow iteration cannot burn the reserve, but at least the least limit
// (or the usable clock when smaller): a tiny clock still completes its first iteration.
constexpr int64_t SUDDEN_DEATH_SHARE          = 50;
constexpr int64_t SUDDEN_DEATH_LIMIT_SHARE    = 10;
constexpr int64_t SUDDEN_DEATH_LEAST_LIMIT_MS = 10;

// The planned time of the move: the root starts no iteration after half of it, and a search
// past its first iteration stops at it.
int32_t time_budget_ms(SearchWorker* worker);
// The time the move may never exceed, whatever the iteration: the clock less the overhead
// (a quarter of the clock when the clock is below the overhead; in sudden death a share of
// that), or the movetime's aim.
int32_t time_limit_ms(SearchWorker* worker);

// The clock the budget rules plan with: the remaining time less the overhead, never below a
// quarter of the remaining time (0 for an empty or negative clock).
int64_t usable_clock_ms(int64_t remaining, int64_t overhead);
// What a movetime of T aims at: T less the overhead, never below T/2.
int64_t move_time_aim_ms(int64_t move_time, int64_t overhead);
// Evaluated positions between two stop tests when ms_left remain before the deadline: the
// full interval (about 10 ms of search) while it is far, a small fraction of it near it.
int64_t stop_check_interval(int64_t ms_left);
