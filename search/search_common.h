// Small pieces the root, node and quiescence searches share.
#pragma once

#include <cstdint>

#include "board/make_move.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "search/score.h"
#include "search/worker.h"

// A score at `bound` or beyond (either sign) moves one step toward zero.
inline int32_t step_toward_zero_beyond(int32_t score, int32_t bound) {
    if (score >= bound) return score - 1;
    if (score <= -bound) return score + 1;
    return score;
}
// A mate or table score passing up one ply of the node search, and a mate score passing up
// one of the quiescence search (which never sees a table score).
inline int32_t mate_step(int32_t score) { return step_toward_zero_beyond(score, TABLE_WIN_BOUND); }
inline int32_t quiesce_mate_step(int32_t score) {
    return step_toward_zero_beyond(score, QUIESCE_MATE_BOUND);
}

// Whether a node unwinds after a stop: the main worker finishes any search of three plies
// or less (a horizon up to ABORT_HORIZON) whatever happens, so that it always has a searched
// move; a helper's unfinished iteration is never used, so it stops at once.
constexpr int ABORT_HORIZON = 31;
inline bool abort_unwinds(const SearchWorker* worker, int horizon) {
    return worker->abort_flag && (horizon > ABORT_HORIZON || is_helper(worker));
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

// The stop test runs once the counter has moved on by the interval, however it got there
// (quiescence nodes count too); a timed stop test shortens the interval as its deadline
// nears. Both the node and the quiescence search call it. A search without a stop test
// never reaches the next one.
inline void stop_point(SearchWorker* worker) {
    if (worker->positions_evaluated < worker->next_stop_check) return;
    if (!worker->clock.stop_test) {
        worker->next_stop_check = INT64_MAX;
        return;
    }
    if (worker->clock.stop_test(worker)) worker->abort_flag = 1;
    worker->next_stop_check = worker->positions_evaluated + worker->stop_check_interval;
}

// Per-ply move tables hold ply p in slot p - 1.
inline Move& ply_slot(Move* table, int ply) { return table[ply - 1]; }
