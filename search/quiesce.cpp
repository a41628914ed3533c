// Quiescence search: captures and promotions (all evasions in check) below the horizon.
#include <algorithm>

#include "eval/evaluate.h"
#include "search/exchange.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/search_common.h"

namespace {

constexpr int QUIESCE_FLOOR = -160; // 20 quiescence plies

// In check with every evasion illegal: mate only if the side to move has been in check at
// each of its turns looked back over; otherwise the stand-pat score stands.
bool checked_all_along(const SearchWorker* worker, int qdepth) {
    int looks = -qdepth / 2;
    for (int j = 1; j <= looks; ++j) {
        int slot = worker->game.ply_count - 2 * j;
        if (slot < 0 || !worker->game.board_history[slot].in_check) return false;
    }
    return true;
}

// Nodes past the node limit after which a capture tree still running is given up: the
// tails of game positions stay far below it (a few thousand nodes), an exploding tree can
// run for minutes.
constexpr int64_t NODE_LIMIT_SLACK = 1 << 20;

// A time, stop or quit abort ends a capture tree at once: one tree can outlast any budget.
// Past the node limit the node search ends the search at its next node and lets the trees
// under way finish, so that go nodes stops where it always did; the stop test would only
// report that limit there and is left out.
bool quiesce_aborted(const SearchWorker* worker) {
    const int64_t past = worker->nodes_visited.load(std::memory_order_relaxed) - worker->node_limit;
    return past < 0 ? worker->abort_flag : past >= NODE_LIMIT_SLACK;
}

bool quiesce_stop_point(SearchWorker* worker) {
    // The common case, nothing due and nothing aborted, in two tests.
    if (worker->positions_evaluated < worker->next_stop_check && !worker->abort_flag) return false;
    if (worker->nodes_visited.load(std::memory_order_relaxed) < worker->node_limit)
        stop_point(worker);
    return quiesce_aborted(worker);
}

} // namespace

int32_t quiesce(SearchWorker* worker, int qdepth, int32_t alpha, int32_t beta) {
    const int ply          = worker->game.ply_count - worker->root_ply_count;
    worker->pv_extra[ply]  = -qdepth / ONE_PLY;
    worker->pv_length[ply] = ply;
    if (ply > worker->seldepth_reached) worker->seldepth_reached = ply;
    if (quiesce_stop_point(worker)) return 0; // the score is discarded with the iteration

    const int32_t stand = evaluate(&worker->eval, worker->game.side_to_move, alpha, beta);
    if (qdepth == QUIESCE_FLOOR || stand >= beta) return stand;
    ++worker->positions_evaluated;

    const Board* board  = worker->game.current_board;
    const bool in_check = board->in_check;
    MoveList list;
    generate_tactical(&list, board, worker->game.side_to_move);
    if (list.count == 0) return stand;

    int32_t scores[MAX_MOVES];
    int32_t order[MAX_MOVES];
    int32_t gain = 0, max_score = -MATE_SCORE;
    for (int i = 0; i < list.count; ++i) {
        Move m = list.moves[i];
        int32_t score;
        if (move_is_promotion(m)) {
            score            = type_value(move_promotion(m) & 0x3F);
            int32_t exchange = move_is_capture(m) ? static_exchange(board, m) : 0;
            if (gain <= exchange + 874) gain = exchange + 875;
        } else if (move_is_capture(m)) {
            score = static_exchange(board, m);
            gain  = std::max(gain, score);
        } else {
            score = 0;
        }
        scores[i] = score;
        order[i]  = i;
        max_score = std::max(max_score, score);
    }

    // Delta pruning: even the best exchange plus a margin cannot reach alpha.
    if (!in_check && stand + 500 + gain < std::max(stand, alpha)) return stand + 500 + gain;
    if (!in_check && max_score < 0) return stand;

    sort_move_indices(scores, order, list.count);

    int32_t a    = std::max(alpha, stand);
    int32_t best = stand;
    int legal    = list.count;
    for (int k = 0; k < list.count; ++k) {
        const int i = order[k];
        if (!in_check && scores[i] < 0) continue; // losing capture
        const int32_t bound = k == 0 ? beta : a + 1;
        Move m              = list.moves[i];
        if (!make_legal_move(&worker->game, m)) {
            --legal;
            continue;
        }
        count_node(worker);
        int32_t s = -quiesce(worker, qdepth - ONE_PLY, -bound, -a);
        if (k >= 1 && a < s && s < beta) s = -quiesce(worker, qdepth - ONE_PLY, -beta, -a);
        take_back(&worker->game);
        if (quiesce_aborted(worker)) return 0;
        s = quiesce_mate_step(s);
        if (s > best) {
            a = std::max(a, s);
            if (s >= beta) return s;
            line_take_over(worker, ply, m);
            best = s;
        }
    }

    if (legal > 0 || !in_check) return best;
    return checked_all_along(worker, qdepth) ? -MATE_SCORE : best;
}
