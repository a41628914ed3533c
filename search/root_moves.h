// The root move list, its ordering keys and the sorts the root search applies to them.
#pragma once

#include <cstdint>

#include "movegen/movegen.h"

struct SearchWorker;
struct TransEntry;

constexpr int32_t ROOT_ILLEGAL = -300000;

// Owned by the root search on its stack for one search; every array is indexed by the
// move's position in `list`, except `order`, which holds those positions in search order.
struct RootMoves {
    MoveList list;               // the generated root moves
    int32_t order[MAX_MOVES];    // search order; only this array is permuted
    int32_t key[MAX_MOVES];      // ordering key, then the move's last search score
    int64_t nodes[MAX_MOVES];    // nodes spent on the move in the last iteration
    int32_t estimate[MAX_MOVES]; // first estimate of the move's value (diagnostics only)
    int32_t legal;               // number of legal moves, set by prepare_root_moves
    // Iteration timing of the diagnostic lines (microseconds), kept by the output code.
    int64_t report_us;
    int64_t report_duration_us;
};

// Keys and orders the generated moves in root->list (already generated for the current
// board); entry is the table entry of the root position or null. Returns the legal count.
// With no legal move it returns 0 before touching the table or the evaluation.
int prepare_root_moves(SearchWorker* worker, RootMoves* root, const TransEntry* entry);

// Only the legal root moves among `moves` stay to be searched, in their order; the others
// count as illegal. When none of them is a legal move, every move stays. Returns the count.
int root_restrict(RootMoves* root, const Move* moves, int count);

// Stable sorts of root->order over all generated moves, largest first.
void sort_root_by_key(RootMoves* root);
void sort_root_by_nodes(RootMoves* root);

// The sorts' comparator over move indices: negative when a goes before b, by the nodes or
// by the keys; compares without subtraction, so no key can overflow.
int compare_root_keys(const RootMoves* root, bool by_nodes, int32_t a, int32_t b);
