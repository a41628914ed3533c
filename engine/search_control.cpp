// Input, node limit and the wait for stop while go runs a search.
#include "engine/search_control.h"

#include <cstdio>

#include "engine/input_lines.h"
#include "engine/time_control.h"
#include "engine/uci.h"
#include "search/search.h"

namespace {

// From the ponderhit on the search runs on the clock of its go ponder line, counted from
// now. The fail-low allowance was measured on the opponent's time and is dropped.
void ponderhit(SearchControl* control, SearchWorker* worker) {
    if (!control->pondering) return;
    control->pondering                  = false;
    control->until_stop                 = control->infinite;
    control->time_test                  = control->hit_time_test;
    worker->clock.time->fixed_move_time = control->hit_fixed_move_time;
    worker->clock.extra_time            = 0;
    clock_start(&worker->clock);
    if (control->time_test && control->time_test(worker)) control->stopped = true;
}

// Acts on the lines not yet looked at, oldest first, and keeps the rest for the command
// loop in its order. A stop ends the running search; after a kept go it is kept as well, so
// that every go queued before it ends at once too, each with its own bestmove.
void examine(SearchControl* control, SearchWorker* worker) {
    std::deque<std::string>& lines = control->input->lines;
    while (!control->stopped && control->examined < lines.size()) {
        auto line = lines.begin() + std::ptrdiff_t(control->examined);
        switch (uci_line_command(*line)) {
        case UciCommand::ISREADY:
            lines.erase(line);
            std::printf("readyok\n");
            break;
        case UciCommand::QUIT:
            // The search unwinds and the command loop ends on this line, answering nothing
            // more: what was queued before it is dropped.
            lines.clear();
            lines.push_back("quit");
            control->quit    = true;
            control->stopped = true;
            return;
        case UciCommand::STOP:
            if (control->deferred)
                ++control->examined;
            else
                lines.erase(line);
            control->stopped = true;
            break;
        case UciCommand::PONDERHIT:
            // After a kept go it belongs to that go's search.
            if (control->deferred) {
                ++control->examined;
                break;
            }
            lines.erase(line);
            ponderhit(control, worker);
            break;
        case UciCommand::GO:
            // The GUI has moved on without a stop; a search that only a stop ends gets one.
            ++control->examined;
            control->deferred = true;
            if (control->until_stop) control->stopped = true;
            break;
        default:
            ++control->examined;
            break;
        }
    }
    // Nobody is left to read the answer of a longer search: end it as on stop.
    if (control->input->closed) control->stopped = true;
}

int control_limit_reached(const SearchControl* control, const SearchWorker* worker) {
    return control->stopped || total_nodes(worker) >= control->node_limit;
}

} // namespace

void search_control_begin(SearchControl* control, SearchWorker* worker) {
    control->time_test                = worker->clock.stop_test;
    control->saved_iteration_test     = worker->clock.iteration_stop_test;
    control->stopped                  = false;
    control->quit                     = false;
    control->deferred                 = false;
    control->examined                 = 0;
    worker->clock.time->control       = control;
    worker->clock.stop_test           = search_control_stop_test;
    worker->clock.iteration_stop_test = search_control_iteration_test;
}

void search_control_end(SearchControl* control, SearchWorker* worker) {
    worker->clock.stop_test           = control->time_test;
    worker->clock.iteration_stop_test = control->saved_iteration_test;
    worker->clock.time->control       = nullptr;
}

void search_control_poll(SearchControl* control, SearchWorker* worker) {
    if (control->stopped) return;
    line_reader_fill(control->input, false);
    examine(control, worker);
}

void search_control_wait(SearchControl* control, SearchWorker* worker) {
    examine(control, worker);
    while (control->until_stop && !control->stopped && !control->quit) {
        line_reader_fill(control->input, true);
        examine(control, worker);
    }
}

int search_control_stop_test(SearchWorker* worker) {
    SearchControl* control = worker->clock.time->control;
    search_control_poll(control, worker);
    if (control_limit_reached(control, worker)) return 1;
    return control->time_test ? control->time_test(worker) : 0;
}

int search_control_iteration_test(SearchWorker* worker) {
    SearchControl* control = worker->clock.time->control;
    search_control_poll(control, worker);
    return control_limit_reached(control, worker);
}
