// The search's view of the engine's clock and stop flag: the limits of the go and its time
// mode, which the search reads, and the tests engine/ (time_control, search_control, pool)
// fills in; the search calls them at its stop points and reads the times for its reports.
#pragma once

#include <cstdint>

#include "board/board.h"

struct SearchWorker;

using StopTest = int (*)(SearchWorker* worker);

// How the time of a search is limited: not at all (infinite, depth, mate, nodes, ponder
// before its ponderhit), by a movetime (or the default of a bare go), or by the clocks of the
// go line (a movetime then caps the move).
enum class TimeMode : uint8_t { NONE, MOVE_TIME, CLOCK };

// The limits of the go being searched: the clocks of its line, its movetime and the
// session's Move Overhead. The main worker's clock points here.
struct TimeControl {
    int32_t white_time, black_time;
    int32_t white_increment, black_increment;
    int32_t fixed_move_time; // a movetime, the budget in MOVE_TIME and a cap in CLOCK; 0 = none
    int32_t moves_to_go;
    int32_t move_overhead_ms; // taken off the clock before every fixed-time and clock budget
    TimeMode mode;
};

// The clock fields of one colour.
inline int32_t time_left(const TimeControl* time, Colour colour) {
    return colour == BLACK ? time->black_time : time->white_time;
}
inline int32_t time_increment(const TimeControl* time, Colour colour) {
    return colour == BLACK ? time->black_increment : time->white_increment;
}

// Every worker's: when its search began and the tests of its stop points.
struct SearchClock {
    int64_t start_us;             // the budget counts from here; a ponderhit restarts it
    StopTest stop_test;           // at the node search's stop points; none = never
    StopTest iteration_stop_test; // before each iteration; none = never
};

// The main worker's alone: the go's limits, the budget the root plans with, and the times
// it reports.
struct GoClock {
    int64_t report_start_us; // the go as reported: a ponderhit keeps it
    int64_t line_read_us;    // when the go line was read; 0 = unknown (the root's start)
    int32_t extra_time;      // ms the root's fail lows added to the budget
    int32_t (*budget_ms)(SearchWorker* worker);     // the move's planned time; none = unlimited
    int32_t (*fail_low_time)(SearchWorker* worker); // extra_time after a fail low of the best move
    TimeControl* time;                              // none outside the engine's searches
    void* supervisor; // what the engine's stop tests work with while it supervises a search
};

// A monotonic clock in microseconds; only its differences mean anything.
int64_t clock_us();
inline void clock_start(SearchClock* clock) { clock->start_us = clock_us(); }
// A search's time counts from the reading of its go line (the GUI's clock has run since),
// when the main worker's go clock knows it.
inline void clock_start_search(SearchClock* clock, const GoClock* go) {
    clock->start_us = go && go->line_read_us ? go->line_read_us : clock_us();
}
inline int32_t clock_elapsed_ms(const SearchClock* clock) {
    return static_cast<int32_t>((clock_us() - clock->start_us) / 1000);
}
