// The node search: fail-soft principal-variation alpha-beta below the root.
#include "search/search.h"

#include <algorithm>

#include "board/castling_rights.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "search/busy_table.h"
#include "search/extensions.h"
#include "search/node.h"
#include "search/null_move.h"
#include "search/ordering.h"
#include "search/search_common.h"
#include "search/syzygy.h"
#include "search/trans_table.h"

namespace {

// A table result is as good as a search this much deeper than the node.
constexpr int TABLE_ENTRY_PLIES = 6;

// One earlier occurrence since the last irreversible move already scores as a draw.
bool repeats_in_line(const SearchWorker* worker, uint64_t key) {
    if (game_repetition_slot(&worker->game, key) <= 1) return false;
    for (int i = worker->game.ply_count - 1; i >= 0; --i) {
        Move m = worker->game.move_history[i];
        if ((m.word0 & irreversible_mask.word0) || (m.word1 & irreversible_mask.word1))
            return false;
        if (worker->game.board_history[i].hash_key == key) return true;
    }
    return false;
}

// Bare kings, or a single minor piece with nothing else: nobody can mate.
bool insufficient_material(const Board* board) {
    if (board->piece_bb[PAWN_INDEX] | board->piece_bb[ROOK_INDEX] | board->piece_bb[QUEEN_INDEX])
        return false;
    return bit_count(board->piece_bb[KNIGHT_INDEX] | board->piece_bb[BISHOP_INDEX]) <= 1;
}

void raise_alpha_actions(SearchWorker* worker, const NodeContext& node, Move m) {
    if (!node.in_check && !move_is_promotion(m)) {
        Colour colour = move_colour(m);
        if (!move_is_null(node.last)) worker->countermove[reply_slot(node.last, colour)] = m;
        if (!move_is_null(node.earlier)) worker->followup[reply_slot(node.earlier, colour)] = m;
    }
    int p = node.ply;
    if (p < worker->pv_length[p + 1]) line_take_over(worker, p, m);
}

void cutoff_actions(SearchWorker* worker, const NodeContext& node, Move m, int32_t s) {
    int p = node.ply;
    if (!node.in_check && !move_is_promotion(m) && !move_is_capture(m) &&
        m != ply_slot(worker->killer1, p)) {
        ply_slot(worker->killer2, p) = ply_slot(worker->killer1, p);
        ply_slot(worker->killer1, p) = m;
    }
    if (s >= MATE_BOUND) ply_slot(worker->mate_killer, p) = m;
    ++worker->branches_pruned;
}

// The time check's helper: a node limit is compared at every node, so that go nodes ends where it
// was asked to (workers that share one claim more of it there); the main worker's first
// iteration leaves it to the stop test, as every answer comes from a searched iteration.
// The stop test runs at its interval.
void time_check(SearchWorker* worker) {
    if (worker->nodes_visited >= worker->node_limit &&
        (worker->iterations_completed > 0 || is_helper(worker)) && !node_budget_claim(worker))
        worker->abort_flag = 1;
    stop_point(worker);
}

// A table result: the value with the bound a table entry of it would have; bound 0 when
// the position was not probed or not found.
struct TableResult {
    int32_t value;
    int bound;
};

// Endgame tables: a position they hold is won, drawn or lost whatever lies below it. Called
// only where the fifty-move clock was just reset, as the win/draw/loss tables assume.
[[gnu::noinline]] TableResult table_probe(SearchWorker* worker, int depth) {
    const TableProbing& use = worker->tables;
    const Board* board      = worker->game.current_board;
    const int men           = bit_count(board_occupied(board));
    if (men > use.men || (men == use.men && depth < use.depth) || board_has_castling_rights(board))
        return {0, 0};
    SyzygyWdl wdl;
    if (!syzygy_probe_wdl(board, worker->game.side_to_move, &wdl)) return {0, 0};
    count_table_hit(worker);
    const int spoiled = use.rule50 ? SYZYGY_CURSED_WIN : SYZYGY_DRAW; // still a draw
    if (wdl > spoiled) return {TABLE_WIN_SCORE, BOUND_LOWER};
    if (wdl < -spoiled) return {-TABLE_WIN_SCORE, BOUND_UPPER};
    return {0, BOUND_EXACT};
}

// Whether the table result ends the node as a table entry of its bound would.
bool table_result_cuts(const TableResult& r, int32_t alpha, int32_t beta) {
    return r.bound == BOUND_EXACT || (r.bound == BOUND_LOWER && r.value >= beta) ||
           (r.bound == BOUND_UPPER && r.value <= alpha);
}

// A searched score within the table result's bound (a mate found stays).
int32_t table_bounded(const TableResult& r, int32_t score) {
    if (r.bound == BOUND_LOWER) return std::max(score, r.value);
    if (r.bound == BOUND_UPPER) return std::min(score, r.value);
    return score;
}

// The node's working worker while it walks its moves.
struct MoveLoop {
    MoveList list;
    int32_t scores[MAX_MOVES];
    int32_t order[MAX_MOVES];
    bool ordered;    // false while only order[0], the hash move, is known
    bool generated;  // false while the list holds only the hash move
    bool pass_ahead; // the children are deep enough to try the null move
    int legal;
    int bound;
    int32_t best;
    Move best_move;
};

// Move ordering: the scores, from what the node took at its start, and the stable sort.
void order_moves(const SearchWorker* worker, const NodeOrdering& ordering, MoveLoop& loop) {
    score_node_moves(worker, ordering, &loop.list, loop.scores, loop.order);
    sort_move_indices(loop.scores, loop.order, loop.list.count);
    loop.ordered = true;
}

// Whether the hash move comes first without the list being generated: the generator yields
// it here, and no other mate killer (the one move that may score above it). A side in check
// takes its moves from the evasion rules, and generates them at once.
bool hash_move_ahead(const SearchWorker* worker, const NodeOrdering& ordering, Move hash_move,
                     int ply) {
    const Board* board   = worker->game.current_board;
    const ColourBit side = worker->game.side_to_move;
    if (move_is_null(hash_move) || board->in_check || !move_is_generated(board, side, hash_move))
        return false;
    const Move mate = worker->mate_killer[ply - 1]; // per-ply tables hold ply p in slot p - 1
    return ordering.mate == ordering.hash || move_is_null(mate) ||
           !move_is_generated(board, side, mate);
}

// The list the first move is taken from: the hash move alone when it is sure to come
// first, else every move, ordered unless the hash move is sure to come first among them.
void start_moves(const SearchWorker* worker, const NodeOrdering& ordering, Move hash_move, int ply,
                 MoveLoop& loop) {
    loop.ordered = false;
    if (hash_move_ahead(worker, ordering, hash_move, ply)) {
        loop.list.moves[0] = hash_move;
        loop.list.count    = 1;
        loop.order[0]      = 0;
        loop.generated     = false;
        return;
    }
    generate_all(&loop.list, worker->game.current_board, worker->game.side_to_move);
    loop.generated       = true;
    const int hash_index = hash_move_first(ordering, &loop.list);
    if (hash_index < 0)
        order_moves(worker, ordering, loop);
    else
        loop.order[0] = hash_index;
}

// The child of the k-th move in the search order probes the table first thing: its entry
// is fetched a while before the move is made, not just as it is made. A child deep enough
// to pass probes its null move's entry next, too soon after its own probe for a fetch it
// issued itself: that entry is fetched with the child's.
void prefetch_child(SearchWorker* worker, const MoveLoop& loop, int k) {
    if (k >= loop.list.count) return;
    const uint64_t key =
        board_key_after(worker->game.current_board, loop.list.moves[loop.order[k]]);
    tt_prefetch(worker->shared.table, key);
    if (loop.pass_ahead) tt_prefetch(worker->shared.table, key ^ side_key);
}

// Most later moves are refuted within a few hundred nanoseconds, sooner than the table's
// memory answers: a later move's entry is fetched this many moves before it is searched
// (one move ahead left the node search waiting on the probe; four measured 9% faster).
constexpr int PREFETCH_AHEAD = 4;

// Before the k-th move: the entry PREFETCH_AHEAD moves on; the first later move also
// starts those in between.
void prefetch_later_children(SearchWorker* worker, const MoveLoop& loop, int k) {
    const int last = k + PREFETCH_AHEAD;
    for (int j = k == 1 ? k + 1 : last; j <= last; ++j)
        prefetch_child(worker, loop, j);
}

// The depth an entry needs to cut a node. Alone, only a deeper entry cuts: one of the node's
// own depth is the worker's own earlier result. With several workers such an entry is mostly
// another worker's finished work, which a null-window node reuses; a PV node keeps the lone
// rule, so that the main worker's lines pass through the helpers' deeper results (the
// reported lines are filled in from the table beyond such a cut).
int table_cut_depth(const SearchWorker* worker, int depth, bool pv_node) {
    return worker->shared.several_workers && !pv_node ? depth : depth + 1;
}

// Records a score above alpha; returns true when it also ends the node.
bool take_score(SearchWorker* worker, NodeContext& node, MoveLoop& loop, Move m, int32_t s,
                int32_t upper) {
    raise_alpha_actions(worker, node, m);
    if (s >= upper) {
        cutoff_actions(worker, node, m, s);
        loop.bound = BOUND_LOWER;
        return true;
    }
    loop.bound = BOUND_EXACT;
    node.alpha = s;
    return false;
}

// First move: full window, never reduced or futile. Returns true on a cutoff.
bool search_first_move(SearchWorker* worker, NodeContext& node, MoveLoop& loop) {
    Move m = loop.list.moves[loop.order[0]];
    if (loop.ordered) prefetch_child(worker, loop, 1);
    int ext = node.node_extension + pawn_push_extension(worker->game.current_board, m, node.depth);
    if (!make_legal_move(&worker->game, m)) {
        --loop.legal;
        return false;
    }
    count_node(worker);
    int32_t s =
        -search(worker, node.horizon + ext, node.depth - ONE_PLY + ext, -node.beta, -node.alpha);
    take_back(&worker->game);
    s = mate_step(s);
    if (s < -MATE_SCORE) s = -MATE_SCORE;
    loop.best = s;
    if (s <= node.alpha) return false;
    return take_score(worker, node, loop, m, s, node.beta);
}

enum class LaterMove { NEXT, CUTOFF, ABORT };

// The nodes a multi-threaded search marks as being searched: deep enough to be worth a wait.
constexpr int BUSY_DEPTH = 4 * ONE_PLY;

// A later move: null window first, then the full window at a PV node, then full depth
// if a reduced move beat alpha.
LaterMove search_later_move(SearchWorker* worker, NodeContext& node, MoveLoop& loop, int k) {
    const int horizon = node.horizon, depth = node.depth;
    const int32_t alpha = node.alpha, beta = node.beta;
    const int i = loop.order[k];
    Move m      = loop.list.moves[i];
    prefetch_later_children(worker, loop, k);
    int ext = node.node_extension + pawn_push_extension(worker->game.current_board, m, depth);
    if (ext == 0) ext = late_move_reduction(node, m, loop.scores[i]);
    if (!make_legal_move(&worker->game, m)) {
        --loop.legal;
        return LaterMove::NEXT;
    }
    count_node(worker);
    bool reduced;
    if (ext == 0) {
        ext     = history_reduction(worker, node, m);
        reduced = ext != 0;
    } else {
        reduced = ext < 0;
    }
    const bool gives_check = worker->game.current_board->in_check;
    int32_t upper          = alpha + 1;
    int32_t s;
    if (move_is_futile(node, gives_check, ext)) {
        s = -search(worker, horizon, futility_depth(depth), -(alpha + 1), -alpha);
        if (alpha < s && s < beta)
            s = -search(worker, horizon, depth - ONE_PLY, -(alpha + 1), -alpha);
    } else {
        s = -search(worker, horizon + ext, depth - ONE_PLY + ext, -(alpha + 1), -alpha);
    }
    if (node.pv_node && alpha < s && s < beta) {
        s     = -search(worker, horizon + ext, depth - ONE_PLY + ext, -beta, -alpha);
        upper = beta;
    }
    if (s > alpha && reduced) s = -search(worker, horizon, depth - ONE_PLY, -upper, -alpha);
    take_back(&worker->game);
    if (abort_unwinds(worker, horizon)) return LaterMove::ABORT;

    s = mate_step(s);
    history_slot(worker, move_colour(m), m) += s > alpha ? 5 : -1;
    if (s <= loop.best) return LaterMove::NEXT;
    loop.best      = s;
    loop.best_move = m;
    if (s <= alpha) return LaterMove::NEXT;
    return take_score(worker, node, loop, m, s, upper) ? LaterMove::CUTOFF : LaterMove::NEXT;
}

// The node past the table probe: its counting, null move, moves and evaluation, the move
// loops and the end of the node.
int32_t search_moves(SearchWorker* worker, NodeContext& node, Move hash_move, bool avoid_null) {
    const Board* board = worker->game.current_board;

    // Count the node.
    ++worker->positions_evaluated;

    // The opponent's last move and the side's own move before it.
    const int n        = worker->game.ply_count;
    node.prev_in_check = n >= 1 && worker->game.board_history[n - 1].in_check;
    node.last          = n >= 2 ? move_generated(worker->game.move_history[n - 1]) : NULL_MOVE;
    node.earlier       = n >= 3 ? move_generated(worker->game.move_history[n - 2]) : NULL_MOVE;

    // Null move.
    NullMoveResult null_result = try_null_move(worker, node, avoid_null);
    if (null_result.cutoff) return null_result.score;
    node.mate_threat    = null_result.mate_threat;
    node.node_extension = null_result.extension;

    // Move generation and move ordering, ahead of the static evaluation: the moves and their
    // order do not depend on it, and with the first move known its child's table entry can
    // arrive while the evaluation runs. When the hash move is sure to come first, the
    // generation and the scoring wait until it has failed to cut (most often it cuts),
    // scoring from what the node took now.
    MoveLoop loop;
    loop.pass_ahead = node.depth >= 2 * ONE_PLY;
    const NodeOrdering ordering =
        node_ordering(worker, node.ply, hash_move, node.last, node.earlier,
                      colour_index(worker->game.side_to_move));
    start_moves(worker, ordering, hash_move, node.ply, loop);
    prefetch_child(worker, loop, 0);

    // Static evaluation.
    node.static_eval = evaluate(&worker->eval, worker->game.side_to_move, node.alpha, node.beta);

    // No move means mate or stalemate.
    if (loop.list.count == 0) return node.in_check ? -MATE_SCORE : 0;

    // Futility permission.
    node.futility_allowed = futility_permitted(node);

    // Check extension.
    if (node.in_check) node.node_extension += ONE_PLY;

    loop.legal     = loop.list.count;
    loop.bound     = BOUND_UPPER;
    loop.best      = -MATE_SCORE;
    loop.best_move = loop.list.moves[loop.order[0]];

    // First move, then the later moves. In a multi-threaded search a node of some depth is
    // marked as being searched, and a later move into a position another worker is on waits
    // until the others are done: by then that worker's result is in the table.
    BusyTable* busy    = node.depth >= BUSY_DEPTH ? worker->shared.busy : nullptr;
    const bool entered = busy && busy_enter(busy, node.key);
    LaterMove outcome  = LaterMove::NEXT;
    if (!search_first_move(worker, node, loop)) {
        if (!loop.generated) {
            // The hash move counted already: it is one of the generated moves.
            generate_all(&loop.list, board, worker->game.side_to_move);
            loop.legal += loop.list.count - 1;
        }
        if (!loop.ordered) {
            order_moves(worker, ordering, loop);
            prefetch_child(worker, loop, 1);
        }
        int waiting[MAX_MOVES];
        int waiting_count = 0;
        for (int k = 1; k < loop.list.count && outcome == LaterMove::NEXT; ++k) {
            if (busy && busy_holds(busy, board_key_after(board, loop.list.moves[loop.order[k]])))
                waiting[waiting_count++] = k;
            else
                outcome = search_later_move(worker, node, loop, k);
        }
        for (int w = 0; w < waiting_count && outcome == LaterMove::NEXT; ++w)
            outcome = search_later_move(worker, node, loop, waiting[w]);
    }
    if (entered) busy_leave(busy, node.key);
    if (outcome == LaterMove::ABORT) return 0;

    // End of the node.
    if (abort_unwinds(worker, node.horizon)) return 0;
    if (loop.legal == 0) loop.best = node.in_check ? -MATE_SCORE : 0;
    ply_slot(worker->best_move, node.ply) = loop.best_move;
    if (loop.legal > 0 && !worker->abort_flag) {
        Move table_move = loop.bound == BOUND_UPPER ? NULL_MOVE : loop.best_move;
        tt_store(worker->shared.table, node.key, node.depth / ONE_PLY, loop.best, loop.bound,
                 table_move);
    }
    return loop.best;
}

// The node past the table probes: the horizon, internal iterative deepening, the moves.
// Inlined where the node search reaches it without the endgame tables.
[[gnu::always_inline]] inline int32_t search_below_tables(SearchWorker* worker, uint64_t key,
                                                          int horizon, int depth, int32_t alpha,
                                                          int32_t beta, bool pv_node,
                                                          Move hash_move, bool avoid_null) {
    const Board* board = worker->game.current_board;
    const int q        = (horizon - depth) / ONE_PLY;
    const int p        = q + 1;

    // Horizon: the quiescence search takes over.
    const bool in_check = board->in_check;
    if (depth < ONE_PLY && !in_check) return quiesce(worker, 0, alpha, beta);

    // Internal iterative deepening finds a move to try first.
    if (depth > 4 * ONE_PLY && move_is_null(hash_move)) {
        int d                          = depth / 2 + ONE_PLY;
        ply_slot(worker->best_move, p) = NULL_MOVE;
        search(worker, ONE_PLY * q + d, d, alpha, beta);
        hash_move = ply_slot(worker->best_move, p);
    }

    NodeContext node = {};
    node.key         = key;
    node.horizon     = horizon;
    node.depth       = depth;
    node.ply         = p;
    node.alpha       = alpha;
    node.beta        = beta;
    node.pv_node     = pv_node;
    node.in_check    = in_check;
    return search_moves(worker, node, hash_move, avoid_null);
}

} // namespace

int32_t search(SearchWorker* worker, int horizon, int depth, int32_t alpha, int32_t beta) {
    const Board* board = worker->game.current_board;
    const uint64_t key = board->hash_key;
    TransTable* table  = worker->shared.table;

    // Prefetch the table's home entry, and at a null-window node that may pass the
    // entry of the null move's child too: its probe follows within a few hundred
    // instructions, too soon for a fetch issued only when the pass is made.
    tt_prefetch(table, key);
    if (depth >= ONE_PLY && beta - alpha == 1 && !board->in_check)
        tt_prefetch(table, key ^ side_key);

    // Ply and empty line.
    const int q          = (horizon - depth) / ONE_PLY;
    const int p          = q + 1;
    worker->pv_tt_cut[p] = 0;
    worker->pv_length[p] = p;
    if (p > worker->seldepth_reached) worker->seldepth_reached = p;

    // Draws by the fifty-move rule, repetition and material.
    const int fifty = worker->game.halfmove_clock[worker->game.ply_count];
    if (fifty > 99 || repeats_in_line(worker, key) || insufficient_material(board)) return 0;

    // Mate-distance bounds, then mate and table bounds one step outward.
    const bool pv_node = beta - alpha > 1;
    if (alpha < q - MATE_SCORE) alpha = q - MATE_SCORE;
    if (beta > MATE_SCORE - q) beta = MATE_SCORE + 1 - q;
    if (alpha >= beta) return alpha;
    if (alpha < -TABLE_WIN_BOUND) alpha -= 1;
    if (beta < -TABLE_WIN_BOUND) beta -= 1;
    if (alpha > TABLE_WIN_BOUND) alpha += 1;
    if (beta > TABLE_WIN_BOUND) beta += 1;

    // Depth limit.
    if (horizon - depth >= 60 * ONE_PLY)
        return evaluate(&worker->eval, worker->game.side_to_move, alpha, beta);

    // Time check.
    time_check(worker);
    if (abort_unwinds(worker, horizon)) return 0;

    // Table probe: a deep enough entry may cut; any entry offers its move.
    Move hash_move  = NULL_MOVE;
    bool avoid_null = false;
    TransEntry e;
    if (tt_probe(table, key, &e)) {
        ++worker->tt_hits;
        hash_move = e.move;
        if (e.depth * ONE_PLY >= table_cut_depth(worker, depth, pv_node) && fifty < 80) {
            bool cuts = e.bound == BOUND_EXACT || (e.bound == BOUND_UPPER && e.score <= alpha) ||
                        (e.bound == BOUND_LOWER && e.score >= beta);
            if (cuts) {
                if (!move_is_null(hash_move)) pv_entry(worker, p, p) = hash_move;
                worker->pv_tt_cut[p] = 1;
                return e.score;
            }
        } else {
            avoid_null = e.depth > 3 && horizon - depth < 4 * ONE_PLY &&
                         (e.bound == BOUND_EXACT || e.bound == BOUND_LOWER) && e.score < beta;
            if (e.bound == BOUND_UPPER) hash_move = NULL_MOVE;
        }
    }

    // Endgame tables, right after a capture or a pawn move: a result that cuts is stored as
    // a table entry would be; one that does not bounds what the search finds.
    if (worker->tables.men > 0 && fifty == 0) [[unlikely]] {
        const TableResult result = table_probe(worker, depth);
        if (result.bound && table_result_cuts(result, alpha, beta)) {
            tt_store(table, key, depth / ONE_PLY + TABLE_ENTRY_PLIES, result.value, result.bound,
                     NULL_MOVE);
            return result.value;
        }
        if (result.bound)
            return table_bounded(result, search_below_tables(worker, key, horizon, depth, alpha,
                                                             beta, pv_node, hash_move, avoid_null));
    }
    return search_below_tables(worker, key, horizon, depth, alpha, beta, pv_node, hash_move,
                               avoid_null);
}
