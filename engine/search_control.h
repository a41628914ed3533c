// Supervision of a running search for the command loop. While the search runs, the input
// thread sees each line as it arrives: it answers isready at once and turns stop, ponderhit
// and quit into flags; every other line is kept, in order, for the command loop. At its stop
// points the search takes those flags up, which costs a few loads. The control also applies
// a node limit and, for infinite and ponder searches, waits for stop before the bestmove is owed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "search/search.h" // NO_NODE_LIMIT
#include "search/worker.h"

struct LineReader;
struct UciSession;

struct SearchControl {
    UciSession* session;
    LineReader* input;
    int64_t node_limit; // stop once nodes_visited reaches it
    bool infinite;      // go infinite: only stop ends it
    bool pondering;     // go ponder before its ponderhit
    bool until_stop;    // the bestmove waits for stop (or ponderhit when pondering)
    // The time mode of the go ponder line, which applies from the ponderhit on.
    TimeMode hit_mode;
    int32_t hit_fixed_move_time;
    bool stopped;     // end the search now
    bool quit;        // quit arrived: no bestmove, the command loop ends
    uint64_t seen;    // input arrivals the wait has looked at
    int64_t begun_us; // when the search began: a go that waited in line still gets its grace

    // The input thread's, under the reader's lock.
    bool deferred;       // a later go was kept: a stop after it is kept for that go too
    bool done_watching;  // a stop was seen: what follows is the command loop's
    bool waits_for_stop; // until_stop as the lines seen so far leave it
    // Set by the input thread, taken up by the search.
    std::atomic<bool> stop_request;
    std::atomic<bool> ponderhit_request;
    std::atomic<bool> quit_request;
};

// Installs the control's stop tests in the main worker (they apply the time mode, which
// stays in the worker's limits) and starts watching the input; the main worker must not be
// replaced until search_control_end, which puts the time mode's own test back.
void search_control_begin(SearchControl* control, SearchWorker* worker);
void search_control_end(SearchControl* control, SearchWorker* worker);
// Takes up what the input thread has flagged, without waiting.
void search_control_poll(SearchControl* control, SearchWorker* worker);
// After the search: waits for the GUI's stop or ponderhit when one is owed.
void search_control_wait(SearchControl* control, SearchWorker* worker);

// The tests the search consults while a control is installed.
int search_control_stop_test(SearchWorker* worker);
int search_control_iteration_test(SearchWorker* worker);
