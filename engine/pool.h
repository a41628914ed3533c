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

struct SearchWorker;
struct RootLimits;

struct SearchPool {
    std::vector<SearchWorker*> helpers;
    std::vector<std::thread> threads; // running helpers, between pool_start and pool_finish
    std::atomic<bool> stop{false};
};

constexpr int THREADS_MAX = 512;

// Makes room for `threads` workers in all, the main one included. Helpers outlive games:
// their caches hold only what follows from a position, and each start hands them the
// main worker's table.
void pool_resize(SearchPool* pool, int threads);
// Starts every helper on a copy of the main worker's game and limits; the main worker
// then counts their nodes with its own.
void pool_start(SearchPool* pool, SearchWorker* main, const RootLimits& limits);
// Stops and joins the helpers; the main worker counts only its own nodes again.
void pool_finish(SearchPool* pool, SearchWorker* main);
void pool_destroy(SearchPool* pool);
