// The root: iterative deepening over the root moves with aspiration windows.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/repetition.h"
#include "engine/time_control.h"
#include "search/output.h"
#include "search/root_moves.h"
#include "search/search.h"
#include "search/search_common.h"
#include "search/trans_table.h"

namespace {

constexpr int MAX_ITERATION_DEPTH = 60;

struct RootSearch {
    RootMoves moves;
    int best;      // index into moves.list of the current best move
    int best_prev; // best move of the last completed iteration: the one played
    int32_t best_score;
    int mate_plies; // shortest mate distance seen, 0 = none
};

// Steps 1 to 6 of the start: root fields, clock, table generation, cleared tables, counters.
void start_root_search(GameState* state, RootSearch* rs) {
    state->ponder_move    = NULL_MOVE;
    state->root_side      = colour_index(state);
    state->root_ply_count = state->ply_count;
    state->root_board     = state->current_board;
    state->extra_time     = 0;

    // A drawn root still gets a move: the GUI asked for one.
    if (repeated_three_times(state))
        output_root_draw(state, 0);
    else if (state->halfmove_clock[state->ply_count] > 99)
        output_root_draw(state, 1);

    start_clock(state);
    tt_new_search(state->trans_table);

    std::memset(rs->moves.key, 0, sizeof rs->moves.key);
    std::memset(state->pv_table, 0, sizeof state->pv_table);
    state->pv_length[0] = 0;
    std::fill(&state->order_bias[0][0][0], &state->order_bias[0][0][0] + 2 * 6 * 64, 100);

    generate_all(&rs->moves.list, state->current_board, state->side_to_move);
    nodes_visited = positions_evaluated = tt_hits = branches_pruned = 0;
    abort_flag                                                      = 0;
    next_stop_check                                                 = 0;
    state->stop_check_interval                                      = STOP_CHECK_INTERVAL;
    state->iterations_completed                                     = 0;

    // A side that can no longer castle counts as castled for the evaluation.
    Board* board = state->current_board;
    for (int colour = 0; colour < 2; ++colour) {
        bool king_home = board_pieces(board, colour, KING_INDEX) & board->unmoved;
        bool rook_home = board_pieces(board, colour, ROOK_INDEX) & board->unmoved;
        if (!king_home || !rook_home) board->castled[colour] = 1;
    }
}

// The root takes over the line found below root move m.
void root_take_over_line(GameState* state, Move m) {
    if (state->pv_length[1] <= 0) return;
    pv_entry(state, 0, 0) = m;
    for (int i = 1; i < state->pv_length[1]; ++i)
        pv_entry(state, 0, i) = pv_entry(state, 1, i);
    state->pv_tt_cut[0] = state->pv_tt_cut[1];
    state->pv_length[0] = state->pv_length[1];
    state->pv_extra[0]  = state->pv_extra[1];
}

int root_reduction(const GameState* state, int k, int j, Move m) {
    if (move_is_promotion(m) || move_is_capture(m) || state->root_board->in_check) return 0;
    return 8 * (k > 1 && j >= 3) + 8 * (k > 6 && j >= 11);
}

// Searches root move j of iteration k, widening the window on failure. Returns its score,
// one ply further from mate than the reply's.
int32_t search_root_move(GameState* state, RootSearch* rs, int k, int j, Move m) {
    const int idx     = rs->moves.order[j];
    int32_t alpha     = j == 0 ? rs->best_score - 50 : rs->best_score;
    int32_t beta      = j == 0 ? rs->best_score + 50 : rs->best_score + 1;
    int reduction     = root_reduction(state, k, j, m);
    int64_t widen_low = 1, widen_high = 1; // 1, 100, 10000, 1000000
    for (;;) {
        int depth = 8 * k - reduction;
        int32_t s = mate_step(-search(state, depth, depth, -beta, -alpha));
        if (s <= 98999 && rs->moves.key[idx] > 99000) s = rs->moves.key[idx];
        if (abort_flag) return s; // the iteration is discarded anyway
        if (j == 0 && s <= alpha) {
            alpha = static_cast<int32_t>(s - widen_low);
            widen_low *= 100;
            // The side to move here is the opponent, whose increment we may borrow.
            state->extra_time = state_increment(state, colour_index(state)) + elapsed_ms(state) / 2;
            reduction         = 0;
        } else if (s >= beta) {
            beta = static_cast<int32_t>(s + widen_high);
            widen_high *= 100;
            reduction = 0;
        } else {
            return s;
        }
    }
}

// One pass over the legal root moves. Returns false when the search was aborted.
bool root_iteration(GameState* state, RootSearch* rs, int k) {
    RootMoves* root = &rs->moves;
    rs->best_score  = root->key[rs->best];
    for (int j = 0; j < root->legal; ++j) {
        const int idx = root->order[j];
        const Move m  = root->list.moves[idx];
        output_currmove(state, m);
        make_move(state, m);
        const int64_t nodes_before = nodes_visited;
        int32_t s                  = search_root_move(state, rs, k, j, m);
        take_back(state);
        if (abort_flag) return false;

        if (j == 0) root_take_over_line(state, m);
        root->nodes[idx] = nodes_visited - nodes_before;
        root->key[idx]   = s;
        output_root_move_change(state, root, k, idx, rs->best, rs->best_score, s);

        if (s > rs->best_score && idx != rs->best) {
            root_take_over_line(state, m);
            tt_store(state->trans_table, state->current_board->hash_key, k, s, BOUND_EXACT, m);
            rs->best       = idx;
            rs->best_score = s;
        } else if (idx == rs->best) {
            tt_store(state->trans_table, state->current_board->hash_key, k, s, BOUND_EXACT, m);
            rs->best_score = s;
        }
    }
    return true;
}

// Stores the root line into the table where the walk finds no entry, so the next
// iteration follows it first.
void write_back_line(GameState* state, int32_t score) {
    const int length = state->pv_length[0];
    if (score == 0 || length <= 0) return;
    int made = 0;
    for (int i = 0; i < length; ++i) {
        Move m       = pv_entry(state, 0, i);
        uint64_t key = state->current_board->hash_key;
        if (!tt_probe(state->trans_table, key) && !move_is_capture(m))
            tt_store(state->trans_table, key, length - i, score, BOUND_EXACT, m);
        make_move(state, m);
        ++made;
    }
    while (made-- > 0)
        take_back(state);
}

// The stop points after a completed iteration k: a proven mate, the caller's iteration
// test, half the budget used, the depth limit.
bool stop_after_iteration(GameState* state, RootSearch* rs, int k, int limit) {
    if (std::abs(rs->best_score) > 98999) {
        int plies = 100000 - std::abs(rs->best_score);
        if (rs->mate_plies == 0 || plies < rs->mate_plies) rs->mate_plies = plies;
        output_mate(state, plies);
        if (rs->mate_plies <= k || state->pv_length[0] == rs->mate_plies) return true;
    }
    if (state->iteration_stop_test && state->iteration_stop_test(state)) return true;
    if (elapsed_ms(state) > time_budget_ms(state) / 2) return true;
    return k + 1 >= limit;
}

// The expected reply, if it is a legal move after the move played (compared in their
// generated forms: the line holds generated moves, the history the made ones).
Move legal_ponder_move(GameState* state, Move played) {
    if (state->pv_length[0] < 2 || pv_entry(state, 0, 0) != move_generated(played))
        return NULL_MOVE;
    Move reply = pv_entry(state, 0, 1);
    MoveList list;
    generate_all(&list, state->current_board, state->side_to_move);
    for (int i = 0; i < list.count; ++i) {
        if (list.moves[i] != reply) continue;
        if (!make_legal_move(state, reply)) return NULL_MOVE;
        take_back(state);
        return reply;
    }
    return NULL_MOVE;
}

void play_root_move(GameState* state, RootSearch* rs) {
    const int chosen = rs->best_prev;
    const Move m     = rs->moves.list.moves[chosen];
    output_search_end(state, &rs->moves, chosen, rs->moves.key[chosen]);
    make_move(state, m);
    if (repeated_three_times(state)) {
        output_third_repetition(state, &rs->moves, chosen);
        return;
    }
    if (!state->pondering) state->ponder_move = legal_ponder_move(state, m);
}

} // namespace

int search_root(GameState* state, int depth_limit) {
    RootSearch rs = {};
    start_root_search(state, &rs);

    TransEntry* entry = tt_probe(state->trans_table, state->current_board->hash_key);
    if (entry) output_tt_entry(state, entry);
    if (prepare_root_moves(state, &rs.moves, entry) == 0) return 0;

    rs.best_prev = rs.best = rs.moves.order[0];
    output_first_estimate(state, &rs.moves);
    if (rs.moves.legal == 1) {
        make_move(state, rs.moves.list.moves[rs.best]);
        return 1;
    }
    output_depth_one(state, &rs.moves, rs.best);

    const int limit = std::min(depth_limit, MAX_ITERATION_DEPTH);
    for (int k = 1; limit > 1; ++k) {
        if (!root_iteration(state, &rs, k)) break; // aborted: best_prev stands
        state->iterations_completed = k;
        rs.moves.nodes[rs.best] = nodes_visited + 1;
        sort_root_by_nodes(&rs.moves);
        write_back_line(state, rs.moves.key[rs.best]);
        output_iteration(state, &rs.moves, k, rs.best);
        rs.best_prev = rs.best;
        if (stop_after_iteration(state, &rs, k, limit)) break;
    }

    play_root_move(state, &rs);
    return 1;
}
