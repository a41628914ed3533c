// Small pieces the root, node and quiescence searches share.
#pragma once

#include <cstdint>

#include "board/make_move.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "search/score.h"
#include "search/worker.h"

// A mate score passing up one ply moves one step toward zero.
inline int32_t mate_step(int32_t score) {
    if (score >= MATE_BOUND) return score - 1;
    if (score <= -MATE_BOUND) return score + 1;
    return score;
}

// The node at ply p takes over its child's line behind move m.
inline void line_take_over(SearchWorker* worker, int ply, Move move) {
    int child_end              = worker->pv_length[ply + 1];
    pv_entry(worker, ply, ply) = move;
    for (int k = ply + 1; k < child_end; ++k)
        pv_entry(worker, ply, k) = pv_entry(worker, ply + 1, k);
    worker->pv_tt_cut[ply] = worker->pv_tt_cut[ply + 1];
    worker->pv_extra[ply]  = worker->pv_extra[ply + 1];
    worker->pv_length[ply] = child_end;
}

// Whether a node unwinds after a stop: the main worker finishes any search of three plies
// or less (horizon below 32) whatever happens, so that it always has a searched move; a
// helper's unfinished iteration is never used, so it stops at once, node limit or stop.
inline bool search_aborted(const SearchWorker* worker, int horizon) {
    return worker->abort_flag && (horizon > 31 || worker->helper);
}

// Per-ply move tables hold ply p in slot p - 1.
inline Move& ply_slot(Move* table, int ply) { return table[ply - 1]; }
