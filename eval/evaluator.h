// What one search worker evaluates with: its game, the root the castling and move-ordering
// terms compare against, and its own evaluation caches (no locking on the evaluation path).
#pragma once

#include <cstdint>

struct Board;
struct Game;
struct PawnCache;
struct TableCache;

struct Evaluator {
    const Game* game;        // the position evaluated is its current board
    const Board* root_board; // the search's root; none outside a search
    PawnCache* pawn_cache;
    TableCache* rook_cache;            // the knights' and bishops' tables are the pawn cache's
    int8_t root_eval_tables[7][2][64]; // the root's piece tables, for move ordering
};

// The caches' sizes: the main worker's, and a helper's (a quarter, about 5 MB).
constexpr int32_t PAWN_CACHE_ENTRIES  = 32768;
constexpr int32_t TABLE_CACHE_ENTRIES = 65536;
constexpr int32_t HELPER_CACHE_SHARE  = 4;

// Evaluates `game` with caches of the given sizes (powers of two).
void evaluator_init(Evaluator* eval, const Game* game, int32_t pawn_entries, int32_t table_entries);
void evaluator_clear(Evaluator* eval);
void evaluator_destroy(Evaluator* eval);
