// Creation, initialisation and release of the per-game record.
#include "engine/game_state.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/time_control.h"
#include "eval/caches.h"
#include "search/output.h"
#include "search/search.h"
#include "search/trans_table.h"

OutputHook default_output_hooks[3] = {nullptr, nullptr, nullptr};

namespace {

constexpr uint32_t FALLBACK_TABLE_ENTRIES = 1048576;
constexpr int32_t PAWN_CACHE_ENTRIES      = 32768;
constexpr int32_t TABLE_CACHE_ENTRIES     = 65536;
// A helper's evaluation caches are this fraction of the main worker's (about 2.4 MB).
constexpr int32_t HELPER_CACHE_SHARE = 16;

// Largest power of two not above n (1 for 0), kept to 32 bits as the table size field is.
uint32_t power_of_two_floor(uint64_t n) {
    // Copies the top set bit into every lower one, so that halving and adding 1 leaves just that
    // bit: 1000 becomes 1023, then 511, then 512.
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    n |= n >> 32;
    return static_cast<uint32_t>((n >> 1) + 1);
}

} // namespace

RunState run_state_start() {
    RunState run;
    mt_seed(&run.root_random, ROOT_RANDOM_SEED);
    run.table_line_allowance = TABLE_LINE_ALLOWANCE;
    return run;
}

GameState* game_state_create() {
    // The zeroed memory matters: initialisation takes a zero table size, a null table and a false
    // shares_table as not set yet.
    return static_cast<GameState*>(std::calloc(1, sizeof(GameState)));
}

void game_state_set_table_size(GameState* state, uint64_t entries) {
    if (!state) return;
    const uint32_t size = power_of_two_floor(entries);
    // A count of 2^32 or more comes out as 0 after the cast and is ignored. An equal size returns
    // early too, which keeps the table's contents.
    if (size == 0 || (state->trans_table && size == state->trans_table_size)) return;
    state->trans_table_size = size;
    tt_destroy(state->trans_table);
    state->trans_table = tt_create(state->trans_table_size);
}

namespace {

void init_with_caches(GameState* state, int32_t pawn_entries, int32_t table_entries) {
    // A size set before this call stands, so game_state_set_table_size may come first.
    if (state->trans_table_size == 0) state->trans_table_size = FALLBACK_TABLE_ENTRIES;
    // Room for the longest game the fifty-move rule allows plus the deepest search line.
    state->history_capacity = HISTORY_CAPACITY;
    state->halfmove_clock   = static_cast<uint8_t*>(std::calloc(HISTORY_CAPACITY, sizeof(uint8_t)));
    state->move_history     = static_cast<Move*>(std::calloc(HISTORY_CAPACITY, sizeof(Move)));
    state->board_history    = static_cast<Board*>(std::calloc(HISTORY_CAPACITY, sizeof(Board)));
    state->current_board    = state->board_history;
    // A helper leaves here without a table of its own; its pointer must be supplied before it
    // searches.
    if (!state->trans_table && !state->shares_table)
        state->trans_table = tt_create(state->trans_table_size);
    state->pawn_cache = pawn_cache_create(pawn_entries);
    for (TableCache*& cache : state->eval_cache)
        cache = table_cache_create(table_entries);
    setup_start_position(&state->board_history[0]);
    state->ponder_move       = NULL_MOVE;
    state->side_to_move      = 0;
    state->ply_count         = 0;
    state->diagnostic_output = default_output_hooks[0];
    state->uci_output        = default_output_hooks[1];
    state->log_output        = default_output_hooks[2];
    state->pondering         = 0;
    state->move_overhead_ms  = MOVE_OVERHEAD_MS;
    state->node_limit        = NO_NODE_LIMIT;
    // Overwrites the run state, so a caller that carries one over from an earlier game must put it
    // in after this call.
    state->run               = run_state_start();
}

} // namespace

void game_state_init(GameState* state) {
    init_with_caches(state, PAWN_CACHE_ENTRIES, TABLE_CACHE_ENTRIES);
}

void game_state_init_helper(GameState* state) {
    // Set before the call below, which tests it to decide whether to create a table;
    // game_state_destroy reads it again.
    state->shares_table = true;
    init_with_caches(state, PAWN_CACHE_ENTRIES / HELPER_CACHE_SHARE,
                     TABLE_CACHE_ENTRIES / HELPER_CACHE_SHARE);
}

void game_state_copy_game(GameState* state, const GameState* main) {
    const int32_t plies = main->ply_count;
    // The + 1 takes in the current position, which sits at index plies: after 10 plies, boards 0
    // to 10. The target arrays must already exist, as nothing is allocated here.
    std::copy(main->board_history, main->board_history + plies + 1, state->board_history);
    std::copy(main->move_history, main->move_history + plies + 1, state->move_history);
    std::copy(main->halfmove_clock, main->halfmove_clock + plies + 1, state->halfmove_clock);
    std::copy(std::begin(main->repetition_counts), std::end(main->repetition_counts),
              std::begin(state->repetition_counts));
    state->ply_count     = plies;
    state->side_to_move  = main->side_to_move;
    // Points into this state's own history; main's pointer would tie the helper to main's boards.
    state->current_board = state->board_history + plies;
}

void game_state_clear_tables(GameState* state) {
    tt_clear(state->trans_table);
    pawn_cache_clear(state->pawn_cache);
    for (TableCache* cache : state->eval_cache)
        table_cache_clear(cache);
}

void game_state_destroy(GameState* state) {
    if (!state) return;
    std::free(state->move_history);
    std::free(state->board_history);
    std::free(state->halfmove_clock);
    // The table is freed only by the state that owns it, since helpers search on the same one.
    // current_board needs no free, as it points into board_history.
    if (!state->shares_table) tt_destroy(state->trans_table);
    pawn_cache_destroy(state->pawn_cache);
    for (TableCache* cache : state->eval_cache)
        table_cache_destroy(cache);
    std::free(state);
}
