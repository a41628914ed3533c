// Creation and release of a search worker.
#include "search/worker.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "search/output.h"
#include "search/search.h"

// Builds and frees search workers, and implements what they exchange while searching: finished
// lines and shares of a common node budget. Both kinds of worker come from one zeroed allocation;
// a main worker then gets a MainRole, a helper a stop flag that its clock polls. Finished lines
// pass under a spin lock, so depth and moves always belong together, while budget claims need only
// an atomic counter.
RunState run_state_start() {
    RunState run;
    mt_seed(&run.root_random, ROOT_RANDOM_SEED);
    run.table_line_allowance = TABLE_LINE_ALLOWANCE;
    return run;
}

namespace {

// Zeroed first: the per-ply tables, counters and ordering statistics start empty.
SearchWorker* worker_with_caches(TransTable* table, int32_t pawn_entries, int32_t table_entries) {
    auto* worker = static_cast<SearchWorker*>(std::calloc(1, sizeof(SearchWorker)));
    game_init(&worker->game);
    evaluator_init(&worker->eval, &worker->game, pawn_entries, table_entries);
    worker->shared.table = table;
    worker->node_limit   = NO_NODE_LIMIT;
    worker->run          = run_state_start();
    return worker;
}

int pool_stopped(SearchWorker* worker) {
    return worker->shared.stop->load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

SearchWorker* worker_create(TransTable* table) {
    SearchWorker* worker      = worker_with_caches(table, PAWN_CACHE_ENTRIES, TABLE_CACHE_ENTRIES);
    worker->main              = new MainRole{};
    worker->main->ponder_move = NULL_MOVE;
    return worker;
}

SearchWorker* worker_create_helper(TransTable* table, const std::atomic<bool>* stop) {
    SearchWorker* worker = worker_with_caches(table, PAWN_CACHE_ENTRIES / HELPER_CACHE_SHARE,
                                              TABLE_CACHE_ENTRIES / HELPER_CACHE_SHARE);
    worker->shared.stop  = stop;
    // A helper ends its search at its next stop point once the main worker is done.
    worker->clock.stop_test = worker->clock.iteration_stop_test = pool_stopped;
    return worker;
}

// Accepts null. The shared table, stop flag and node budget are only pointed to, so they are left
// alone; a helper's null main makes the delete a no-op.
void worker_destroy(SearchWorker* worker) {
    if (!worker) return;
    game_destroy(&worker->game);
    evaluator_destroy(&worker->eval);
    delete worker->main;
    std::free(worker);
}

namespace {

void completed_lock(CompletedLine* completed) {
    while (completed->locked.exchange(true, std::memory_order_acquire))
        std::this_thread::yield();
}

void completed_unlock(CompletedLine* completed) {
    completed->locked.store(false, std::memory_order_release);
}

} // namespace

void completed_publish(CompletedLine* completed, int depth, const ReportLine& line) {
    completed_lock(completed);
    completed->depth = depth;
    completed->line  = line;
    completed_unlock(completed);
}

// Before the first publish this returns depth 0 and a zeroed line, because the worker's memory
// starts zeroed, which also leaves the lock open.
int completed_read(CompletedLine* completed, ReportLine* line) {
    completed_lock(completed);
    const int depth = completed->depth;
    *line           = completed->line;
    completed_unlock(completed);
    return depth;
}

bool node_budget_claim(SearchWorker* worker) {
    NodeBudget* budget = worker->shared.node_budget;
    // Testing before adding keeps the counter from growing with every call once the budget is
    // spent.
    if (!budget || budget->claimed.load(std::memory_order_relaxed) >= budget->limit) return false;
    const int64_t before = budget->claimed.fetch_add(budget->batch, std::memory_order_relaxed);
    // With limit 1000 and batch 300, successive claims get 300, 300, 300 and 100. A worker that
    // passed the test above but added fifth sees before = 1200, so its grant is -200 and it gets
    // nothing.
    const int64_t grant  = std::min(budget->batch, budget->limit - before);
    if (grant <= 0) return false;
    // Counted from this worker's own nodes, not from the shared total.
    worker->node_limit = worker->nodes_visited.load(std::memory_order_relaxed) + grant;
    return true;
}

void worker_clear_caches(SearchWorker* worker) { evaluator_clear(&worker->eval); }
