// Helper workers: made per table, started on each go, stopped by the main worker.
#include "engine/pool.h"

#include "search/search.h"
#include "search/worker.h"

namespace {

// The helpers skip depths in blocks of 1 to 4 iterations at staggered phases, so that
// they run ahead of the main worker on different depths; the shared table then hands the
// main worker what they find.
constexpr int SKIP_PATTERNS             = 20;
constexpr int SKIP_SIZE[SKIP_PATTERNS]  = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                           3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SKIP_PHASE[SKIP_PATTERNS] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3,
                                           4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

RootLimits helper_limits(const RootLimits& limits) {
    RootLimits own           = limits;
    own.instant_single_reply = false;
    return own;
}

} // namespace

void pool_resize(SearchPool* pool, int threads) {
    if (!pool) return;
    const size_t wanted = size_t(threads > 1 ? threads - 1 : 0);
    while (pool->helpers.size() > wanted) {
        worker_destroy(pool->helpers.back());
        pool->helpers.pop_back();
    }
    while (pool->helpers.size() < wanted)
        pool->helpers.push_back(worker_create_helper(nullptr, &pool->stop));
}

void pool_start(SearchPool* pool, SearchWorker* main, const RootLimits& limits) {
    if (!pool || pool->helpers.empty()) return;
    pool->stop.store(false, std::memory_order_relaxed);
    for (size_t i = 0; i < pool->helpers.size(); ++i) {
        SearchWorker* helper = pool->helpers[i];
        game_copy(&helper->game, &main->game);
        helper->trans_table = main->trans_table; // a new game or Hash may have replaced it
        helper->nodes_visited.store(0, std::memory_order_relaxed);
        helper->shared_search   = true;
        helper->completed.depth = 0; // its thread is not running yet
        helper->skip_size       = SKIP_SIZE[i % SKIP_PATTERNS];
        helper->skip_phase      = SKIP_PHASE[i % SKIP_PATTERNS];
        pool->threads.emplace_back(
            [helper, own = helper_limits(limits)] { search_root(helper, own); });
    }
    main->helpers       = pool->helpers.data();
    main->helper_count  = int(pool->helpers.size());
    main->shared_search = true;
}

void pool_finish(SearchPool* pool, SearchWorker* main) {
    if (!pool) return;
    pool->stop.store(true, std::memory_order_relaxed);
    for (std::thread& thread : pool->threads)
        thread.join();
    pool->threads.clear();
    main->helpers       = nullptr;
    main->helper_count  = 0;
    main->shared_search = false;
}

void pool_destroy(SearchPool* pool) {
    if (!pool) return;
    for (SearchWorker* helper : pool->helpers)
        worker_destroy(helper);
    pool->helpers.clear();
}
