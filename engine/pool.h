// The helper workers of a multi-threaded search (Lazy SMP). The main worker is the
// session's: it searches on the command loop's thread, reports, and decides when to stop
// and what to play. Each helper is a worker of its own (its copy of the game, per-ply
// tables, counters and smaller evaluation caches) that shares the main worker's
// transposition table and searches the same root on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "search/busy_table.h"
#include "search/worker.h" // NodeBudget

struct RootLimits;

struct SearchPool {
    std::vector<SearchWorker*> helpers;
    std::vector<std::thread> threads; // running helpers, between pool_start and pool_join
    std::atomic<bool> stop{false};
    NodeBudget nodes{}; // the go's node limit, shared by every worker
    BusyTable busy;
};

constexpr int THREADS_MAX = 512;

// Makes room for `threads` workers in all, the main one included. Helpers outlive games:
// their caches hold only what follows from a position, and each start hands them the
// main worker's table. Building many takes a while: it stops early once give_up (if any)
// says so, leaving fewer helpers.
void pool_resize(SearchPool* pool, int threads, bool (*give_up)() = nullptr);
// Starts every helper on a copy of the main worker's game and limits; the main worker
// then counts their nodes with its own. A node limit (NO_NODE_LIMIT for none) binds all
// the workers together: they claim its nodes from the pool.
void pool_start(SearchPool* pool, SearchWorker* main, const RootLimits& limits, int64_t node_limit);
// The pool's choice of a helper's line for the main worker to play (see HelperView).
int pool_deeper_line(const HelperView* view, int depth, int32_t score, RootMoveFilter filter,
                     ReportLine* line);
// Tells the helpers to stop; they do so at their next stop point.
void pool_stop(SearchPool* pool);
// Waits for the stopped helpers; the main worker counts only its own nodes again.
void pool_join(SearchPool* pool, SearchWorker* main);
// Both of the above.
void pool_finish(SearchPool* pool, SearchWorker* main);
void pool_destroy(SearchPool* pool);
