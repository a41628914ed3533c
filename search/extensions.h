// Extensions, reductions and futility: how deep each move of a node is searched.
// Amounts are in eighths of a ply (ONE_PLY); a negative amount is a reduction.
#pragma once

#include "search/node.h"
#include "search/score.h"
#include "search/worker.h"

// A pawn reaching the seventh rank (its own direction) with the square ahead free.
inline int pawn_push_extension(const Board* board, Move move, int depth) {
    if (depth >= 2 * ONE_PLY || !move_is_pawn(move)) return 0;
    int to = move_to(move);
    if (!((to >= 48 && to <= 55) || (to >= 8 && to <= 15))) return 0;
    int ahead = move_colour(move) ? to - 8 : to + 8;
    return (board_occupied(board) >> ahead) & 1 ? 0 : 2 * ONE_PLY;
}

// Decided before the move is made, for moves after the first that are not extended.
inline int late_move_reduction(const NodeContext& node, Move move, int32_t ordering_score) {
    if (ordering_score >= 1000 || node.mate_threat || node.depth <= 2 * ONE_PLY ||
        move_is_null(node.last))
        return 0;
    bool gentle =
        node.pv_node || move_is_promotion(move) || move_is_capture(move) || node.prev_in_check;
    return gentle ? -ONE_PLY : -2 * ONE_PLY;
}

// After the move is made: a quiet, non-checking move with a poor history in a node that
// stands no better than alpha. Lifts the history entry to 50 so it is not reduced forever.
inline int history_reduction(SearchWorker* worker, const NodeContext& node, Move move) {
    if (move_is_capture(move) || worker->game.current_board->in_check) return 0;
    if (node.static_eval > node.alpha + 24) return 0;
    int32_t& history = history_slot(worker, move_colour(move), move);
    if (history >= 50) return 0;
    history = 50;
    return -ONE_PLY;
}

inline bool futility_permitted(const NodeContext& node) {
    return !node.pv_node && node.depth <= 4 * ONE_PLY && node.horizon - node.depth >= ONE_PLY &&
           !node.in_check;
}

constexpr int32_t futility_margin[6] = {0, 0, 300, 500, 900, 1500};
constexpr int futility_plies[6]      = {0, 0, 0, 0, 2, 0};

inline bool move_is_futile(const NodeContext& node, bool gives_check, int ext) {
    return node.futility_allowed && !gives_check && ext == 0 &&
           node.static_eval + futility_margin[node.depth / ONE_PLY] < node.alpha;
}

inline int futility_depth(int depth) { return ONE_PLY * futility_plies[depth / ONE_PLY]; }
