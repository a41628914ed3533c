// The search's view of the engine's clock and stop flag. engine/ (time_control,
// search_control, pool) fills in the tests; the search calls them at its stop points and
// reads the times for its reports.
#pragma once

#include <cstdint>

struct SearchWorker;
struct TimeControl; // the engine's limits and time mode, read only by the calls below

using StopTest = int (*)(SearchWorker* worker);

struct SearchClock {
    int64_t start_us;             // the budget counts from here; a ponderhit restarts it
    int64_t report_start_us;      // the go as reported: a ponderhit keeps it
    int64_t line_read_us;         // when the go line was read; 0 = unknown (the root's start)
    StopTest stop_test;           // at the node search's stop points; none = never
    StopTest iteration_stop_test; // before each iteration; none = never
    int32_t extra_time;           // ms the root's fail lows added to the budget
    int32_t (*budget_ms)(SearchWorker* worker);     // the move's planned time; none = unlimited
    int32_t (*fail_low_time)(SearchWorker* worker); // extra_time after a fail low of the best move
    TimeControl* time;                              // none outside the engine's searches
};

// A monotonic clock in microseconds; only its differences mean anything.
int64_t clock_us();
inline void clock_start(SearchClock* clock) { clock->start_us = clock_us(); }
// A search's time counts from the reading of its go line: the GUI's clock has run since.
inline void clock_start_search(SearchClock* clock) {
    clock->start_us = clock->line_read_us ? clock->line_read_us : clock_us();
}
inline int32_t clock_elapsed_ms(const SearchClock* clock) {
    return static_cast<int32_t>((clock_us() - clock->start_us) / 1000);
}
