// The root: iterative deepening over the root moves with aspiration windows.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/repetition.h"
#include "search/output.h"
#include "search/root_moves.h"
#include "search/search.h"
#include "search/search_clock.h"
#include "search/search_common.h"
#include "search/trans_table.h"

namespace {

// A root move with an exact score this iteration, and its line.
struct RankedMove {
    int idx;
    ReportLine line;
};

struct RootSearch {
    RootMoves moves;
    int best;      // index into moves.list of the current best move
    int best_prev; // best move of the last completed iteration: the one played
    int32_t best_score;
    int mate_plies; // shortest mate distance seen, 0 = none
    const RootLimits* limits;
    int lines_wanted;                 // MultiPV, at most the number of root moves
    std::vector<RankedMove> ranked;   // this iteration's best exact scores, best first
    std::vector<ReportLine> reported; // the lines of the last completed iteration
    int reported_depth;
};

// A helper's stop test is one relaxed load, so it asks often: the main worker waits for
// every helper before it answers, and a helper's positions can lag far behind its nodes
// (table cuts count no position).
constexpr int64_t HELPER_STOP_CHECK_INTERVAL = 256;

// The start: root fields, clock, table generation, cleared tables, counters.
void start_root_search(SearchWorker* worker, RootSearch* rs) {
    if (worker->main) worker->main->ponder_move = NULL_MOVE;
    worker->root_side       = colour_index(worker->game.side_to_move);
    worker->root_ply_count  = worker->game.ply_count;
    worker->eval.root_board = worker->game.current_board;

    // A drawn root still gets a move: the GUI asked for one.
    if (repeated_three_times(&worker->game))
        output_root_draw(worker, 0);
    else if (worker->game.halfmove_clock[worker->game.ply_count] > 99)
        output_root_draw(worker, 1);

    GoClock* go = worker->main ? &worker->main->go : nullptr;
    clock_start_search(&worker->clock, go);
    if (go) {
        go->report_start_us = worker->clock.start_us;
        go->extra_time      = 0;
    }
    if (!is_helper(worker)) tt_new_search(worker->shared.table); // the main worker's to start

    std::memset(rs->moves.key, 0, sizeof rs->moves.key);
    std::memset(worker->pv_table, 0, sizeof worker->pv_table);
    worker->pv_length[0] = 0;
    std::fill(&worker->order_bias[0][0][0], &worker->order_bias[0][0][0] + 2 * 6 * 64, 100);

    generate_all(&rs->moves.list, worker->game.current_board, worker->game.side_to_move);
    worker->nodes_visited = worker->positions_evaluated = worker->tt_hits =
        worker->branches_pruned                         = 0;
    worker->abort_flag                                  = 0;
    worker->next_stop_check                             = 0;
    worker->seldepth_reached                            = 0;
    worker->table_hits.store(0, std::memory_order_relaxed);
    worker->stop_check_interval =
        is_helper(worker) ? HELPER_STOP_CHECK_INTERVAL : STOP_CHECK_INTERVAL;
    worker->iterations_completed = 0;

    // A side that can no longer castle counts as castled for the evaluation.
    Board* board = worker->game.current_board;
    for (Colour colour : COLOURS) {
        bool king_home = board_pieces(board, colour, KING_INDEX) & board->unmoved;
        bool rook_home = board_pieces(board, colour, ROOK_INDEX) & board->unmoved;
        if (!king_home || !rook_home) board->castled[colour] = 1;
    }
}

// The root takes over the line found below root move m.
void root_take_over_line(SearchWorker* worker, Move m) {
    if (worker->pv_length[1] <= 0) return;
    pv_entry(worker, 0, 0) = m;
    for (int i = 1; i < worker->pv_length[1]; ++i)
        pv_entry(worker, 0, i) = pv_entry(worker, 1, i);
    worker->pv_tt_cut[0] = worker->pv_tt_cut[1];
    worker->pv_length[0] = worker->pv_length[1];
    worker->pv_extra[0]  = worker->pv_extra[1];
}

int root_reduction(const SearchWorker* worker, int k, int j, Move m) {
    if (move_is_promotion(m) || move_is_capture(m) || worker->eval.root_board->in_check) return 0;
    return ONE_PLY * (k > 1 && j >= 3) + ONE_PLY * (k > 6 && j >= 11);
}

// The score a later root move must beat to be reported: that of the last reported line
// (with one line, the best score).
int32_t report_threshold(const RootSearch* rs) { return rs->ranked.back().line.score; }

// Searches root move j of iteration k, widening the window on failure. Returns its score,
// one ply further from mate than the reply's. The moves that fill the reported lines get
// an aspiration window around their last score, the others a null window at the threshold.
int32_t search_root_move(SearchWorker* worker, RootSearch* rs, int k, int j, Move m) {
    const int idx     = rs->moves.order[j];
    const bool exact  = j < rs->lines_wanted;
    const int32_t mid = j == 0 ? rs->best_score : rs->moves.key[idx];
    int32_t alpha     = exact ? mid - 50 : report_threshold(rs);
    int32_t beta      = exact ? mid + 50 : report_threshold(rs) + 1;
    int reduction     = root_reduction(worker, k, j, m);
    int64_t widen_low = 1, widen_high = 1; // 1, 100, 10000, 1000000
    for (;;) {
        int depth = ONE_PLY * k - reduction;
        int32_t s = mate_step(-search(worker, depth, depth, -beta, -alpha));
        if (s < MATE_BOUND && rs->moves.key[idx] > MATE_BOUND) s = rs->moves.key[idx];
        if (worker->abort_flag) return s; // the iteration is discarded anyway
        if (exact && s <= alpha) {
            alpha = static_cast<int32_t>(s - widen_low);
            widen_low *= 100;
            // The side to move here is the opponent, whose increment we may borrow.
            if (j == 0 && worker->main && worker->main->go.fail_low_time)
                worker->main->go.extra_time = worker->main->go.fail_low_time(worker);
            reduction = 0;
        } else if (s >= beta) {
            beta = static_cast<int32_t>(s + widen_high);
            widen_high *= 100;
            reduction = 0;
        } else {
            return s;
        }
    }
}

// A root move that scored s within the reported lines takes its place among them, with the
// line found below it (ply 1's line, behind the move).
void rank_root_move(SearchWorker* worker, RootSearch* rs, int idx, Move m, int32_t s) {
    RankedMove entry;
    entry.idx           = idx;
    entry.line.score    = s;
    entry.line.moves[0] = m;
    entry.line.length   = std::max(1, worker->pv_length[1]);
    for (int i = 1; i < entry.line.length; ++i)
        entry.line.moves[i] = pv_entry(worker, 1, i);
    auto place = std::find_if(rs->ranked.begin(), rs->ranked.end(),
                              [s](const RankedMove& r) { return r.line.score < s; });
    rs->ranked.insert(place, entry);
    if (int(rs->ranked.size()) > rs->lines_wanted) rs->ranked.pop_back();
}

// One pass over the legal root moves. Returns false when the search was aborted.
bool root_iteration(SearchWorker* worker, RootSearch* rs, int k) {
    RootMoves* root = &rs->moves;
    rs->best_score  = root->key[rs->best];
    rs->ranked.clear();
    for (int j = 0; j < root->legal; ++j) {
        const int idx = root->order[j];
        const Move m  = root->list.moves[idx];
        output_currmove(worker, m, j + 1);
        make_move(&worker->game, m);
        const int64_t nodes_before = worker->nodes_visited;
        int32_t s                  = search_root_move(worker, rs, k, j, m);
        take_back(&worker->game);
        if (worker->abort_flag) return false;

        if (j == 0) root_take_over_line(worker, m);
        root->nodes[idx] = worker->nodes_visited - nodes_before;
        root->key[idx]   = s;
        output_root_move_change(worker, root, k, idx, rs->best, rs->best_score, s);
        if (j < rs->lines_wanted || s > report_threshold(rs)) rank_root_move(worker, rs, idx, m, s);

        if (s > rs->best_score && idx != rs->best) {
            root_take_over_line(worker, m);
            tt_store(worker->shared.table, worker->game.current_board->hash_key, k, s, BOUND_EXACT,
                     m);
            rs->best       = idx;
            rs->best_score = s;
        } else if (idx == rs->best) {
            tt_store(worker->shared.table, worker->game.current_board->hash_key, k, s, BOUND_EXACT,
                     m);
            rs->best_score = s;
        }
    }
    return true;
}

// Stores the root line into the table where the walk finds no entry, so the next
// iteration follows it first.
void write_back_line(SearchWorker* worker, int32_t score) {
    const int length = worker->pv_length[0];
    if (score == 0 || length <= 0) return;
    int made = 0;
    for (int i = 0; i < length; ++i) {
        Move m       = pv_entry(worker, 0, i);
        uint64_t key = worker->game.current_board->hash_key;
        TransEntry present;
        if (!tt_probe(worker->shared.table, key, &present) && !move_is_capture(m))
            tt_store(worker->shared.table, key, length - i, score, BOUND_EXACT, m);
        make_move(&worker->game, m);
        ++made;
    }
    while (made-- > 0)
        take_back(&worker->game);
}

enum class IterationEnd { GO_ON, COMPLETE, CUT_SHORT };

bool skips_iteration(const SearchWorker* worker, int k) {
    return worker->skip_size > 0 && (k + worker->skip_phase) / worker->skip_size % 2 != 0;
}

// The stop points after a completed iteration k: a proven mate, the mate asked for, the
// caller's iteration test, half the budget used, the depth limit. The test (stop, node
// limit) and the time cut the search short; the others complete it.
IterationEnd stop_after_iteration(SearchWorker* worker, RootSearch* rs, int k, int limit) {
    if (is_mate_score(rs->best_score)) {
        int plies = MATE_SCORE - std::abs(rs->best_score);
        if (rs->mate_plies == 0 || plies < rs->mate_plies) rs->mate_plies = plies;
        output_mate(worker, plies);
        if (rs->limits->stop_at_mate &&
            (rs->mate_plies <= k || worker->pv_length[0] == rs->mate_plies))
            return IterationEnd::COMPLETE;
        const int mate_moves = rs->limits->mate_moves;
        if (rs->best_score > 0 && mate_moves > 0 && (plies + 1) / 2 <= mate_moves)
            return IterationEnd::COMPLETE;
    }
    if (worker->clock.iteration_stop_test && worker->clock.iteration_stop_test(worker))
        return IterationEnd::CUT_SHORT;
    const GoClock* go    = worker->main ? &worker->main->go : nullptr;
    const int32_t budget = go && go->budget_ms ? go->budget_ms(worker) : INT32_MAX;
    if (clock_elapsed_ms(&worker->clock) > budget / 2) return IterationEnd::CUT_SHORT;
    return k + 1 >= limit ? IterationEnd::COMPLETE : IterationEnd::GO_ON;
}

// Keeps the ranked lines of the completed iteration for the reports and the final line,
// each at most as long as the iteration's depth once the table has filled it in: the
// table's moves further on are what other searches left, not what this one saw.
void keep_report(SearchWorker* worker, RootSearch* rs, int depth) {
    rs->reported.clear();
    for (const RankedMove& r : rs->ranked) {
        rs->reported.push_back(r.line);
        output_complete_line(worker, &rs->reported.back(), depth);
    }
    rs->reported_depth = depth;
}

// Next iteration's order: the reported lines first, in their order, then by effort.
void reorder_root(const SearchWorker* worker, RootSearch* rs) {
    const int count = int(rs->ranked.size());
    for (int i = 0; i < count; ++i)
        rs->moves.nodes[rs->ranked[i].idx] = worker->nodes_visited + count - i;
    sort_root_by_nodes(&rs->moves);
}

// The reply the reported line expects, if it is a legal move after the move played.
Move legal_ponder_move(SearchWorker* worker, const ReportLine& line) {
    if (line.length < 2 || !make_move_if_legal(&worker->game, line.moves[1])) return NULL_MOVE;
    take_back(&worker->game);
    return line.moves[1];
}

// The index of `move` among the root moves this search may play, -1 if none.
int searched_root_move(const RootSearch* rs, Move move) {
    for (int j = 0; j < rs->moves.legal; ++j)
        if (rs->moves.list.moves[rs->moves.order[j]] == move) return rs->moves.order[j];
    return -1;
}

bool playable_root_move(const void* root, Move move) {
    return searched_root_move(static_cast<const RootSearch*>(root), move) >= 0;
}

// With helpers the main worker may play a helper's deeper line (the pool chooses which)
// and then reports that line as the last before the move. With several lines its own
// report stands: only it ranks the MultiPV lines.
bool adopt_helper_line(SearchWorker* worker, RootSearch* rs) {
    if (!worker->main || !worker->main->helpers.deeper_line || rs->lines_wanted > 1) return false;
    const HelperView& helpers = worker->main->helpers;
    // Without an iteration of its own any completed line is better than none.
    const int32_t score = rs->reported.empty() ? INT32_MIN : rs->reported[0].score;
    ReportLine line;
    const int depth =
        helpers.deeper_line(&helpers, rs->reported_depth, score, {playable_root_move, rs}, &line);
    if (depth == 0) return false;
    rs->reported.assign(1, line); // the move played is the head of the reported line
    rs->reported_depth = depth;
    return true;
}

// The move played and the reply to ponder on are the first two moves of the last line
// reported as the best; only without a completed iteration (quit, or a clock's hard limit
// in the first one) is it the first move of the root order, with no reply.
void play_root_move(SearchWorker* worker, RootSearch* rs) {
    const ReportLine* line = rs->reported.empty() ? nullptr : &rs->reported[0];
    const int headed       = line ? searched_root_move(rs, line->moves[0]) : -1;
    const int chosen       = headed >= 0 ? headed : rs->best_prev;
    const Move m           = rs->moves.list.moves[chosen];
    output_search_end(worker, &rs->moves, chosen, rs->moves.key[chosen]);
    make_move(&worker->game, m);
    if (repeated_three_times(&worker->game)) {
        output_third_repetition(worker, &rs->moves, chosen);
        return;
    }
    if (line && worker->main) worker->main->ponder_move = legal_ponder_move(worker, *line);
}

// A weakened level plays one of its lines rather than the best, and reports that line once
// more, so that the last line before bestmove is still the move's.
void pick_weakened_line(SearchWorker* worker, RootSearch* rs, const Skill& skill) {
    const int chosen = skill_pick(skill, rs->reported.data(), int(rs->reported.size()));
    if (chosen == 0) return;
    std::swap(rs->reported[0], rs->reported[chosen]);
    output_lines(worker, rs->reported_depth, rs->reported.data(), 1);
}

} // namespace

int search_root(SearchWorker* worker, const RootLimits& limits) {
    RootSearch rs = {};
    rs.limits     = &limits;
    start_root_search(worker, &rs);

    TransEntry found;
    const bool has_entry =
        tt_probe(worker->shared.table, worker->game.current_board->hash_key, &found);
    const TransEntry* entry = has_entry ? &found : nullptr;
    if (entry) output_tt_entry(worker, entry);
    if (prepare_root_moves(worker, &rs.moves, entry) == 0) {
        // Tested afresh: a position set from a FEN does not carry the flag.
        output_no_legal_move(worker,
                             king_attacked(worker->game.current_board, worker->game.side_to_move));
        return 0;
    }
    if (limits.searchmove_count > 0)
        root_restrict(&rs.moves, limits.searchmoves, limits.searchmove_count);

    rs.best_prev = rs.best = rs.moves.order[0];
    output_first_estimate(worker, &rs.moves);
    if (rs.moves.legal == 1 && limits.instant_single_reply) {
        make_move(&worker->game, rs.moves.list.moves[rs.best]);
        return 1;
    }
    const bool weakened = limits.skill.lines > 0;
    rs.lines_wanted =
        std::max(1, std::min(std::max(limits.lines, limits.skill.lines), int(rs.moves.legal)));

    // The root order is no search: even a depth of 1 gets one searched iteration (depth 2),
    // and nothing is reported before it.
    int limit = std::clamp(limits.depth, 2, MAX_ITERATION_DEPTH);
    if (weakened && limits.skill.depth > 0)
        limit = std::min(limit, std::max(2, limits.skill.depth));
    IterationEnd end = IterationEnd::COMPLETE;
    for (int k = limits.first_iteration; k < limit; ++k) {
        if (skips_iteration(worker, k) && k + 1 < limit) continue;
        if (!root_iteration(worker, &rs, k)) { // aborted: best_prev stands
            end = IterationEnd::CUT_SHORT;
            break;
        }
        worker->iterations_completed = k;
        reorder_root(worker, &rs);
        write_back_line(worker, rs.moves.key[rs.best]);
        keep_report(worker, &rs, k + 1);
        output_iteration(worker, &rs.moves, k, rs.best, rs.reported.data(),
                         int(rs.reported.size()));
        if (is_helper(worker)) completed_publish(&worker->completed, k + 1, rs.reported[0]);
        rs.best_prev = rs.best;
        end          = stop_after_iteration(worker, &rs, k, limit);
        if (end != IterationEnd::GO_ON) break;
    }
    // Cut short (time, stop, node limit) or a helper's deeper line adopted: the last
    // completed iteration once more, with the effort actually spent, so that the line right
    // before bestmove is the move's.
    if (adopt_helper_line(worker, &rs) || end == IterationEnd::CUT_SHORT)
        output_lines(worker, rs.reported_depth, rs.reported.data(), int(rs.reported.size()));
    if (weakened && worker->main) pick_weakened_line(worker, &rs, limits.skill);

    play_root_move(worker, &rs);
    return 1;
}

int search_root(SearchWorker* worker, int depth_limit) {
    RootLimits limits;
    limits.depth = depth_limit;
    return search_root(worker, limits);
}
