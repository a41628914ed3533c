// Everything that belongs to one game: history, search tables, caches, clock and hooks.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "search/random.h"

struct TransTable;
struct PawnCache;
struct TableCache;
struct GameState;
struct SearchControl;

using OutputHook = void (*)(const char* format, ...);
using StopTest = int (*)(GameState* state);

// Room for every game a position line can carry (a move takes at least five characters of
// the line, so MAX_LINE_LENGTH / 5 plies), which is more than the longest legal game (about
// 17,700 plies); the search line (at most 61 node plies plus 20 quiescence plies) needs a
// reserve on top of the game. Pages of the history that a game never reaches cost nothing.
constexpr int32_t HISTORY_CAPACITY = 65536;
constexpr int32_t SEARCH_RESERVE = 128;
constexpr int32_t MAX_GAME_PLIES = HISTORY_CAPACITY - SEARCH_RESERVE;

constexpr int SEARCH_PLIES = 80; // per-ply tables: slot i = ply i + 1
constexpr int PV_SIZE = 81;

// What outlives a game for the whole run of the engine: a new game takes it over.
struct RunState {
    Mt19937 root_random;      // the root ordering's opening variety, never reseeded
    int table_line_allowance; // moves the table lines may still show
};

struct GameState {
    Board* current_board; // always board_history + ply_count
    uint8_t side_to_move; // 0 white, 0x80 black
    int32_t ply_count;
    int32_t history_capacity;
    Board* board_history;
    Move* move_history;
    uint8_t* halfmove_clock;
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
    int32_t order_bias[2][6][64];
    TransTable* trans_table;
    uint32_t trans_table_size;
    PawnCache* pawn_cache;
    TableCache* eval_cache[4]; // rook, knight, bishop, king tables
    uint8_t repetition_counts[65536];
    int8_t root_eval_tables[7][2][64];
    int32_t white_time, black_time;
    int32_t white_increment, black_increment;
    int32_t fixed_move_time;
    int64_t search_start_us;
    int64_t report_start_us; // start of the search as reported: a ponderhit keeps it
    int32_t moves_to_go;
    int32_t extra_time;
    int32_t root_side;
    int32_t root_ply_count;
    Board* root_board;
    uint8_t pondering;
    Move ponder_move;
    OutputHook diagnostic_output, uci_output, log_output;
    StopTest stop_test;
    StopTest iteration_stop_test;
    // While go supervises a search, stop_test is the supervisor's (input, node limit) and
    // the time mode's own test waits in the control record; none otherwise. Not owned.
    SearchControl* control;
    int32_t move_overhead_ms; // taken off the clock before every fixed-time and clock budget
    int32_t iterations_completed; // by the running root search
    int64_t stop_check_interval;  // evaluated positions between two stop tests
    // This search's counters, written only by the thread that searches on this record
    // (64-bit: long analysis runs past 2^31 nodes). The node count is read by the main
    // worker too, relaxed: count_node stores without a locked instruction.
    std::atomic<int64_t> nodes_visited;
    int64_t positions_evaluated;
    int64_t tt_hits;
    int64_t branches_pruned;
    int abort_flag;
    int seldepth_reached;    // deepest ply any node of this search reached (the root is 0)
    int64_t node_limit;      // go nodes: the node search stops once nodes_visited reaches it
    int64_t next_stop_check; // positions_evaluated at which the search next tests for a stop
    RunState run; // kept across games
    bool shares_table; // a helper's: the table belongs to the main worker
    // The main worker during a multi-threaded search: the helpers whose nodes it counts.
    GameState* const* helpers;
    int helper_count;
    const std::atomic<bool>* pool_stop; // a helper's: set when the main worker is done
};

inline void count_node(GameState* state) {
    state->nodes_visited.store(state->nodes_visited.load(std::memory_order_relaxed) + 1,
                               std::memory_order_relaxed);
}
// The nodes of a search, the helpers' included.
inline int64_t total_nodes(const GameState* state) {
    int64_t nodes = state->nodes_visited.load(std::memory_order_relaxed);
    for (int i = 0; i < state->helper_count; ++i)
        nodes += state->helpers[i]->nodes_visited.load(std::memory_order_relaxed);
    return nodes;
}

inline Move& pv_entry(GameState* state, int ply, int position) {
    return state->pv_table[PV_SIZE * position + ply];
}
// Colour-indexed reads of the clock fields (colour index 0 white, 1 black).
inline int32_t state_time(const GameState* state, int colour) {
    return colour ? state->black_time : state->white_time;
}
inline int32_t state_increment(const GameState* state, int colour) {
    return colour ? state->black_increment : state->white_increment;
}

// Hooks every new game state copies: diagnostic, UCI, log.
extern OutputHook default_output_hooks[3];

// The run state of an engine that has just started.
RunState run_state_start();
GameState* game_state_create();
// A table of the largest power of two not above entries; one of that size already in
// place is kept.
void game_state_set_table_size(GameState* state, uint64_t entries);
void game_state_init(GameState* state);
// A helper worker: no table of its own (it searches on the main worker's), smaller
// evaluation caches.
void game_state_init_helper(GameState* state);
// The helper takes over main's game: history, repetition counts, side to move.
void game_state_copy_game(GameState* state, const GameState* main);
// Empties the transposition table and the evaluation caches; the game stays.
void game_state_clear_tables(GameState* state);
void game_state_destroy(GameState* state);
