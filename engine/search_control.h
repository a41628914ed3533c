// Supervision of a running search for the command loop. At the search's stop points it
// reads the input that has arrived and acts on stop, isready, quit and ponderhit at once;
// every other line is kept, in order, for the command loop. It also applies a node limit
// and, for infinite and ponder searches, waits for stop before the bestmove is owed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/search.h" // NO_NODE_LIMIT
#include "search/worker.h"

struct LineReader;
struct UciSession;

struct SearchControl {
    UciSession* session;
    LineReader* input;
    StopTest time_test; // the time mode's own stop test; none = no time limit
    int64_t node_limit; // stop once nodes_visited reaches it
    bool infinite;      // go infinite: only stop ends it
    bool pondering;     // go ponder before its ponderhit
    bool until_stop;    // the bestmove waits for stop (or ponderhit when pondering)
    // The time mode of the go ponder line, which applies from the ponderhit on.
    StopTest hit_time_test;
    int32_t hit_fixed_move_time;
    bool stopped;    // end the search now
    bool quit;       // quit arrived: no bestmove, the command loop ends
    bool deferred;   // a later go was kept: a stop after it is kept for that go too
    size_t examined; // input lines already looked at, all of them kept for the loop
    StopTest saved_iteration_test;
};

// Installs the control's stop tests in the main worker (the time mode moves aside into
// `time_test`); the main worker must not be replaced until search_control_end.
void search_control_begin(SearchControl* control, SearchWorker* worker);
void search_control_end(SearchControl* control, SearchWorker* worker);
// Reads what has arrived, without waiting, and acts on it.
void search_control_poll(SearchControl* control, SearchWorker* worker);
// After the search: reads input, waiting, until the GUI's stop or ponderhit when one is owed.
void search_control_wait(SearchControl* control, SearchWorker* worker);

// The tests the search consults while a control is installed.
int search_control_stop_test(SearchWorker* worker);
int search_control_iteration_test(SearchWorker* worker);
