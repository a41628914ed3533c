/*
 * Ranks the root moves by the tables, finds the best rank among those the go permits, and leaves
 * just the moves of that rank in the limits.
 */
#include "search/table_root.h"

#include <algorithm>

#include "search/syzygy.h"

bool table_root_restrict(Game* game, const TableProbing& use, RootLimits* limits) {
    if (use.men == 0 || !syzygy_covers(game->current_board, use.men)) return false;
    SyzygyRootRanks ranks;
    if (!syzygy_rank_root(game, use.rule50, &ranks)) return false;
    const Move* asked = limits->searchmoves;
    const int count   = limits->searchmove_count;
    auto allowed      = [&](Move m) {
        return count == 0 || std::find(asked, asked + count, m) != asked + count;
    };
    // Ranks 1000, 899, 899 with the first move not asked for give 899, and two moves are kept.
    int best = INT32_MIN;
    for (int i = 0; i < ranks.count; ++i)
        if (allowed(ranks.moves[i])) best = std::max(best, ranks.rank[i]);
    if (best == INT32_MIN) return false;
    // Gathered aside because allowed still reads limits->searchmoves through asked; writing there
    // inside the loop would change the filter.
    Move kept[MAX_MOVES];
    int kept_count = 0;
    for (int i = 0; i < ranks.count; ++i)
        if (allowed(ranks.moves[i]) && ranks.rank[i] == best) kept[kept_count++] = ranks.moves[i];
    std::copy(kept, kept + kept_count, limits->searchmoves);
    limits->searchmove_count = kept_count;
    return true;
}
