// Input, node limit and the wait for stop while go runs a search.
#include "engine/search_control.h"

#include "engine/input_lines.h"
#include "engine/time_control.h"
#include "engine/uci.h"
#include "search/search.h"

namespace {

// How long the first iteration may hold off stop, a node limit or a movetime.
constexpr int32_t FIRST_ITERATION_GRACE_MS = 250;

// From the ponderhit on the search runs on the clock of its go ponder line, counted from
// now. The fail-low allowance was measured on the opponent's time and is dropped.
void ponderhit(SearchControl* control, SearchWorker* worker) {
    if (!control->pondering) return;
    control->pondering                   = false;
    control->until_stop                  = control->infinite;
    worker_time(worker)->mode            = control->hit_mode;
    worker_time(worker)->fixed_move_time = control->hit_fixed_move_time;
    worker->main->go.extra_time          = 0;
    clock_start(&worker->clock);
    if (time_expired(worker)) control->stopped = true;
}

void request(std::atomic<bool>* flag) { flag->store(true, std::memory_order_relaxed); }

// A line as it arrives, on the input thread. A stop ends the running search; after a kept
// go it is kept as well, so that every go queued before it ends at once too, each with its
// own bestmove. Once a stop is seen, the rest is left to the command loop unlooked at.
LineFate see_line(void* context, const std::string* line) {
    auto* control = static_cast<SearchControl*>(context);
    // Nobody is left to read the answer of a longer search: end it as on stop.
    if (!line) {
        request(&control->stop_request);
        return LineFate::KEEP;
    }
    if (control->done_watching) return LineFate::KEEP;
    switch (uci_line_command(*line)) {
    case UciCommand::ISREADY:
        uci_print("readyok\n");
        return LineFate::TAKEN;
    case UciCommand::QUIT:
        // The search unwinds and the command loop ends on this line, answering nothing
        // more: what was queued before it is dropped.
        control->done_watching = true;
        request(&control->quit_request);
        return LineFate::QUIT;
    case UciCommand::STOP:
        control->done_watching = true;
        request(&control->stop_request);
        return control->deferred ? LineFate::KEEP : LineFate::TAKEN;
    case UciCommand::PONDERHIT:
        // After a kept go it belongs to that go's search.
        if (control->deferred) return LineFate::KEEP;
        if (control->waits_for_stop) control->waits_for_stop = control->infinite;
        request(&control->ponderhit_request);
        return LineFate::TAKEN;
    case UciCommand::GO:
        // The GUI has moved on without a stop; a search that only a stop ends gets one.
        control->deferred = true;
        if (control->waits_for_stop) {
            control->done_watching = true;
            request(&control->stop_request);
        }
        return LineFate::KEEP;
    default:
        return LineFate::KEEP;
    }
}

bool taken(std::atomic<bool>* flag) {
    return flag->load(std::memory_order_relaxed) && flag->exchange(false);
}

int control_limit_reached(const SearchControl* control, const SearchWorker* worker) {
    return control->stopped || total_nodes(worker) >= control->node_limit;
}

} // namespace

void search_control_begin(SearchControl* control, SearchWorker* worker) {
    control->begun_us       = clock_us();
    control->stopped        = false;
    control->quit           = false;
    control->deferred       = false;
    control->done_watching  = false;
    control->waits_for_stop = control->until_stop;
    control->stop_request.store(false);
    control->ponderhit_request.store(false);
    control->quit_request.store(false);
    worker->main->go.supervisor       = control;
    worker->clock.stop_test           = search_control_stop_test;
    worker->clock.iteration_stop_test = search_control_iteration_test;
    if (control->input)
        line_reader_watch(control->input, LineWatch{see_line, control}, &control->seen);
}

void search_control_end(SearchControl* control, SearchWorker* worker) {
    if (worker->main->go.supervisor != control) return;
    if (control->input) line_reader_unwatch(control->input);
    // The time mode's own test again, as the mode setters leave it.
    worker->clock.stop_test = worker_time(worker)->mode == TimeMode::NONE ? nullptr : time_expired;
    worker->clock.iteration_stop_test = nullptr;
    worker->main->go.supervisor       = nullptr;
}

void search_control_poll(SearchControl* control, SearchWorker* worker) {
    if (control->stopped) return;
    if (taken(&control->ponderhit_request)) ponderhit(control, worker);
    if (control->quit_request.load(std::memory_order_relaxed)) control->quit = true;
    if (control->quit || control->stop_request.load(std::memory_order_relaxed))
        control->stopped = true;
}

void search_control_wait(SearchControl* control, SearchWorker* worker) {
    search_control_poll(control, worker);
    while (control->input && control->until_stop && !control->stopped && !control->quit) {
        line_reader_wait(control->input, &control->seen);
        search_control_poll(control, worker);
    }
}

int search_control_stop_test(SearchWorker* worker) {
    auto* control = static_cast<SearchControl*>(worker->main->go.supervisor);
    search_control_poll(control, worker);
    if (control->quit) return 1;
    // Every answer comes from a searched iteration: stop, a node limit and a movetime let
    // the first one complete, but a clock's hard limit does not wait for it, nor does any
    // limit once the grace is over (only a position full of captures needs that long).
    if (worker->iterations_completed == 0 &&
        clock_us() - control->begun_us < FIRST_ITERATION_GRACE_MS * int64_t(1000))
        return worker_time(worker)->mode == TimeMode::CLOCK ? time_expired(worker) : 0;
    if (control_limit_reached(control, worker)) return 1;
    return time_expired(worker);
}

int search_control_iteration_test(SearchWorker* worker) {
    auto* control = static_cast<SearchControl*>(worker->main->go.supervisor);
    search_control_poll(control, worker);
    return control_limit_reached(control, worker);
}
