// A main worker with a transposition table of its own, for tests that search or report.
#pragma once

#include <cstdint>

#include "search/trans_table.h"
#include "search/worker.h"

inline SearchWorker* test_worker_create(uint64_t table_entries) {
    return worker_create(tt_create(tt_size_floor(table_entries)));
}
inline void test_worker_destroy(SearchWorker* worker) {
    if (!worker) return;
    TransTable* table = worker->shared.table;
    worker_destroy(worker);
    tt_destroy(table);
}
