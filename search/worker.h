// A search worker: what one thread searches with. Its own copy of the game, the per-ply
// tables, the ordering statistics, its evaluation caches and counters; the transposition
// table is shared, the clock and the reports are the engine's (only the main worker has a
// clock that ends the search and hooks that print).
#pragma once

#include <atomic>
#include <cstdint>

#include "board/game.h"
#include "board/move.h"
#include "eval/evaluator.h"
#include "search/random.h"
#include "search/reporter.h"
#include "search/search_clock.h"

struct TransTable;
struct BusyTable;

constexpr int SEARCH_PLIES = 80; // per-ply tables: slot i = ply i + 1
constexpr int PV_SIZE      = 81;

// One reported line: a root move's score and the moves it leads to, the root move first.
struct ReportLine {
    int32_t score;
    int32_t length;
    Move moves[PV_SIZE];
};

// A helper's last completed iteration, for the main worker to choose from: written by the
// helper, read by the main worker, each under the spin lock (a few hundred bytes, once per
// iteration).
struct CompletedLine {
    std::atomic<bool> locked;
    int depth; // the iteration's reported depth; 0 = none yet
    ReportLine line;
};

// A go nodes limit shared by several workers: each claims its nodes in batches, at the stop
// point that compares its own count with its node_limit, so that together they never pass
// the limit by more than what each searches after its last claim has run out.
struct NodeBudget {
    std::atomic<int64_t> claimed; // nodes handed out so far (may run past the limit)
    int64_t limit;
    int64_t batch; // small beside the limit, so that no worker takes it all at once
};

// What outlives a game for the whole run of the engine: a new game takes it over.
struct RunState {
    Mt19937 root_random;      // the root ordering's opening variety, never reseeded
    int table_line_allowance; // moves the table lines may still show
};

struct SearchWorker;

// The endgame tables as a search uses them (the Syzygy options): probed at nodes of at most
// `men` men (0: never), at those of exactly `men` only with `depth` (eighths of a ply) left;
// with `rule50` a result the fifty-move rule spoils counts as a draw. `loaded` when any
// table is, so that the reports count the probes.
struct TableProbing {
    int men;
    int depth;
    bool rule50;
    bool loaded;
};

// What the workers of one search share: pointers to what the pool (or, for a lone main
// worker, the session) owns, the same in every worker of the search.
struct SharedSearch {
    TransTable* table;
    const std::atomic<bool>* stop; // a helper's end: set once the main worker is done
    NodeBudget* node_budget;       // go nodes over several workers; none: each its own limit
    // Set for every worker of a multi-threaded search: the table's entries cut by another
    // rule (see table_cut_depth).
    bool several_workers;
    BusyTable* busy; // the positions being searched; none for a lone worker
};

// The root moves a search may play, for choices made outside the root.
struct RootMoveFilter {
    bool (*playable)(const void* root, Move move);
    const void* root;
};

// The helpers of a multi-threaded search as the pool shows them to the main worker, which
// counts their nodes and, before its last report, asks the pool's choice of a line to play
// instead of its own: one deeper than `depth` that scores above `score` and starts with a
// move the filter accepts. Its depth (the line in *line), 0 for none.
struct HelperView {
    SearchWorker* const* workers;
    int count;
    int (*deeper_line)(const HelperView* view, int depth, int32_t score, RootMoveFilter filter,
                       ReportLine* line);
};

// What only the main worker does: keep the go's clock, report, name the move to ponder on,
// and count and choose from the helpers. A helper has none.
struct MainRole {
    GoClock go;
    Reporter reporter;
    Move ponder_move;
    HelperView helpers; // none outside a multi-threaded search
};

// One search thread's worker. Everything but `shared` (pointers to what all workers of a
// search share) and `main` (the main worker's own role) is this thread's alone.
struct SearchWorker {
    Game game;
    Evaluator eval;
    SharedSearch shared;
    MainRole* main; // none in a helper
    SearchClock clock;
    Move killer1[SEARCH_PLIES];
    Move killer2[SEARCH_PLIES];
    Move mate_killer[SEARCH_PLIES];
    Move threat_move[SEARCH_PLIES];
    Move pv_table[PV_SIZE * PV_SIZE]; // entry (p, k) at PV_SIZE * k + p
    int32_t pv_length[PV_SIZE];
    int32_t pv_extra[PV_SIZE];
    uint8_t pv_tt_cut[PV_SIZE];
    Move best_move[SEARCH_PLIES];
    Move countermove[64 * 64 * 2];
    Move followup[64 * 64 * 2];
    int32_t order_bias[2][6][64]; // the history table: [colour][piece index][target square]
    Colour root_side;
    int32_t root_ply_count;
    Move ponder_move;
    int32_t iterations_completed; // by the running root search
    int64_t stop_check_interval;  // evaluated positions between two stop tests
    // This search's counters, written only by the thread that searches with this worker
    // (64-bit: long analysis runs past 2^31 nodes). The node count is read by the main
    // worker too, relaxed: count_node stores without a locked instruction.
    std::atomic<int64_t> nodes_visited;
    int64_t positions_evaluated; // expanded nodes: node searches past the draw and table tests,
                                 // and quiescence nodes past stand pat; it paces the stop test
    int64_t tt_hits;
    int64_t branches_pruned;
    int abort_flag;
    int seldepth_reached;    // deepest ply any node of this search reached (the root is 0)
    int64_t node_limit;      // go nodes: the node search stops once nodes_visited reaches it
    int64_t next_stop_check; // positions_evaluated at which the search next tests for a stop
    RunState run;            // kept across games (the main worker's) or for good (a helper's)
    // A helper's depth diversity: iteration k is skipped when (k + skip_phase) / skip_size is
    // odd (skip_size 0: none skipped), so that helpers run ahead of the main worker.
    int skip_size;
    int skip_phase;
    CompletedLine completed; // a helper's, published after each iteration
    // The endgame tables as this search uses them, alike in every worker of a search, and
    // the probes that found their position (read by the main worker as the nodes are). Last,
    // so that the fields the node search reads keep their places.
    TableProbing tables;
    std::atomic<int64_t> table_hits;
};

inline bool is_helper(const SearchWorker* worker) { return !worker->main; }

inline void count_node(SearchWorker* worker) {
    worker->nodes_visited.store(worker->nodes_visited.load(std::memory_order_relaxed) + 1,
                                std::memory_order_relaxed);
}
inline void count_table_hit(SearchWorker* worker) {
    worker->table_hits.store(worker->table_hits.load(std::memory_order_relaxed) + 1,
                             std::memory_order_relaxed);
}
// The nodes of a search, the helpers' included.
inline int64_t total_nodes(const SearchWorker* worker) {
    int64_t nodes = worker->nodes_visited.load(std::memory_order_relaxed);
    if (!worker->main) return nodes;
    const HelperView& helpers = worker->main->helpers;
    for (int i = 0; i < helpers.count; ++i)
        nodes += helpers.workers[i]->nodes_visited.load(std::memory_order_relaxed);
    return nodes;
}

// The endgame-table hits of a search, the helpers' included (read as the nodes are).
inline int64_t total_table_hits(const SearchWorker* worker) {
    int64_t hits = worker->table_hits.load(std::memory_order_relaxed);
    if (!worker->main) return hits;
    const HelperView& helpers = worker->main->helpers;
    for (int i = 0; i < helpers.count; ++i)
        hits += helpers.workers[i]->table_hits.load(std::memory_order_relaxed);
    return hits;
}

// The hooks a worker reports through: the main worker's, none for a helper.
inline const Reporter& worker_reporter(const SearchWorker* worker) {
    static constexpr Reporter NONE = {};
    return worker->main ? worker->main->reporter : NONE;
}

// Moves node_limit on by the next batch of the shared budget; false when there is none (or
// no shared budget at all): the search stops.
bool node_budget_claim(SearchWorker* worker);

void completed_publish(CompletedLine* completed, int depth, const ReportLine& line);
// The published depth (0 = none), and its line into `line`.
int completed_read(CompletedLine* completed, ReportLine* line);

// The history entry of a move of `colour`: by piece and target square.
inline int32_t& history_slot(SearchWorker* worker, Colour colour, Move move) {
    return worker->order_bias[colour][type_to_index[move_piece(move)]][move_to(move)];
}
inline int32_t history_value(const SearchWorker* worker, Colour colour, Move move) {
    return history_slot(const_cast<SearchWorker*>(worker), colour, move);
}
// The countermove and follow-up slot of `colour`'s reply to a move: by its squares.
inline int reply_slot(Move replied, Colour colour) {
    return (move_from(replied) * 64 + move_to(replied)) * 2 + colour;
}

inline Move& pv_entry(SearchWorker* worker, int ply, int position) {
    return worker->pv_table[PV_SIZE * position + ply];
}

// The run state of an engine that has just started.
RunState run_state_start();
// A main worker from the initial position, searching on `table`, with the evaluation's full
// cache sizes, no clock and no hooks.
SearchWorker* worker_create(TransTable* table);
// A helper: smaller evaluation caches, no hooks; it searches until `stop` is set.
SearchWorker* worker_create_helper(TransTable* table, const std::atomic<bool>* stop);
void worker_destroy(SearchWorker* worker);
// Empties the evaluation caches; the game stays.
void worker_clear_caches(SearchWorker* worker);
