// Helper workers: made per table, started on each go, stopped by the main worker.
#include "engine/pool.h"

#include <algorithm>

#include "platform/thread_priority.h"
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

// The deepest completed iteration among the helpers, when it also scores higher than the
// main worker's own result and starts with a move it may play.
int pool_deeper_line(const HelperView* view, int depth, int32_t score, RootMoveFilter filter,
                     ReportLine* line) {
    int chosen = 0;
    for (int i = 0; i < view->count; ++i) {
        ReportLine candidate;
        const int completed = completed_read(&view->workers[i]->completed, &candidate);
        if (completed <= depth || candidate.score <= score) continue;
        if (!filter.playable(filter.root, candidate.moves[0])) continue;
        depth = chosen = completed;
        score          = candidate.score;
        *line          = candidate;
    }
    return chosen;
}

void pool_resize(SearchPool* pool, int threads, bool (*give_up)()) {
    if (!pool) return;
    const size_t wanted = size_t(threads > 1 ? threads - 1 : 0);
    while (pool->helpers.size() > wanted) {
        worker_destroy(pool->helpers.back());
        pool->helpers.pop_back();
    }
    while (pool->helpers.size() < wanted && !(give_up && give_up()))
        pool->helpers.push_back(worker_create_helper(nullptr, &pool->stop));
}

void pool_start(SearchPool* pool, SearchWorker* main, const RootLimits& limits,
                int64_t node_limit) {
    // On its own the main worker stops at the limit exactly; with helpers every worker
    // claims its first nodes at its first node.
    const bool shared        = pool && !pool->helpers.empty() && node_limit != NO_NODE_LIMIT;
    main->node_limit         = shared ? 0 : node_limit;
    main->shared.node_budget = shared ? &pool->nodes : nullptr;
    if (!pool || pool->helpers.empty()) return;
    pool->nodes.claimed.store(0, std::memory_order_relaxed);
    pool->nodes.limit = node_limit;
    // Each worker claims an eighth of its share at a time, at most 1024 nodes: few enough
    // claims to keep the counter cool, and no worker takes the whole of a small limit.
    const int64_t workers = int64_t(pool->helpers.size()) + 1;
    pool->nodes.batch     = std::clamp<int64_t>(node_limit / (8 * workers), 16, 1024);
    pool->stop.store(false, std::memory_order_relaxed);
    busy_clear(&pool->busy);
    for (size_t i = 0; i < pool->helpers.size(); ++i) {
        SearchWorker* helper = pool->helpers[i];
        game_copy(&helper->game, &main->game);
        helper->shared.table = main->shared.table; // a new game or Hash may have replaced it
        helper->nodes_visited.store(0, std::memory_order_relaxed);
        helper->shared.several_workers = true;
        helper->tables                 = main->tables;
        helper->completed.depth        = 0; // its thread is not running yet
        helper->skip_size              = SKIP_SIZE[i % SKIP_PATTERNS];
        helper->skip_phase             = SKIP_PHASE[i % SKIP_PATTERNS];
        helper->node_limit             = main->node_limit;
        helper->shared.node_budget     = main->shared.node_budget;
        helper->shared.busy            = &pool->busy;
        pool->threads.emplace_back([helper, own = helper_limits(limits)] {
            thread_lower_priority();
            search_root(helper, own);
        });
    }
    main->main->helpers = {pool->helpers.data(), int(pool->helpers.size()), pool_deeper_line};
    main->shared.several_workers = true;
    main->shared.busy            = &pool->busy;
}

void pool_stop(SearchPool* pool) {
    if (pool) pool->stop.store(true, std::memory_order_relaxed);
}

void pool_join(SearchPool* pool, SearchWorker* main) {
    main->node_limit         = NO_NODE_LIMIT;
    main->shared.node_budget = nullptr;
    if (!pool) return;
    for (std::thread& thread : pool->threads)
        thread.join();
    pool->threads.clear();
    main->main->helpers          = {};
    main->shared.several_workers = false;
    main->shared.busy            = nullptr;
}

void pool_finish(SearchPool* pool, SearchWorker* main) {
    pool_stop(pool);
    pool_join(pool, main);
}

void pool_destroy(SearchPool* pool) {
    if (!pool) return;
    for (SearchWorker* helper : pool->helpers)
        worker_destroy(helper);
    pool->helpers.clear();
}
