// The evaluation caches of one worker.
#include "eval/evaluator.h"

#include "eval/caches.h"

void evaluator_init(Evaluator* eval, const Game* game, int32_t pawn_entries,
                    int32_t table_entries) {
    eval->game       = game;
    // Until a root is set, evaluate_sum compares castling rights with the current board itself, so
    // no lost right is charged.
    eval->root_board = nullptr;
    eval->pawn_cache = pawn_cache_create(pawn_entries);
    eval->rook_cache = table_cache_create(table_entries);
}

void evaluator_clear(Evaluator* eval) {
    pawn_cache_clear(eval->pawn_cache);
    table_cache_clear(eval->rook_cache);
}

void evaluator_destroy(Evaluator* eval) {
    pawn_cache_destroy(eval->pawn_cache);
    table_cache_destroy(eval->rook_cache);
    // The pointers are cleared after destruction; with a null pawn cache, pawn_structure builds
    // into its scratch record.
    eval->rook_cache = nullptr;
    eval->pawn_cache = nullptr;
}
